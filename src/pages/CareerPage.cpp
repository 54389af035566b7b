#include "pages/CareerPage.h"

#include "pages/CareerTypes.h"
#include "pages/CoverLabel.h"
#include "pages/EditSession.h"
#include "pages/EditSessions.h"
#include "pages/PageWidgets.h"
#include "pages/PersonPages.h"
#include "store/PersonRecord.h"
#include "workspace/AppState.h"
#include "workspace/PersonValues.h"
#include "workspace/Workspace.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace yw
{

namespace
{

const QStringList &saveOrder()
{
    static const QStringList fields = {
        F::职业类型, F::单位名称, F::单位地址,  F::单位邮编, F::职业,      F::部门,      F::领导,
        F::工作内容, F::职位,     F::办公室,    F::同事,     F::单位电话,  F::单位电话2, F::客服微信,
        F::客服QQ,   F::单位电邮, F::单位电邮2, F::单位主页, F::单位主页2, F::职业备注,
    };
    return fields;
}

} // namespace

CareerPage::CareerPage(QWidget *parent) : MainPage(Page::Career, QStringLiteral("职业信息"), parent)
{
    build();
}

void CareerPage::build()
{
    auto *page = new QVBoxLayout(this);
    m_area = new QWidget;
    m_area->setObjectName(QStringLiteral("职业信息输入区"));
    auto *grid = new QGridLayout(m_area);
    grid->setHorizontalSpacing(8);

    m_type = PageWidgets::list(QStringLiteral("职业类型组合框"), CareerTypes::items());
    m_type->setCurrentIndex(0);
    int row = 0;
    grid->addWidget(PageWidgets::label(QStringLiteral("职业类型"), QStringLiteral("标签1")), row, 0);
    grid->addWidget(m_type, row++, 1);

    struct LineSpec {
        const char16_t *box;
        const char16_t *label;
        const char16_t *caption;
        FieldId field;
        bool wide;
    };
    const LineSpec lines[] = {
        {u"单位名称编辑框", u"单位名称标签", u"单位名称", F::单位名称, true},
        {u"单位地址编辑框", u"单位地址标签", u"单位地址", F::单位地址, true},
        {u"单位邮编编辑框", u"单位邮编标签", u"邮编", F::单位邮编, false},
        {u"职业编辑框", u"单位职业标签", u"职业", F::职业, false},
        {u"职位编辑框", u"职位标签", u"职位", F::职位, false},
        {u"部门编辑框", u"单位部门标签", u"部门", F::部门, false},
        {u"办公室编辑框", u"单位办公室标签", u"办公室", F::办公室, false},
        {u"领导编辑框", u"单位领导标签", u"领导", F::领导, false},
        {u"同事编辑框", u"单位同事标签", u"同事", F::同事, true},
        {u"工作内容编辑框", u"单位工作内容标签", u"工作内容", F::工作内容, true},
    };
    int column = 0;
    for (const LineSpec &spec : lines) {
        Line line;
        line.field = spec.field;
        line.box = PageWidgets::lineBox(QString::fromUtf16(spec.box), line.field);
        line.label = PageWidgets::label(QString::fromUtf16(spec.caption), QString::fromUtf16(spec.label));
        m_lines.append(line);
        if (spec.wide && column != 0) {
            ++row;
            column = 0;
        }
        grid->addWidget(line.label, row, column);
        if (spec.wide) {
            grid->addWidget(line.box, row++, 1, 1, 3);
            continue;
        }
        grid->addWidget(line.box, row, column + 1);
        column = column == 0 ? 2 : 0;
        if (column == 0)
            ++row;
    }
    if (column != 0)
        ++row;

    struct Contact {
        const char16_t *box;
        const char16_t *selector;
        FieldId caption;
        const char16_t *menu;
    };
    const Contact contacts[] = {
        {u"单话编辑框3", u"单话按钮3", F::单位电话, u"单话微Q"},
        {u"客服微信QQ编辑框", u"客服微信QQ按钮", F::客服微信, u"单话微Q"},
        {u"单邮编辑框3", u"单邮按钮3", F::单位电邮, u"单邮"},
        {u"单主编辑框3", u"单主按钮3", F::单位主页, u"单主"},
    };
    column = 0;
    for (const Contact &c : contacts) {
        ContactBoxSpec spec;
        spec.box = PageWidgets::lineBox(QString::fromUtf16(c.box), {});
        spec.selector = PageWidgets::selector(QString::fromUtf16(c.selector));
        spec.defaultCaption = c.caption;
        spec.menu = QString::fromUtf16(c.menu);
        if (spec.menu == QStringLiteral("单话微Q"))
            spec.offered = spec.defaultCaption == QStringLiteral("客服微信") ? QStringList{F::客服微信, F::客服QQ}
                                                                             : QStringList{F::单位电话, F::单位电话2};
        spec.selector->setText(spec.defaultCaption);
        grid->addWidget(spec.selector, row, column);
        grid->addWidget(spec.box, row, column + 1);
        m_contactBoxes.append(spec);
        column = column == 0 ? 2 : 0;
        if (column == 0)
            ++row;
    }

    m_notes = PageWidgets::noteBox(QStringLiteral("职业备注编辑框"));
    grid->addWidget(PageWidgets::label(QStringLiteral("职业备注："), QStringLiteral("职业备注标签")), row++, 0, 1, 2);
    grid->addWidget(m_notes, row, 0, 1, 4);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    m_modify = PageWidgets::button(QStringLiteral("职业信息修改按钮"), QStringLiteral("开始修改"));
    m_cancel = PageWidgets::button(QStringLiteral("职业信息取消按钮"), QStringLiteral("取 消"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_modify);
    buttons->addWidget(m_cancel);
    page->addWidget(m_area, 1);
    page->addLayout(buttons);

    m_cover = new CoverLabel(m_area, QStringLiteral("职业信息掩盖透明标签"));
    QList<QWidget *> above;
    for (const ContactBoxSpec &spec : std::as_const(m_contactBoxes))
        above.append(spec.selector);
    m_cover->keepAbove(above);
}

void CareerPage::attach(PersonPages &pages)
{
    m_pages = &pages;
    m_session = new EditSession(pages.window(), pages.sessions(), EditSessions::Career, {m_modify, m_cancel, m_cover},
                                pages.values(), saveOrder());
    EditSession::Hooks hooks;
    // Back in viewing the page shows what is stored; after a cancel that puts back the labels of the stored type.
    hooks.ended = [this](bool) { showPage(); };
    m_session->setHooks(hooks);
    for (const ContactBoxSpec &spec : std::as_const(m_contactBoxes))
        pages.contacts().addBox(index(), spec);
    pages.contacts().setSession(index(), m_session);
    connectInputs();
}

void CareerPage::connectInputs()
{
    connect(m_type, &QComboBox::currentIndexChanged, this, &CareerPage::onTypeChosen);
    // Picking a type, while viewing or editing, leaves no control with the focus.
    connect(m_type, &QComboBox::activated, this, [this] {
        if (m_pages)
            m_pages->window().setFocusSink();
    });
    for (const Line &line : std::as_const(m_lines))
        connect(line.box, &QLineEdit::textChanged, this,
                [this, field = line.field](const QString &text) { m_session->recordLine(field, text); });
    connect(m_notes, &QPlainTextEdit::textChanged, this,
            [this] { m_session->recordNote(F::职业备注, m_notes->toPlainText()); });
}

void CareerPage::onTypeChosen(int item)
{
    if (item < 0 || !m_session)
        return;
    const QString type = CareerTypes::typeOfItem(item);
    // The labels follow the edited type at once, before saving.
    if (m_session->recordChange(F::职业类型, type))
        m_pages->applyCareerLabels(type, false);
}

void CareerPage::showCareerType(const QString &type, bool selectItem)
{
    if (selectItem)
        m_type->setCurrentIndex(CareerTypes::itemOf(type));
    const std::optional<CareerLabels> labels = CareerTypes::labels(type);
    if (!labels)
        return;
    const QString texts[] = {labels->name,   labels->address,    labels->occupation,  labels->office,
                             labels->leader, labels->colleagues, labels->workContent, labels->department};
    const QString names[] = {QStringLiteral("单位名称标签"),     QStringLiteral("单位地址标签"),
                             QStringLiteral("单位职业标签"),     QStringLiteral("单位办公室标签"),
                             QStringLiteral("单位领导标签"),     QStringLiteral("单位同事标签"),
                             QStringLiteral("单位工作内容标签"), QStringLiteral("单位部门标签")};
    for (int i = 0; i < 8; ++i) {
        for (const Line &line : std::as_const(m_lines)) {
            if (line.label->objectName() == names[i])
                line.label->setText(texts[i]);
        }
    }
}

void CareerPage::showPage()
{
    if (!m_pages)
        return;
    PersonValues &values = m_pages->values();
    m_pages->applyCareerLabels(values.storedText(F::职业类型));
    for (const Line &line : std::as_const(m_lines))
        line.box->setText(values.storedText(line.field));
    m_pages->contacts().showContacts(Page::General);
    m_pages->contacts().showContacts(Page::Career);
    m_notes->setPlainText(values.storedText(F::职业备注));
}

} // namespace yw
