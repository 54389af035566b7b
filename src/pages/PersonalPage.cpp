#include "pages/PersonalPage.h"

#include "common/DateText.h"
#include "pages/BirthdayBlock.h"
#include "pages/CoverLabel.h"
#include "pages/EditSession.h"
#include "pages/EditSessions.h"
#include "pages/GeneralPage.h"
#include "pages/PageWidgets.h"
#include "pages/PersonForm.h"
#include "pages/PersonPages.h"
#include "pages/SpinButtons.h"
#include "pages/TypedDateEdit.h"
#include "store/PersonRecord.h"
#include "workspace/AppState.h"
#include "workspace/PersonValues.h"
#include "workspace/Workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace yw
{

namespace
{

const QString Solar = QStringLiteral("公历");
const QString Lunar = QStringLiteral("农历");

const QStringList &saveOrder()
{
    static const QStringList fields = {
        F::姓名,      F::出生日,    F::配偶,     F::家庭成员, F::英文名,   F::网名,      F::昵称,
        F::身高体重,  F::爱好,      F::特长,     F::学历,     F::毕业院校, F::个人电话,  F::个人电话2,
        F::家庭电话,  F::家庭电话2, F::QQ号,     F::微信号,   F::个人电邮, F::个人电邮2, F::个人主页,
        F::个人主页2, F::家址邮编,  F::家庭住址, F::国家地区, F::个人备注, F::性别,
    };
    return fields;
}

// The page's controls, in the order of the Tab key.
const PersonForm::Table &controls()
{
    using C = FormControl;
    const QStringList genders = {Gender::Male, Gender::Female, Gender::Unknown};
    static const PersonForm::Table table = {
        // kind, field, control, cell, caption, caption's name, binding, items
        {C::Line, F::姓名, u"姓名编辑框2", {0, 1}, u"姓名", u"姓名标签2", C::Shared},
        {C::List, F::性别, u"性别组合框2", {0, 3}, u"性别", u"性别标签2", C::Shared, genders},
        // The box with its spinner; the caption names the field it edits, "英文名", "网名" or "昵称".
        {C::Own, {}, u"英文名编辑框", {1, 1}, u"英文名", u"英文名标签"},
        {C::Own, {}, u"生日常显外形框", {1, 3}, u"生日", u"生日标签"},
        {C::Shown, {}, u"生肖编辑框", {2, 1}, u"生肖", u"生肖标签"},
        {C::Shown, {}, u"星座编辑框", {2, 3}, u"星座", u"星座标签"},
        {C::Line, F::配偶, u"配偶编辑框", {3, 1}, u"配偶", u"配偶标签"},
        {C::Line, F::家庭成员, u"家庭成员编辑框", {3, 3}, u"家庭成员", u"家庭成员标签"},
        {C::Line, F::身高体重, u"身高体重编辑框", {4, 1}, u"身高体重", u"身高体重标签"},
        {C::Line, F::爱好, u"爱好编辑框", {4, 3}, u"爱好", u"爱好标签"},
        {C::Line, F::特长, u"特长编辑框", {5, 1}, u"特长", u"特长标签"},
        {C::Line, F::学历, u"学历编辑框", {5, 3}, u"学历", u"学历标签"},
        {C::Line, F::毕业院校, u"毕业院校编辑框", {6, 1}, u"毕业院校", u"毕业院校标签"},
        {C::Line, F::国家地区, u"国家地区编辑框", {6, 3}, u"国家地区", u"国家地区标签"},
        {C::Line, F::家庭住址, u"家庭住址编辑框", {7, 1}, u"家庭住址", u"家庭住址标签"},
        {C::Line, F::家址邮编, u"家邮编辑框", {7, 3}, u"家址邮编", u"家址邮编标签"},
        // kind, field its selector names first, box, cell, menu, selector, binding, fields offered
        {C::Contact, F::个人电话, u"个话编辑框2", {8, 1}, u"个话", u"个话按钮2"},
        {C::Contact, F::家庭电话, u"家话编辑框2", {8, 3}, u"家话", u"家话按钮2"},
        {C::Contact, F::个人电邮, u"个邮编辑框2", {9, 1}, u"个邮", u"个邮按钮2"},
        {C::Contact, F::个人主页, u"个主编辑框2", {9, 3}, u"个主", u"个主按钮2"},
        {C::Contact, F::微信号, u"个微编辑框2", {10, 1}, u"微信QQ", u"个微按钮2", C::Form, {F::微信号}},
        {C::Contact, F::QQ号, u"个Q编辑框2", {10, 3}, u"微信QQ", u"个Q按钮2", C::Form, {F::QQ号}},
        {C::Note, F::个人备注, u"个人备注编辑框", {12, 0, 1, 4}, u"个人备注：", u"个人备注标签"},
    };
    return table;
}

} // namespace

PersonalPage::PersonalPage(QWidget *parent)
    : MainPage(Page::Personal, QStringLiteral("个人信息"), parent), m_form(new PersonForm(controls(), this))
{
    build();
}

void PersonalPage::build()
{
    auto *page = new QVBoxLayout(this);
    m_area = new QWidget;
    m_area->setObjectName(QStringLiteral("个人信息输入区"));

    m_englishName = PageWidgets::lineBox(QStringLiteral("英文名编辑框"), F::英文名);
    m_englishSpinner = new SpinButtons(QStringLiteral("英文名调节器"));
    auto *english = new QHBoxLayout;
    english->setSpacing(2);
    english->addWidget(m_englishName, 1);
    english->addWidget(m_englishSpinner);

    // The birthday: text and calendar switch while viewing, date box and lunar echo while editing.
    auto *birthdayFrame = new QFrame;
    birthdayFrame->setObjectName(QStringLiteral("生日常显外形框"));
    // Two lines, so that the date with its lunar form in words is shown whole beside the choices.
    auto *birthdayLines = new QVBoxLayout(birthdayFrame);
    birthdayLines->setContentsMargins(0, 0, 0, 0);
    birthdayLines->setSpacing(2);
    auto *birthday = new QHBoxLayout;
    birthday->setSpacing(4);
    auto *birthdayShown = new QHBoxLayout;
    birthdayShown->setSpacing(4);
    birthdayLines->addLayout(birthday);
    birthdayLines->addLayout(birthdayShown);
    m_calendarCaption = PageWidgets::label({}, QStringLiteral("公历农历标签"));
    m_calendarSpinner = new SpinButtons(QStringLiteral("公历农历调节器"));
    m_calendarSpinner->makeChoice(Solar, Lunar);
    m_calendarSpinner->setToolTip(QStringLiteral("选择以公历或农历显示生日"));
    m_birthdayText = PageWidgets::label({}, QStringLiteral("生日公历农历显示标签"));
    m_birthdayText->setMinimumWidth(110);
    m_exact = new QCheckBox(QStringLiteral("生日准确"));
    m_exact->setObjectName(QStringLiteral("生日准确选择框"));
    m_birthdayBox = new TypedDateEdit;
    m_birthdayBox->setObjectName(QStringLiteral("生日日期框"));
    m_birthdayBox->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    m_birthdayBox->setCalendarPopup(true);
    m_birthdayBox->setMinimumDate(QDate(100, 1, 1));
    m_lunarBackground = new QLabel;
    m_lunarBackground->setObjectName(QStringLiteral("农历底色标签"));
    // A label sizes itself by its own text, so the background is given room for the echo it carries.
    m_lunarBackground->setMinimumSize(240, 22);
    m_lunarBackground->setAutoFillBackground(true);
    QPalette lunarPalette = m_lunarBackground->palette();
    lunarPalette.setColor(QPalette::Window, QColor(0xFF, 0xF6, 0xD5));
    m_lunarBackground->setPalette(lunarPalette);
    auto *lunarLayout = new QHBoxLayout(m_lunarBackground);
    lunarLayout->setContentsMargins(4, 0, 4, 0);
    m_lunarCaption = PageWidgets::label(Lunar, QStringLiteral("农历标签"));
    m_lunarEcho = PageWidgets::label({}, QStringLiteral("生日农历同步显示标签"));
    m_lunarEcho->setMinimumWidth(110);
    lunarLayout->addWidget(m_lunarCaption);
    lunarLayout->addWidget(m_lunarEcho);
    birthday->addWidget(m_calendarCaption);
    birthday->addWidget(m_calendarSpinner);
    birthday->addWidget(m_exact);
    birthday->addWidget(m_birthdayBox);
    birthday->addStretch(1);
    birthdayShown->addWidget(m_birthdayText);
    birthdayShown->addWidget(m_lunarBackground);
    birthdayShown->addStretch(1);

    m_form->provide(u"英文名编辑框", english);
    m_form->provide(u"生日常显外形框", birthdayFrame);
    m_form->build(m_area);
    m_name = m_form->control<QLineEdit>(u"姓名编辑框2");
    m_gender = m_form->control<QComboBox>(u"性别组合框2");
    m_englishLabel = m_form->caption(u"英文名编辑框");
    m_zodiac = m_form->control<QLineEdit>(u"生肖编辑框");
    m_constellation = m_form->control<QLineEdit>(u"星座编辑框");

    m_modify = PageWidgets::button(QStringLiteral("个人信息修改按钮"), QStringLiteral("开始修改"));
    m_cancel = PageWidgets::button(QStringLiteral("个人信息取消按钮"), QStringLiteral("取 消"));
    page->addWidget(m_area, 1);
    page->addLayout(PageWidgets::buttonRow(m_modify, m_cancel));

    m_cover = new CoverLabel(m_area, QStringLiteral("个人信息掩盖透明标签"));
    // The frame of the birthday lies under the cover; its switches that work while viewing are kept above.
    m_cover->keepAbove(QList<QWidget *>{m_englishSpinner, birthdayFrame} + m_form->selectors());
    setEditingControls(false);
}

void PersonalPage::attach(PersonPages &pages)
{
    m_pages = &pages;
    m_session = new EditSession(pages.window(), pages.sessions(), EditSessions::Personal, {m_modify, m_cancel, m_cover},
                                pages.values(), saveOrder());
    EditSession::Hooks hooks;
    hooks.started = [this] {
        setCalendarCaption(Solar);
        const QString birthday = m_pages->values().editedText(F::出生日);
        m_lunarEcho->setText(birthday.isEmpty() ? QString() : lunarWithChineseForm(text::parseDateText(birthday)));
        setEditingControls(true);
    };
    hooks.saved = [this](const FieldChanges &written) {
        for (const auto &[field, value] : written) {
            if (field == F::性别)
                m_pages->redrawGender(value.toString());
        }
    };
    hooks.ended = [this](bool) {
        setEditingControls(false);
        // Back in viewing the page shows what is stored: after a save the new birthday and age on both pages.
        showPage();
    };
    m_session->setHooks(hooks);
    for (const ContactBoxSpec &spec : m_form->contactBoxes())
        pages.contacts().addBox(index(), spec);
    pages.contacts().setSession(index(), m_session);
    connectInputs();
}

void PersonalPage::connectInputs()
{
    m_form->bind(*m_session, &m_pages->general()->form());
    connect(m_englishName, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString field = englishNameField();
        if (!m_pages->contacts().isSwitching() && !field.isEmpty())
            m_session->recordLine(field, text);
    });
    connect(m_birthdayBox, &QDateEdit::dateChanged, this, &PersonalPage::onBirthdayPicked);
    connect(m_englishSpinner, &SpinButtons::stepped, this, &PersonalPage::stepEnglishName);
    connect(m_exact, &QCheckBox::clicked, this, &PersonalPage::onExactClicked);
    connect(m_calendarSpinner, &SpinButtons::stepped, this, &PersonalPage::chooseCalendar);
}

