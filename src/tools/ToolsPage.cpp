#include "tools/ToolsPage.h"

#include "pages/PageWidgets.h"
#include "tools/ReferencePages.h"
#include "workspace/AppState.h"

#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace yw
{

namespace
{
struct OptionText {
    const char16_t *name;
    const char16_t *caption;
};
constexpr OptionText OptionTexts[ToolsPage::OptionCount] = {
    {u"各国首都单选框", u"各国首都名称"}, {u"国际区号单选框", u"国际长途区号"}, {u"省巿简称单选框", u"国内省巿简称"},
    {u"求助电话单选框", u"国内求助电话"}, {u"邮编区号单选框", u"国内邮编区号"}, {u"邮件群发单选框", u"电子邮件群发"},
};

// The pages carry no character-set declaration, as the browser of their home platform expects; local files are
// therefore read here as GBK instead of the browser's default. In-page links stay with the browser.
class PageBrowser : public QTextBrowser
{
public:
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (type == QTextDocument::HtmlResource && name.isLocalFile()) {
            QFile file(name.toLocalFile());
            if (!file.open(QIODevice::ReadOnly))
                return {};
            return referencepages::decode(file.readAll());
        }
        return QTextBrowser::loadResource(type, name);
    }
};
} // namespace

ToolsPage::ToolsPage(QWidget *parent) : MainPage(Page::Tools, QStringLiteral("工具"), parent)
{
    auto *outer = new QVBoxLayout(this);
    m_frame = named(new QGroupBox, QStringLiteral("工具选项外形框"));
    auto *rows = new QVBoxLayout(m_frame);
    auto *row = new QHBoxLayout;
    rows->addLayout(row);
    row->addWidget(named(new QLabel(QStringLiteral("请点选一项：")), QStringLiteral("工具选项标签")));
    for (int i = 0; i < OptionCount; ++i) {
        auto *button = named(new QRadioButton(QString::fromUtf16(OptionTexts[i].caption)),
                             QString::fromUtf16(OptionTexts[i].name));
        m_options[i] = button;
        row->addWidget(button);
        button->installEventFilter(this);
        connect(button, &QRadioButton::clicked, this, [this, i] { choose(Option(i)); });
    }
    row->addStretch(1);
    // The commands that work on the database sit on a row of their own, so that the options keep their captions
    // whole on a small screen.
    auto *commands = new QHBoxLayout;
    rows->addLayout(commands);
    commands->addWidget(named(new QLabel(QStringLiteral("整理数据：")), QStringLiteral("整理数据标签")));
    m_findDuplicates = named(new QPushButton(QStringLiteral("查找重复人员")), QStringLiteral("查找重复人员按钮"));
    m_findDuplicates->setToolTip(QStringLiteral("找出数据库中重复录入的人员，并可合并为一个"));
    connect(m_findDuplicates, &QPushButton::clicked, this, &ToolsPage::findDuplicatesRequested);
    commands->addWidget(m_findDuplicates);
    commands->addStretch(1);
    outer->addWidget(m_frame);

    m_stack = new QStackedWidget;
    m_browser = named(new PageBrowser, QStringLiteral("工具超文本浏览框"));
    m_browser->setOpenLinks(true);
    m_browser->setOpenExternalLinks(false);
    m_stack->addWidget(m_browser);
    outer->addWidget(m_stack, 1);
    m_options[Capitals]->setChecked(true);
}

void ToolsPage::setMailPanel(QWidget *panel)
{
    m_mailPanel = panel;
    m_stack->addWidget(panel);
    panel->hide();
}

void ToolsPage::writeMissingPages()
{
    referencepages::writeAllMissing(m_settingsFolder);
    showReference(Capitals);
}

void ToolsPage::showReference(Option option)
{
    if (option >= Mail)
        return;
    referencepages::writeIfMissing(m_settingsFolder, option);
    const QUrl url = QUrl::fromLocalFile(referencepages::filePath(m_settingsFolder, option));
    // The same file again is read again, so a page rewritten or edited meanwhile is shown as it is now.
    if (m_browser->source().adjusted(QUrl::RemoveFragment) == url)
        m_browser->reload();
    else
        m_browser->setSource(url);
}

void ToolsPage::resetOptions()
{
    m_options[Capitals]->setChecked(true);
    m_stack->setCurrentWidget(m_browser);
    if (m_mailPanel)
        m_mailPanel->hide();
}

void ToolsPage::choose(Option option)
{
    if (option == Mail) {
        if (m_mailPanel) {
            m_stack->setCurrentWidget(m_mailPanel);
            m_mailPanel->show();
        }
        Q_EMIT mailModeChosen();
        return;
    }
    m_stack->setCurrentWidget(m_browser);
    if (m_mailPanel)
        m_mailPanel->hide();
    showReference(option);
    Q_EMIT referenceChosen(option);
}

bool ToolsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter && m_options[Mail]->isChecked()) {
        for (int i = 0; i < Mail; ++i) {
            if (watched == m_options[i])
                Q_EMIT referenceOptionHovered();
        }
    }
    return MainPage::eventFilter(watched, event);
}

} // namespace yw
