#include "app/HelpWindow.h"

#include "app/HelpFile.h"
#include "workspace/AppState.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

namespace yw
{

namespace
{

constexpr int SectionRole = Qt::UserRole;
// A word found more often than this is still found, but only these many places are painted.
constexpr int MaxMarkedPlaces = 500;
// Pictures in the help are screen pictures of a few hundred kilobytes; anything larger is not one of them.
constexpr qsizetype MaxPictureBytes = 8 * 1024 * 1024;

QImage pictureOfDataUrl(const QUrl &url)
{
    // "data:image/png;base64,<payload>", as the help page carries its pictures.
    const QString text = url.toString(QUrl::FullyEncoded);
    const qsizetype comma = text.indexOf(u',');
    if (comma < 0 || !text.left(comma).startsWith(QStringLiteral("data:image/"), Qt::CaseInsensitive) ||
        !text.left(comma).endsWith(QStringLiteral(";base64"), Qt::CaseInsensitive) ||
        text.size() - comma > MaxPictureBytes * 4 / 3 + 4)
        return {};
    QImage picture;
    if (!picture.loadFromData(QByteArray::fromBase64(text.mid(comma + 1).toLatin1())))
        return {};
    if (picture.width() > HelpBrowser::PictureWidth)
        picture = picture.scaledToWidth(HelpBrowser::PictureWidth, Qt::SmoothTransformation);
    return picture;
}

// The first anchor name carried by a block's text, the id of a heading.
QString anchorOf(const QTextBlock &block)
{
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QStringList names = it.fragment().charFormat().anchorNames();
        if (!names.isEmpty())
            return names.first();
    }
    return {};
}

} // namespace

HelpBrowser::HelpBrowser(QWidget *parent) : QTextBrowser(parent)
{
    // Links are followed by the window, which knows only the sections of the help itself.
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant HelpBrowser::loadResource(int type, const QUrl &name)
{
    // Only the pictures the page carries inline. Every other name gets an empty answer rather than none: with
    // none the document would go on to read a file of that name itself.
    if (type == QTextDocument::ImageResource) {
        if (name.scheme().compare(QStringLiteral("data"), Qt::CaseInsensitive) == 0)
            return pictureOfDataUrl(name);
        return QImage();
    }
    return QString();
}

HelpWindow::HelpWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("我的缘网簿使用帮助"));
    setWindowTitle(QStringLiteral("我的缘网簿使用帮助"));
    setWindowIcon(QIcon(QStringLiteral(":/images/app.svg")));

    m_contents = new QListWidget;
    m_contents->setObjectName(QStringLiteral("帮助目录列表框"));
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("帮助搜索编辑框"));
    m_search->setPlaceholderText(QStringLiteral("输入要查找的字词，按回车键查找"));
    m_search->setMaxLength(50);
    m_search->setClearButtonEnabled(true);
    m_findButton = new QPushButton(QStringLiteral("查找下一处"));
    m_findButton->setObjectName(QStringLiteral("帮助查找按钮"));
    m_searchResult = new QLabel;
    m_searchResult->setObjectName(QStringLiteral("帮助查找结果标签"));
    m_searchResult->setTextFormat(Qt::PlainText);
    m_searchResult->setMinimumWidth(150);
    m_browser = new HelpBrowser;
    m_browser->setObjectName(QStringLiteral("帮助浏览框"));

    auto *contentsColumn = new QWidget;
    auto *contentsLayout = new QVBoxLayout(contentsColumn);
    contentsLayout->setContentsMargins(0, 0, 0, 0);
    auto *contentsLabel = new QLabel(QStringLiteral("目录"));
    contentsLabel->setObjectName(QStringLiteral("帮助目录标签"));
    contentsLayout->addWidget(contentsLabel);
    contentsLayout->addWidget(m_contents, 1);

    auto *pageColumn = new QWidget;
    auto *pageLayout = new QVBoxLayout(pageColumn);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto *searchRow = new QHBoxLayout;
    auto *searchLabel = new QLabel(QStringLiteral("查找："));
    searchLabel->setObjectName(QStringLiteral("帮助查找标签"));
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_findButton);
    searchRow->addWidget(m_searchResult);
    pageLayout->addLayout(searchRow);
    pageLayout->addWidget(m_browser, 1);

    auto *splitter = new QSplitter;
    splitter->setObjectName(QStringLiteral("帮助分隔条"));
    splitter->addWidget(contentsColumn);
    splitter->addWidget(pageColumn);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({230, 770});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(splitter);
    resize(1000, 700);

    m_browser->setHtml(QString::fromUtf8(HelpFile::builtInCopy()));
    buildContents();
    // The first section is the current one from the start, so that the list taking the focus moves nothing; the
    // keyboard starts in the search box.
    m_contents->setCurrentRow(0);
    m_search->setFocus();

    connect(m_contents, &QListWidget::currentRowChanged, this, &HelpWindow::onContentsRowChosen);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
    connect(m_browser->verticalScrollBar(), &QScrollBar::valueChanged, this, &HelpWindow::markSectionInView);
    connect(m_search, &QLineEdit::textChanged, this, &HelpWindow::highlightAll);
    connect(m_search, &QLineEdit::returnPressed, this, &HelpWindow::findNext);
    connect(m_findButton, &QPushButton::clicked, this, &HelpWindow::findNext);
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