void PersonalPage::setEditingControls(bool editing)
{
    m_calendarSpinner->setVisible(!editing);
    m_birthdayText->setVisible(!editing);
    m_exact->setVisible(!editing);
    m_birthdayBox->setVisible(editing);
    m_lunarBackground->setVisible(editing);
    m_lunarCaption->setVisible(editing);
    m_lunarEcho->setVisible(editing);
}

QDate PersonalPage::birthdayDate() const
{
    return m_birthdayBox->date();
}

void PersonalPage::setBirthdayDate(const QDate &date)
{
    m_birthdayBox->setDate(date);
}

void PersonalPage::showPage()
{
    if (!m_pages)
        return;
    PersonValues &values = m_pages->values();
    m_pages->showNameAndGender();
    m_pages->showBirthdayBlock(values.storedText(F::出生日));
    const QString field = englishNameField();
    if (!field.isEmpty())
        m_englishName->setText(values.storedText(field));
    m_form->fill(values);
    m_pages->contacts().showContacts(Page::General);
    m_pages->contacts().showContacts(Page::Personal);
}

void PersonalPage::showBirthday(const BirthdayView &view, bool exact)
{
    if (!view.hasBirthday) {
        // With no birthday the date box starts from today, the base of an age typed on page 0.
        if (m_pages)
            m_birthdayBox->setDate(m_pages->today());
        m_exact->setChecked(false);
        setCalendarCaption({});
        m_birthdayText->clear();
        m_zodiac->clear();
        m_constellation->clear();
        return;
    }
    // A stored text that is no date leaves no base of another person's birthday for a typed age either.
    if (view.date.isValid())
        m_birthdayBox->setDate(view.date);
    else if (m_pages)
        m_birthdayBox->setDate(m_pages->today());
    setCalendarCaption(view.calendarCaption);
    m_birthdayText->setText(withChineseForm(view.dateText, view.date, view.calendarCaption == Lunar));
    m_exact->setChecked(exact);
    m_zodiac->setText(view.zodiac);
    m_constellation->setText(view.constellation);
}

