#pragma once

#include <QWidget>

namespace yw
{

// A page of the main tab "主选择夹". Pages are prepared lazily: each keeps whether its controls have been laid
// out for the current window size and whether they show the current person.
class MainPage : public QWidget
{
    Q_OBJECT
public:
    MainPage(int index, const QString &caption, QWidget *parent = nullptr);

    int index() const { return m_index; }
    QString caption() const { return m_caption; }

    bool isLaidOut() const { return m_laidOut; }
    void clearLaidOut() { m_laidOut = false; }
    // Places the controls for the current page size and marks the page laid out.
    void layOut();

    bool isFilled() const { return m_filled; }
    void clearFilled() { m_filled = false; }
    // Shows the current person in the page's controls, if the page shows one, and marks the page filled.
    void fill();

protected:
    // What filling means for this page; pages that do not show a person keep the default.
    virtual void fillWithCurrentPerson() {}

private:
    int m_index;
    QString m_caption;
    bool m_laidOut = false;
    bool m_filled = false;
};

} // namespace yw
