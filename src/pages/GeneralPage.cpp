#include "pages/GeneralPage.h"

#include "common/DateText.h"
#include "pages/BirthdayBlock.h"
#include "pages/CoverLabel.h"
#include "pages/EditSession.h"
#include "pages/EditSessions.h"
#include "pages/PageWidgets.h"
#include "pages/PersonForm.h"
#include "pages/PersonPages.h"
#include "pages/PersonalPage.h"
#include "pages/SpinButtons.h"
#include "pages/StarRow.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "store/PersonRecord.h"
#include "workspace/AppState.h"
#include "workspace/DialogFolders.h"
#include "workspace/PersonValues.h"
#include "workspace/Workspace.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QToolButton>
#include <QVBoxLayout>

namespace yw
{

namespace
{

const QString ImportCaption = QStringLiteral("导入图片");
const QString ChangeCaption = QStringLiteral("更换图片");
const QString ExportCaption = QStringLiteral("导出图片");
const QString PictureFilter = QStringLiteral("图片 (*.bmp *.jpg *.jpeg *.png *.gif)");

// The fields a save of this page writes, in order.
const QStringList &saveOrder()
{
    static const QStringList fields = {
        F::头像,      F::星级,     F::姓名,      F::出生日,   F::婚姻,      F::个人电话, F::个人电话2, F::家庭电话,
        F::家庭电话2, F::单位电话, F::单位电话2, F::客服微信, F::客服QQ,    F::单位电邮, F::单位电邮2, F::QQ号,
        F::微信号,    F::个人电邮, F::个人电邮2, F::个人主页, F::个人主页2, F::单位主页, F::单位主页2, F::称呼称谓,
        F::与己关系,  F::居住地址, F::工作地址,  F::通讯地址, F::一般备注,  F::性别,
    };
    return fields;
}

// The page's controls, in the order of the Tab key.
const PersonForm::Table &controls()
{
    using C = FormControl;
    const QStringList genders = {Gender::Male, Gender::Female, Gender::Unknown};
    const QStringList marriages = {QStringLiteral("未婚"), QStringLiteral("已婚"), QStringLiteral("未知")};
    static const PersonForm::Table table = {
        // kind, field, control, cell, caption, caption's name, binding, items
        {C::Line, F::姓名, u"姓名编辑框1", {0, 1}, u"姓名", u"姓名标签1", C::Shared},
        {C::List, F::性别, u"性别组合框1", {0, 3}, u"性别", u"性别标签1", C::Shared, genders},
        {C::Own, {}, u"年龄外形框", {1, 1, 1, 1, Qt::AlignLeft}, u"年龄", u"年龄标签"},
        {C::List, F::婚姻, u"婚姻组合框", {1, 3}, u"婚姻", u"婚姻标签", C::Form, marriages, u"未知"},
        {C::Line, F::称呼称谓, u"称呼称谓编辑框", {2, 1}, u"称呼称谓", u"称呼称谓标签"},
        {C::Line, F::与己关系, u"与己关系编辑框", {2, 3}, u"与己关系", u"与己关系标签"},
        // kind, field its selector names first, box, cell, menu, selector
        {C::Contact, F::个人电话, u"个话编辑框1", {3, 1}, u"个话", u"个话按钮1"},
        {C::Contact, F::家庭电话, u"家话编辑框1", {3, 3}, u"家话", u"家话按钮1"},
        {C::Contact, F::单位电话, u"单话编辑框1", {4, 1}, u"单话微Q", u"单话按钮1"},
        {C::Contact, F::单位电邮, u"单邮编辑框1", {4, 3}, u"单邮", u"单邮按钮1"},
        {C::Contact, F::微信号, u"微信QQ编辑框", {5, 1}, u"微信QQ", u"微信QQ按钮"},
        {C::Contact, F::个人电邮, u"个邮编辑框1", {5, 3}, u"个邮", u"个邮按钮1"},
        {C::Contact, F::个人主页, u"个主编辑框1", {6, 1}, u"个主", u"个主按钮1"},
        {C::Contact, F::单位主页, u"单主编辑框1", {6, 3}, u"单主", u"单主按钮1"},
        {C::Line, F::居住地址, u"居住地址编辑框", {7, 1, 1, 3}, u"居住地址", u"居住地址标签"},
        {C::Line, F::工作地址, u"工作地址编辑框", {8, 1, 1, 3}, u"工作地址", u"工作地址标签"},
        {C::Line, F::通讯地址, u"通讯地址编辑框", {9, 1, 1, 3}, u"通讯地址", u"通讯地址标签"},
        {C::Note, F::一般备注, u"一般备注编辑框", {11, 0, 1, 5}, u"一般备注：", u"一般备注标签"},
        // The portrait with its button, the stars and the two markers, down the right of the page.
        {C::Own, {}, u"头像图片框", {0, 4, 6, 1}},
    };
    return table;
}

} // namespace

GeneralPage::GeneralPage(QWidget *parent)
    : MainPage(Page::General, QStringLiteral("一般信息"), parent), m_form(new PersonForm(controls(), this))
{
    build();
}

void GeneralPage::build()
{
    auto *page = new QVBoxLayout(this);
    m_area = new QWidget;
    m_area->setObjectName(QStringLiteral("一般信息输入区"));

    // The age box: "岁" follows the digits inside the frame, the spinner sits at its right edge.
    m_ageFrame = new QFrame;
    m_ageFrame->setObjectName(QStringLiteral("年龄外形框"));
    m_ageFrame->setFrameShape(QFrame::StyledPanel);
    m_ageFrame->setFixedSize(76, 26);
    m_age = new QLineEdit(m_ageFrame);
    m_age->setObjectName(QStringLiteral("年龄编辑框"));
    m_age->setFrame(false);
    m_age->setMaxLength(3);
    m_age->setGeometry(2, 2, 54, 22);
    m_age->setTextMargins(0, 0, 0, 0);
    m_ageUnit = new QLabel(QStringLiteral("岁"), m_ageFrame);
    m_ageUnit->setObjectName(QStringLiteral("岁字标签"));
    m_ageUnit->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_ageUnit->hide();
    m_ageSpinner = new SpinButtons(QStringLiteral("年龄调节器"), m_ageFrame);
    m_ageSpinner->move(58, 2);

    m_portrait = new QLabel;
    m_portrait->setObjectName(QStringLiteral("头像图片框"));
    m_portrait->setFixedSize(120, 150);
    m_portrait->setFrameShape(QFrame::StyledPanel);
    m_portrait->setAlignment(Qt::AlignCenter);
    m_portraitButton = PageWidgets::button(QStringLiteral("头像按钮"), ExportCaption);
    auto *portraitColumn = new QVBoxLayout;
    portraitColumn->addWidget(m_portrait);
    portraitColumn->addWidget(m_portraitButton);
    m_stars = new StarRow(StarRow::GeneralRow);
    portraitColumn->addWidget(m_stars, 0, Qt::AlignHCenter);
    m_eventMarker = new QToolButton;
    m_eventMarker->setObjectName(QStringLiteral("事务图片框"));
    m_eventMarker->setAutoRaise(true);
    m_eventMarker->setFocusPolicy(Qt::NoFocus);
    m_eventMarker->setIconSize(QSize(22, 17));
    connect(m_eventMarker, &QToolButton::clicked, this, &GeneralPage::eventMarkerClicked);
    showEventMarker(false);
    m_customerMarker = new QToolButton;
    m_customerMarker->setObjectName(QStringLiteral("客户图片框"));
    m_customerMarker->setAutoRaise(true);
    m_customerMarker->setFocusPolicy(Qt::NoFocus);
    m_customerMarker->setIconSize(QSize(22, 17));
    connect(m_customerMarker, &QToolButton::clicked, this, &GeneralPage::customerMarkerClicked);
    showCustomerMarker(false);
    auto *markers = new QHBoxLayout;
    markers->setSpacing(2);
    markers->addStretch(1);
    markers->addWidget(m_eventMarker);
    markers->addWidget(m_customerMarker);
    markers->addStretch(1);
    portraitColumn->addLayout(markers);
    portraitColumn->addStretch(1);

    m_form->provide(u"年龄外形框", m_ageFrame);
    m_form->provide(u"头像图片框", portraitColumn);
    m_form->build(m_area);
    m_name = m_form->control<QLineEdit>(u"姓名编辑框1");
    m_gender = m_form->control<QComboBox>(u"性别组合框1");

    m_modify = PageWidgets::button(QStringLiteral("一般信息修改按钮"), QStringLiteral("开始修改"));
    m_cancel = PageWidgets::button(QStringLiteral("一般信息取消按钮"), QStringLiteral("取 消"));
    page->addWidget(m_area, 1);
    page->addLayout(PageWidgets::buttonRow(m_modify, m_cancel));

    m_cover = new CoverLabel(m_area, QStringLiteral("一般信息掩盖透明标签"));
    m_cover->keepAbove(QList<QWidget *>{m_portraitButton, m_stars, m_eventMarker, m_customerMarker} +
                       m_form->selectors());
}

void GeneralPage::attach(PersonPages &pages)
{
    m_pages = &pages;
    Workspace &window = pages.window();
    m_session = new EditSession(window, pages.sessions(), EditSessions::General, {m_modify, m_cancel, m_cover},
                                pages.values(), saveOrder());
    EditSession::Hooks hooks;
    hooks.started = [this] { m_portraitButton->setText(m_portraitShown.isEmpty() ? ImportCaption : ChangeCaption); };
    hooks.saved = [this](const FieldChanges &written) {
        for (const auto &[field, value] : written) {
            if (field == F::性别)
                m_pages->redrawGender(value.toString());
        }
        showPage();
    };
    hooks.ended = [this](bool saved) {
        m_portraitButton->setText(ExportCaption);
        if (!saved)
            showPage();
    };
    m_session->setHooks(hooks);
    for (const ContactBoxSpec &spec : m_form->contactBoxes())
        pages.contacts().addBox(index(), spec);
    pages.contacts().setSession(index(), m_session);
    connectInputs();
}

void GeneralPage::connectInputs()
{
    m_form->bind(*m_session, &m_pages->personal()->form());
    connect(m_age, &QLineEdit::textChanged, this, &GeneralPage::onAgeTextChanged);
    connect(m_ageSpinner, &SpinButtons::stepped, this, &GeneralPage::stepAge);
    connect(m_portraitButton, &QPushButton::clicked, this, &GeneralPage::onPortraitButton);
}

void GeneralPage::showPage()
{
    if (!m_pages)
        return;
    PersonValues &values = m_pages->values();
    m_pages->applyCareerLabels(values.storedText(F::职业类型));
    showPortrait(values.stored(F::头像).toByteArray());
    m_stars->showRating(values.storedText(F::星级));
    m_pages->showNameAndGender();
    m_pages->showBirthdayBlock(values.storedText(F::出生日));
    m_form->fill(values);
    for (int page : {Page::General, Page::Personal, Page::Career})
        m_pages->contacts().showContacts(page);
}

void GeneralPage::showAge(const BirthdayView &view)
{
    m_age->setText(view.ageText);
    placeAgeUnit(view.ageText);
}

void GeneralPage::placeAgeUnit(const QString &ageText)
{
    if (!BirthdayBlock::showsAgeUnit(ageText)) {
        m_ageUnit->hide();
        return;
    }
    // Right after the digits as the box draws them in its own font (a line edit keeps 2 pixels before its text).
    const int left = m_age->x() + 2 + m_age->fontMetrics().horizontalAdvance(ageText) + 2;
    m_ageUnit->move(left, (m_ageFrame->height() - m_ageUnit->sizeHint().height()) / 2);
    m_ageUnit->show();
    m_ageUnit->raise();
}

void GeneralPage::onAgeTextChanged(const QString &text)
{
    placeAgeUnit(text);
    if (!m_session || !m_session->markDirty())
        return;
    // The birthday follows the age typed: its year moves, month and day stay.
    PersonalPage *personal = m_pages->personal();
    const QDate moved = BirthdayBlock::birthdayForAge(personal->birthdayDate(), text, m_pages->today());
    personal->setBirthdayDate(moved);
    m_session->recordChange(F::出生日, text::dateText(moved));
}

void GeneralPage::stepAge(int step)
{
    if (!m_session || !m_session->isEditing())
        return;
    m_age->setText(BirthdayBlock::steppedAgeText(m_age->text(), step));
    m_age->setCursorPosition(int(m_age->text().size()));
}

void GeneralPage::showPortrait(const QByteArray &bytes)
{
    m_portraitShown = bytes;
    QPixmap picture;
    if (bytes.isEmpty() || !picture.loadFromData(bytes)) {
        m_portrait->clear();
        return;
    }
    m_portrait->setPixmap(picture.scaled(m_portrait->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void GeneralPage::onPortraitButton()
{
    if (m_portraitButton->text() == ExportCaption)
        exportPortrait();
    else if (m_session && m_session->isEditing())
        importPortrait();
}

void GeneralPage::importPortrait()
{
    Workspace &window = m_pages->window();
    DialogFolders folders(window);
    const QString path = window.dialogs().openFile(ImportCaption, folders.folderFor(FileKind::Picture), PictureFilter);
    if (path.isEmpty())
        return;
    folders.remember(FileKind::Picture, path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        window.dialogs().fail(QStringLiteral("无法读取文件“%1”。").arg(QDir::toNativeSeparators(path)));
        return;
    }
    const QByteArray bytes = file.readAll();
    // The file is taken as it is; its format is not checked.
    m_session->recordChange(F::头像, bytes);
    showPortrait(bytes);
    m_portraitButton->setText(ChangeCaption);
}

void GeneralPage::exportPortrait()
{
    if (!m_pages)
        return;
    Workspace &window = m_pages->window();
    if (m_portraitShown.isEmpty()) {
        window.dialogs().inform(QStringLiteral("尚未加入图片，无法导出。"));
        return;
    }
    DialogFolders folders(window);
    const QString name = m_pages->values().stored(F::姓名).toString();
    QString path = window.dialogs().saveFile(QStringLiteral("保存图片"), folders.proposal(FileKind::Picture, name),
                                             PictureFilter, OverwriteCheck::ByCaller);
    if (path.isEmpty())
        return;
    folders.remember(FileKind::Picture, path);
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".bmp");
    if (QFileInfo::exists(path) &&
        !window.dialogs().ask(QStringLiteral("文件“%1”已存在，是否替换它？").arg(QDir::toNativeSeparators(path))))
        return;
    // The stored bytes go out unchanged, whatever the name's extension says.
    QSaveFile file(path);
    const QByteArray bytes = m_pages->values().stored(F::头像).toByteArray();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        window.dialogs().fail(QStringLiteral("无法保存图片文件“%1”。").arg(QDir::toNativeSeparators(path)));
}

void GeneralPage::showEventMarker(bool due)
{
    m_eventMarkerDue = due;
    m_eventMarker->setIcon(
        QIcon(due ? QStringLiteral(":/images/events/due.svg") : QStringLiteral(":/images/events/none.svg")));
    m_eventMarker->setToolTip(due ? QStringLiteral("此人今天有需要提醒的事务，点击查看事务处理")
                                  : QStringLiteral("此人今天没有需要提醒的事务，点击查看事务处理"));
}

void GeneralPage::showCustomerMarker(bool customer)
{
    m_customerMarkerShown = customer;
    m_customerMarker->setIcon(QIcon(customer ? QStringLiteral(":/images/customer/customer.svg")
                                             : QStringLiteral(":/images/customer/none.svg")));
    m_customerMarker->setToolTip(customer ? QStringLiteral("此人是客户，点击查看客户评估")
                                          : QStringLiteral("此人尚未设置客户类别，点击查看客户评估"));
}

void GeneralPage::blank()
{
    showPortrait({});
    m_stars->showRating(0);
    showEventMarker(false);
    showCustomerMarker(false);
    m_name->clear();
    m_age->clear();
    m_ageUnit->hide();
    m_form->clear();
    if (m_pages)
        m_pages->contacts().clearBoxes(index());
}

} // namespace yw