QString PersonalPage::englishNameField() const
{
    const QString caption = m_englishLabel->text();
    return caption == QStringLiteral("英文名") || caption == QStringLiteral("网名") || caption == QStringLiteral("昵称")
               ? caption
               : QString();
}

void PersonalPage::resetEnglishNameCaption()
{
    m_englishLabel->setText(QStringLiteral("英文名"));
}

void PersonalPage::stepEnglishName(int step)
{
    const QStringList up = {F::英文名, F::昵称, F::网名};
    const int at = int(up.indexOf(m_englishLabel->text()));
    if (at < 0 || !m_pages)
        return;
    const QString &field = up.at((at + (step > 0 ? 1 : 2)) % 3);
    ContactSelectors &contacts = m_pages->contacts();
    contacts.setSwitching(true);
    m_englishLabel->setText(field);
    PersonValues &values = m_pages->values();
    m_englishName->setText(m_session->isEditing() ? values.editedText(field) : values.storedText(field));
    contacts.setSwitching(false);
}

void PersonalPage::onBirthdayPicked(const QDate &date)
{
    if (!m_session || !m_session->recordChange(F::出生日, text::dateText(date)))
        return;
    m_constellation->setText(BirthdayBlock::constellation(date));
    m_lunarEcho->setText(lunarWithChineseForm(date));
}