QString HelpWindow::sectionOfPage(int page)
{
    switch (page) {
    case Page::General:
        return QStringLiteral("general");
    case Page::Personal:
        return QStringLiteral("personal");
    case Page::Career:
        return QStringLiteral("career");
    case Page::RelatedFiles:
        return QStringLiteral("files");
    case Page::Evaluation:
        return QStringLiteral("evaluation");
    case Page::Customer:
        return QStringLiteral("customer");
    case Page::Events:
        return QStringLiteral("events");
    case Page::Search:
        return QStringLiteral("search");
    case Page::Settings:
        return QStringLiteral("settings");
    case Page::Print:
        return QStringLiteral("print");
    case Page::Tools:
        return QStringLiteral("reference");
    case Page::Export:
        return QStringLiteral("excel");
    default:
        return QStringLiteral("screen");
    }
}

void HelpWindow::buildContents()
{
    for (QTextBlock block = m_browser->document()->begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        const QString section = anchorOf(block);
        if ((level != 2 && level != 3) || section.isEmpty())
            continue;
        auto *item = new QListWidgetItem(level == 2 ? block.text() : QStringLiteral("　　") + block.text());
        item->setData(SectionRole, section);
        item->setToolTip(block.text());
        if (level == 2) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
        m_contents->addItem(item);
        m_headings.append(block);
    }
}

void HelpWindow::showWindow()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void HelpWindow::showSection(const QString &section)
{
    showWindow();
    scrollTo(section);
}

void HelpWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    markSectionInView();
}

void HelpWindow::scrollTo(const QString &section)
{
    if (section.isEmpty())
        return;
    m_browser->scrollToAnchor(section);
    // The list follows the scroll; a section near the end, which cannot come to the top, is still the one chosen.
    for (int row = 0; row < m_contents->count(); ++row) {
        if (m_contents->item(row)->data(SectionRole).toString() == section) {
            const QSignalBlocker quiet(m_contents);
            m_contents->setCurrentRow(row);
            break;
        }
    }
}

void HelpWindow::onContentsRowChosen(int row)
{
    if (QListWidgetItem *item = m_contents->item(row))
        scrollTo(item->data(SectionRole).toString());
}

void HelpWindow::followLink(const QUrl &url)
{
    // A link within the page goes to its section; the help has no other links, and any other would be left alone.
    if (url.scheme().isEmpty() && url.path().isEmpty() && url.hasFragment())
        scrollTo(url.fragment());
}

void HelpWindow::markSectionInView()
{
    // The last heading that starts at or above the top of the view (a few pixels of its margin allowed).
    const int top = m_browser->verticalScrollBar()->value();
    QAbstractTextDocumentLayout *layout = m_browser->document()->documentLayout();
    int row = 0; // above the first heading: the first section
    for (int i = 0; i < m_headings.size() && layout->blockBoundingRect(m_headings[i]).top() <= top + 8; ++i)
        row = i;
    if (row >= m_contents->count() || row == m_contents->currentRow())
        return;
    const QSignalBlocker quiet(m_contents);
    m_contents->setCurrentRow(row);
}

void HelpWindow::highlightAll(const QString &word)
{
    QList<QTextEdit::ExtraSelection> marks;
    const QString wanted = word.trimmed();
    if (wanted.isEmpty()) {
        m_marks.clear();
        m_browser->setExtraSelections(marks);
        m_searchResult->clear();
        return;
    }
    QTextEdit::ExtraSelection mark;
    mark.format.setBackground(QColor(0xFF, 0xE5, 0x7A));
    int places = 0;
    for (QTextCursor at = m_browser->document()->find(wanted); !at.isNull();
         at = m_browser->document()->find(wanted, at)) {
        if (++places <= MaxMarkedPlaces) {
            mark.cursor = at;
            marks.append(mark);
        }
    }
    m_marks = marks;
    m_browser->setExtraSelections(marks);
    m_searchResult->setText(places == 0 ? QStringLiteral("没有找到“%1”。").arg(wanted)
                                        : QStringLiteral("找到%1处。").arg(places));
}

void HelpWindow::findNext()
{
    const QString wanted = m_search->text().trimmed();
    if (wanted.isEmpty())
        return;
    QTextDocument *document = m_browser->document();
    QTextCursor found = document->find(wanted, m_browser->textCursor());
    if (found.isNull()) // past the last place: on from the beginning
        found = document->find(wanted);
    if (found.isNull()) {
        m_searchResult->setText(QStringLiteral("没有找到“%1”。").arg(wanted));
        return;
    }
    m_browser->setTextCursor(found);
    m_browser->ensureCursorVisible();
    // The place found stands out from the other places of the word, also while the keyboard is in the search box.
    QList<QTextEdit::ExtraSelection> marks = m_marks;
    QTextEdit::ExtraSelection current;
    current.cursor = found;
    current.format.setBackground(QColor(0xF2, 0x9D, 0x38));
    marks.append(current);
    m_browser->setExtraSelections(marks);
}

} // namespace yw
