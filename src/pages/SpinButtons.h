#pragma once

#include <QWidget>

class QToolButton;

namespace yw
{

// A pair of small up and down arrows that step something beside them (the age box, the English-name field, the
// calendar of the birthday display).
class SpinButtons : public QWidget
{
    Q_OBJECT
public:
    explicit SpinButtons(const QString &name, QWidget *parent = nullptr);

    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }

    // Turns the arrows into two labelled buttons side by side, a choice between two things: the down button on the
    // left, the up button on the right (so "up" still means the second thing). `chosen` marks the current one:
    // 1 the up button, -1 the down button, 0 neither.
    void makeChoice(const QString &left, const QString &right);
    void setChosen(int chosen);

Q_SIGNALS:
    // +1 for the up arrow, -1 for the down arrow.
    void stepped(int step);

private:
    QToolButton *m_up;
    QToolButton *m_down;
};

} // namespace yw