void PersonalPage::onExactClicked(bool checked)
{
    if (!m_pages || m_pages->values().storedText(F::出生日).isEmpty()) {
        m_exact->setChecked(false);
        return;
    }
    if (!m_pages->writeNow(F::生日准确, checked))
        m_exact->setChecked(!checked);
}

void PersonalPage::setCalendarCaption(const QString &caption)
{
    m_calendarCaption->setText(caption);
    m_calendarSpinner->setChosen(caption == Lunar ? 1 : caption == Solar ? -1 : 0);
}

QString PersonalPage::withChineseForm(const QString &shown, const QDate &date, bool lunar)
{
    const QString chinese = BirthdayBlock::lunarChineseText(date);
    if (chinese.isEmpty())
        return shown;
    return shown + (lunar ? QStringLiteral("（%1）") : QStringLiteral("（农历%1）")).arg(chinese);
}

QString PersonalPage::lunarWithChineseForm(const QDate &date)
{
    return withChineseForm(BirthdayBlock::lunarText(date), date, true);
}

void PersonalPage::chooseCalendar(int step)
{
    if (!m_pages)
        return;
    PersonValues &values = m_pages->values();
    const QString birthday = values.storedText(F::出生日);
    if (birthday.isEmpty()) {
        setCalendarCaption({});
        m_birthdayText->clear();
        values.setStored(F::显示农历, false);
        return;
    }
    // The labelled buttons choose ("公历" is the down button, "农历" the up one): the one already shown changes
    // nothing.
    const bool lunar = step > 0;
    if (lunar == (m_calendarCaption->text() == Lunar) || !m_pages->writeNow(F::显示农历, lunar)) {
        setCalendarCaption(m_calendarCaption->text());
        return;
    }
    setCalendarCaption(lunar ? Lunar : Solar);
    const QDate date = text::parseDateText(birthday);
    m_birthdayText->setText(withChineseForm(lunar ? BirthdayBlock::lunarText(date) : birthday, date, lunar));
}

} // namespace yw
