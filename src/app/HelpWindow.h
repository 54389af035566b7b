#pragma once

#include <QList>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextEdit>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace yw
{

// The browser of the help window. It shows the program's own pages only: the pictures they carry inline and
// nothing else, so that no link or picture can make it read a file or reach the network.
class HelpBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget *parent = nullptr);

    // Widest picture shown, in pixels; wider screen pictures are scaled down to fit beside the contents list.
    static constexpr int PictureWidth = 600;

    QVariant loadResource(int type, const QUrl &name) override;
};

// "我的缘网簿使用帮助": the built-in help in a window of the program, with its contents list and a search box.
// The window belongs to the main window and stays open beside it while the user works.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);

    // The section that tells about a page of the main tab ("主选择夹"), by the page's index; the first section
    // for an index without one of its own.
    static QString sectionOfPage(int page);

    // Shows the window, brings it to the front and scrolls the help to a section (an anchor of the page); an
    // unknown or empty section leaves the view where it is.
    void showSection(const QString &section);
    // Shows the window and brings it to the front where it was last left.
    void showWindow();

    HelpBrowser *browser() const { return m_browser; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildContents();
    void onContentsRowChosen(int row);
    void followLink(const QUrl &url);
    void scrollTo(const QString &section);
    void markSectionInView();
    void highlightAll(const QString &word);
    void findNext();

    QListWidget *m_contents = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_findButton = nullptr;
    QLabel *m_searchResult = nullptr;
    HelpBrowser *m_browser = nullptr;
    // The headings of the contents list, row by row; the document never changes, so its blocks stay valid.
    QList<QTextBlock> m_headings;
    QList<QTextEdit::ExtraSelection> m_marks;
};

} // namespace yw
