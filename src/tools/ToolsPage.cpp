#include "tools/ToolsPage.h"

#include "pages/PageWidgets.h"
#include "workspace/AppState.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTextBrowser>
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
} // namespace

ToolsPage::ToolsPage(QWidget *parent) : MainPage(Page::Tools, QStringLiteral("工具"), parent)
{
    auto *outer = new QVBoxLayout(this);
    m_frame = named(new QGroupBox, QStringLiteral("工具选项外形框"));
    auto *row = new QHBoxLayout(m_frame);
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
    outer->addWidget(m_frame);

    m_stack = new QStackedWidget;
    m_browser = named(new QTextBrowser, QStringLiteral("工具超文本浏览框"));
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
