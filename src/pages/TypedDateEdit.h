#pragma once

#include <QDateEdit>

namespace yw
{

// A date box in which digits typed into a section replace that section, wherever the click left the cursor:
// typing "1985" into the year gives 1985. A plain QDateEdit only takes digits into a selected section, and
// otherwise drops them or lets them run on into the month and day.
class TypedDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit TypedDateEdit(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // The section digits are being typed into; NoSection until the first digit after a click, a focus change or
    // another key.
    Section m_typing = NoSection;
};

} // namespace yw
