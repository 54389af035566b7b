#include "pages/CareerPage.h"

#include "pages/CareerTypes.h"
#include "pages/CoverLabel.h"
#include "pages/EditSession.h"
#include "pages/EditSessions.h"
#include "pages/PageWidgets.h"
#include "pages/PersonForm.h"
#include "pages/PersonPages.h"
#include "store/PersonRecord.h"
#include "workspace/AppState.h"
#include "workspace/PersonValues.h"
#include "workspace/Workspace.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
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

// The page's controls, in the order of the Tab key. The captions of the work fields are those of the empty type;
// showCareerType changes them.
const PersonForm::Table &controls()
{
    using C = FormControl;
    // The two boxes of the menu "单话微Q" offer its work phones and its service accounts.
    const QStringList workPhones = {F::单位电话, F::单位电话2};
    const QStringList service = {F::客服微信, F::客服QQ};
    static const PersonForm::Table table = {
        // kind, field, control, cell, caption, caption's name, binding, items
        {C::List, F::职业类型, u"职业类型组合框", {0, 1}, u"职业类型", u"标签1", C::Page, CareerTypes::items()},
        {C::Line, F::单位名称, u"单位名称编辑框", {1, 1, 1, 3}, u"单位名称", u"单位名称标签"},
        {C::Line, F::单位地址, u"单位地址编辑框", {2, 1, 1, 3}, u"单位地址", u"单位地址标签"},
        {C::Line, F::单位邮编, u"单位邮编编辑框", {3, 1}, u"邮编", u"单位邮编标签"},
        {C::Line, F::职业, u"职业编辑框", {3, 3}, u"职业", u"单位职业标签"},
        {C::Line, F::职位, u"职位编辑框", {4, 1}, u"职位", u"职位标签"},
        {C::Line, F::部门, u"部门编辑框", {4, 3}, u"部门", u"单位部门标签"},
        {C::Line, F::办公室, u"办公室编辑框", {5, 1}, u"办公室", u"单位办公室标签"},
        {C::Line, F::领导, u"领导编辑框", {5, 3}, u"领导", u"单位领导标签"},
        {C::Line, F::同事, u"同事编辑框", {6, 1, 1, 3}, u"同事", u"单位同事标签"},
        {C::Line, F::工作内容, u"工作内容编辑框", {7, 1, 1, 3}, u"工作内容", u"单位工作内容标签"},
        // kind, field its selector names first, box, cell, menu, selector, binding, fields offered
        {C::Contact, F::单位电话, u"单话编辑框3", {8, 1}, u"单话微Q", u"单话按钮3", C::Form, workPhones},
        {C::Contact, F::客服微信, u"客服微信QQ编辑框", {8, 3}, u"单话微Q", u"客服微信QQ按钮", C::Form, service},
        {C::Contact, F::单位电邮, u"单邮编辑框3", {9, 1}, u"单邮", u"单邮按钮3"},
        {C::Contact, F::单位主页, u"单主编辑框3", {9, 3}, u"单主", u"单主按钮3"},
        {C::Note, F::职业备注, u"职业备注编辑框", {11, 0, 1, 4}, u"职业备注：", u"职业备注标签"},
    };
    return table;
}

} // namespace

CareerPage::CareerPage(QWidget *parent)
    : MainPage(Page::Career, QStringLiteral("职业信息"), parent), m_form(new PersonForm(controls(), this))
{
    build();
}

void CareerPage::build()
{
    auto *page = new QVBoxLayout(this);
    m_area = new QWidget;
    m_area->setObjectName(QStringLiteral("职业信息输入区"));
    m_form->build(m_area);
    m_type = m_form->control<QComboBox>(u"职业类型组合框");
    m_type->setCurrentIndex(0);

    m_modify = PageWidgets::button(QStringLiteral("职业信息修改按钮"), QStringLiteral("开始修改"));
    m_cancel = PageWidgets::button(QStringLiteral("职业信息取消按钮"), QStringLiteral("取 消"));
    page->addWidget(m_area, 1);
    page->addLayout(PageWidgets::buttonRow(m_modify, m_cancel));

    m_cover = new CoverLabel(m_area, QStringLiteral("职业信息掩盖透明标签"));
    m_cover->keepAbove(m_form->selectors());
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
    for (const ContactBoxSpec &spec : m_form->contactBoxes())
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
    m_form->bind(*m_session, nullptr);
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
    const std::pair<FieldId, QString> captions[] = {
        {F::单位名称, labels->name},        {F::单位地址, labels->address}, {F::职业, labels->occupation},
        {F::办公室, labels->office},        {F::领导, labels->leader},      {F::同事, labels->colleagues},
        {F::工作内容, labels->workContent}, {F::部门, labels->department},
    };
    for (const auto &[field, text] : captions)
        m_form->caption(field)->setText(text);
}

void CareerPage::showPage()
{
    if (!m_pages)
        return;
    PersonValues &values = m_pages->values();
    m_pages->applyCareerLabels(values.storedText(F::职业类型));
    m_form->fill(values);
    m_pages->contacts().showContacts(Page::General);
    m_pages->contacts().showContacts(Page::Career);
}

} // namespace yw
