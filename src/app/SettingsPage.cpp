#include "app/SettingsPage.h"

#include "app/CommonGroups.h"
#include "backup/BackupSettingsFrame.h"
#include "events/BirthdayRule.h"
#include "pages/PageWidgets.h"
#include "platform/Dialogs.h"
#include "workspace/AppSettings.h"
#include "workspace/AppState.h"

#include <QCheckBox>
#include <QColor>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace yw
{

namespace
{

QGroupBox *frame(const QString &name, const QString &title)
{
    auto *box = new QGroupBox(title);
    box->setObjectName(name);
    return box;
}

QLineEdit *passwordEdit(const QString &name)
{
    auto *edit = named(new QLineEdit, name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaximumWidth(200);
    return edit;
}

QLabel *hint(const QString &text)
{
    auto *label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color: #6b7280;"));
    return label;
}

// The colour strip: the hues from red through the spectrum back to red, fading to white at the top and to black
// at the bottom, so that light and dark shades can be picked as well.
QImage makeColourStrip()
{
    QImage strip(360, 24, QImage::Format_RGB32);
    for (int x = 0; x < strip.width(); ++x) {
        for (int y = 0; y < strip.height(); ++y) {
            const double t = double(y) / (strip.height() - 1); // 0 top, 1 bottom
            const int saturation = t < 0.5 ? int(80 + 175 * t * 2) : 255;
            const int value = t < 0.5 ? 255 : int(255 - 150 * (t - 0.5) * 2);
            strip.setPixel(x, y, QColor::fromHsv(x % 360, saturation, value).rgb());
        }
    }
    return strip;
}

} // namespace

SettingsPage::SettingsPage(AppSettings &settings, Dialogs &dialogs, QWidget *parent)
    : MainPage(Page::Settings, QStringLiteral("设置"), parent), m_settings(settings), m_dialogs(dialogs)
{
    // The frames keep a readable width on wide screens.
    auto *content = new QWidget;
    content->setMaximumWidth(1000);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(content);
    outer->addStretch();
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    grid->addWidget(buildPageFrame(), 0, 0);
    grid->addWidget(buildLoginFrame(), 0, 1);
    grid->addWidget(buildColourFrame(), 1, 0);
    grid->addWidget(buildPasswordFrame(), 1, 1, 2, 1);
    grid->addWidget(buildGroupsFrame(), 2, 0);
    grid->addWidget(buildPathFrame(), 3, 0, 1, 2);
    grid->addWidget(new BackupSettingsFrame(settings), 4, 0, 1, 2);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
}

QWidget *SettingsPage::buildPageFrame()
{
    auto *box = frame(QStringLiteral("选择夹设置外形框"), QStringLiteral("设置选择夹显示/隐藏："));
    auto *layout = new QGridLayout(box);
    const struct {
        const char *name;
        const char *caption;
        const QString &key;
        int page;
    } boxes[] = {
        {"隐藏人际评估选择框", "隐藏人际评估子夹", SettingKey::HideEvaluation, Page::Evaluation},
        {"隐藏客户评估选择框", "隐藏客户评估子夹", SettingKey::HideCustomer, Page::Customer},
        {"隐藏事务处理选择框", "隐藏事务处理子夹", SettingKey::HideEvents, Page::Events},
        {"隐藏搜索选择框", "隐藏搜索子夹", SettingKey::HideSearch, Page::Search},
        {"隐藏设置选择框", "隐藏设置子夹", SettingKey::HideSettings, Page::Settings},
        {"隐藏打印选择框", "隐藏打印子夹", SettingKey::HidePrint, Page::Print},
        {"隐藏工具选择框", "隐藏工具子夹", SettingKey::HideTools, Page::Tools},
    };
    int row = 0;
    for (const auto &spec : boxes) {
        auto *check = named(new QCheckBox(QString::fromUtf8(spec.caption)), QString::fromUtf8(spec.name));
        layout->addWidget(check, row / 2, row % 2);
        ++row;
        m_hideBoxes.push_back({check, spec.key, spec.page});
        connect(check, &QCheckBox::clicked, this, [this, key = spec.key, page = spec.page](bool checked) {
            m_settings.writeLogical(key, checked);
            Q_EMIT pageHidingChanged(page, checked);
        });
    }
    return box;
}

QWidget *SettingsPage::buildColourFrame()
{
    auto *box = frame(QStringLiteral("皮肤颜色外形框"), QStringLiteral("设置程序界面色："));
    auto *layout = new QGridLayout(box);
    m_defaultColour = named(new QRadioButton(QStringLiteral("默认颜色")), QStringLiteral("默认色单选框"));
    m_customColour = named(new QRadioButton(QStringLiteral("点击彩条某点取色")), QStringLiteral("自定色单选框"));
    m_swatch = named(new QFrame, QStringLiteral("默认色外形框"));
    m_swatch->setFrameShape(QFrame::Box);
    m_swatch->setFixedSize(48, 20);
    m_swatch->setAutoFillBackground(true);
    m_swatch->setCursor(Qt::PointingHandCursor);
    m_swatch->setToolTip(QStringLiteral("点击恢复默认颜色"));
    m_swatch->installEventFilter(this);
    m_stripLabel = named(new QLabel, QStringLiteral("彩条标签"));
    m_stripLabel->setCursor(Qt::CrossCursor);
    m_stripLabel->setFixedSize(360, 24);
    m_stripLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_stripLabel->installEventFilter(this);
    layout->addWidget(m_defaultColour, 0, 0);
    layout->addWidget(m_swatch, 0, 1, Qt::AlignLeft);
    layout->addWidget(m_customColour, 1, 0, 1, 2);
    layout->addWidget(m_stripLabel, 2, 0, 1, 2, Qt::AlignLeft);
    layout->setColumnStretch(1, 1);
    connect(m_defaultColour, &QRadioButton::clicked, this, [this] { Q_EMIT interfaceColourChosen({}); });
    return box;
}

QWidget *SettingsPage::buildGroupsFrame()
{
    auto *box = frame(QStringLiteral("默认分组外形框"), QStringLiteral("设置人际树通用分组："));
    auto *layout = new QGridLayout(box);
    m_defaultGroups = named(new QCheckBox(QStringLiteral("亲人、朋友、同事")), QStringLiteral("默认分组选择框"));
    m_customGroups =
        named(new QCheckBox(QStringLiteral("自定义分组（用顿号分隔）")), QStringLiteral("自定义分组选择框"));
    m_customGroupsEdit = named(new QLineEdit, QStringLiteral("自定义分组编辑框"));
    auto *confirm = named(new QPushButton(QStringLiteral("确定")), QStringLiteral("确定自定义分组按钮"));
    layout->addWidget(m_defaultGroups, 0, 0, 1, 2);
    layout->addWidget(m_customGroups, 1, 0, 1, 2);
    layout->addWidget(m_customGroupsEdit, 2, 0);
    layout->addWidget(confirm, 2, 1);
    connect(m_defaultGroups, &QCheckBox::clicked, this, [this](bool checked) {
        if (!checked)
            return;
        m_customGroups->setChecked(false);
        m_settings.writeSetting(SettingKey::CommonGroups, {});
        Q_EMIT commonGroupsChanged(CommonGroups::fromText({}));
    });
    // The custom box only shows which list is in use; the button checks it.
    connect(m_customGroups, &QCheckBox::clicked, this, [this](bool checked) { m_customGroups->setChecked(!checked); });
    connect(confirm, &QPushButton::clicked, this, &SettingsPage::confirmCustomGroups);
    connect(m_customGroupsEdit, &QLineEdit::returnPressed, this, &SettingsPage::confirmCustomGroups);
    return box;
}

QWidget *SettingsPage::buildLoginFrame()
{
    auto *box = frame(QStringLiteral("登陆设置外形框"), QStringLiteral("登录设置："));
    auto *layout = new QVBoxLayout(box);
    m_showChooser =
        named(new QCheckBox(QStringLiteral("启动后弹出“请选择一项操作”窗口")), QStringLiteral("弹出登录窗选择框"));
    m_showReminders = named(new QCheckBox(QStringLiteral("显示当日提醒")), QStringLiteral("显示提醒选择框"));
    m_remindOnce = named(new QCheckBox(QStringLiteral("一天只提醒一次")), QStringLiteral("登录只提醒一次选择框"));
    layout->addWidget(m_showChooser);
    layout->addWidget(m_showReminders);
    layout->addWidget(m_remindOnce);
    connect(m_showChooser, &QCheckBox::clicked, this,
            [this](bool checked) { m_settings.writeLogical(SettingKey::ShowStartChooser, checked); });
    connect(m_showReminders, &QCheckBox::clicked, this, [this](bool checked) {
        m_settings.writeLogical(SettingKey::AutoReminder, checked);
        if (!checked) {
            m_settings.writeLogical(SettingKey::ReminderOncePerDay, false);
            m_remindOnce->setChecked(false);
        }
        Q_EMIT autoReminderChosen(checked);
    });
    connect(m_remindOnce, &QCheckBox::clicked, this, [this](bool checked) {
        m_settings.writeLogical(SettingKey::ReminderOncePerDay, checked);
        Q_EMIT oncePerDayChosen(checked);
    });

    // Birthday reminders: whether they join the reminders, and how many days ahead.
    auto *birthdays = new QHBoxLayout;
    m_remindBirthdays = named(new QCheckBox(QStringLiteral("提醒生日")), QStringLiteral("提醒生日选择框"));
    m_birthdayAdvance = named(new QSpinBox, QStringLiteral("生日提前天数数字框"));
    m_birthdayAdvance->setRange(0, birthday::MaxAdvance);
    m_birthdayAdvance->setSuffix(QStringLiteral(" 天"));
    // Typed digits count when the box is left or Enter is pressed, so "15" does not rescan for "1" first.
    m_birthdayAdvance->setKeyboardTracking(false);
    auto *advanceLabel = new QLabel(QStringLiteral("提前天数"));
    advanceLabel->setBuddy(m_birthdayAdvance);
    birthdays->addWidget(m_remindBirthdays);
    birthdays->addSpacing(12);
    birthdays->addWidget(advanceLabel);
    birthdays->addWidget(m_birthdayAdvance);
    birthdays->addStretch(1);
    layout->addLayout(birthdays);
    connect(m_remindBirthdays, &QCheckBox::clicked, this, [this](bool checked) {
        m_settings.writeLogical(SettingKey::BirthdayReminder, checked);
        Q_EMIT birthdayChoiceChanged();
    });
    connect(m_birthdayAdvance, &QSpinBox::valueChanged, this, [this](int days) {
        m_settings.writeSetting(SettingKey::BirthdayAdvance, QString::number(days));
        Q_EMIT birthdayChoiceChanged();
    });
    return box;
}

QWidget *SettingsPage::buildPasswordFrame()
{
    auto *box = frame(QStringLiteral("数据库设密外形框"), QStringLiteral("设置当前数据库密码："));
    auto *layout = new QGridLayout(box);
    m_oldPassword = passwordEdit(QStringLiteral("原密码编辑框"));
    m_newPassword = passwordEdit(QStringLiteral("新密码编辑框"));
    m_repeatPassword = passwordEdit(QStringLiteral("重密码编辑框"));
    layout->addWidget(new QLabel(QStringLiteral("输入数据库原密码：")), 0, 0);
    layout->addWidget(m_oldPassword, 0, 1);
    layout->addWidget(hint(QStringLiteral("（尚未设密码则不填）")), 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("输入数据库新密码：")), 2, 0);
    layout->addWidget(m_newPassword, 2, 1);
    layout->addWidget(hint(QStringLiteral("（不再设密码则不填）")), 3, 1);
    layout->addWidget(new QLabel(QStringLiteral("再输入一遍新密码：")), 4, 0);
    layout->addWidget(m_repeatPassword, 4, 1);
    auto *confirm = named(new QPushButton(QStringLiteral("确定")), QStringLiteral("确定数据库密码按钮"));
    layout->addWidget(confirm, 5, 1, Qt::AlignLeft);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(6, 1);
    connect(confirm, &QPushButton::clicked, this, &SettingsPage::passwordChangeRequested);
    return box;
}

QWidget *SettingsPage::buildPathFrame()
{
    auto *box = frame(QStringLiteral("数据库初始目录外形框"), QString());
    auto *layout = new QFormLayout(box);
    m_pathLabel = named(new QLabel, QStringLiteral("数据库路径文本标签"));
    m_folderLabel = named(new QLabel, QStringLiteral("资料目录文本标签"));
    for (QLabel *label : {m_pathLabel, m_folderLabel}) {
        label->setTextFormat(Qt::PlainText); // a path, shown as it is spelt
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setWordWrap(true);
    }
    layout->addRow(QStringLiteral("当前数据库全路径："), m_pathLabel);
    layout->addRow(QStringLiteral("相关资料所在目录："), m_folderLabel);
    return box;
}

void SettingsPage::loadHideBoxes()
{
    for (const HideBox &hide : m_hideBoxes)
        hide.box->setChecked(m_settings.readLogical(hide.key));
}

void SettingsPage::loadReminderBoxes()
{
    m_showReminders->setChecked(m_settings.readLogical(SettingKey::AutoReminder));
    m_remindOnce->setChecked(m_settings.readLogical(SettingKey::ReminderOncePerDay));
    m_remindBirthdays->setChecked(m_settings.readLogical(SettingKey::BirthdayReminder));
    const QSignalBlocker blocker(m_birthdayAdvance);
    m_birthdayAdvance->setValue(birthday::advanceFromText(m_settings.readSetting(SettingKey::BirthdayAdvance)));
}

QStringList SettingsPage::loadCommonGroups()
{
    const QString text = m_settings.readSetting(SettingKey::CommonGroups);
    if (!text.isEmpty()) {
        m_customGroupsEdit->setText(text);
        m_customGroups->setChecked(true);
    } else {
        m_defaultGroups->setChecked(true);
    }
    return CommonGroups::fromText(text);
}

void SettingsPage::loadColourStrip()
{
    m_strip = makeColourStrip();
    m_stripLabel->setPixmap(QPixmap::fromImage(m_strip));
    const bool isDefault = m_settings.readSetting(SettingKey::InterfaceColour).isEmpty();
    m_defaultColour->setChecked(isDefault);
    m_customColour->setChecked(!isDefault);
}

void SettingsPage::setStartChooserChecked(bool checked)
{
    m_showChooser->setChecked(checked);
}

void SettingsPage::showDatabasePath(const QString &path)
{
    m_pathLabel->setText(path);
}

void SettingsPage::showRelatedFilesFolder(const QString &folder)
{
    m_folderLabel->setText(folder);
}

QString SettingsPage::oldPassword() const
{
    return m_oldPassword->text();
}

QString SettingsPage::newPassword() const
{
    return m_newPassword->text();
}

QString SettingsPage::repeatedPassword() const
{
    return m_repeatPassword->text();
}

void SettingsPage::clearOldPassword()
{
    m_oldPassword->clear();
}

void SettingsPage::clearNewPasswords()
{
    m_newPassword->clear();
    m_repeatPassword->clear();
}

void SettingsPage::focusOldPassword()
{
    m_oldPassword->setFocus();
}

void SettingsPage::focusNewPassword()
{
    m_newPassword->setFocus();
}

bool SettingsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (watched == m_stripLabel) {
                pickStripColour(mouse->position().toPoint());
                return true;
            }
            if (watched == m_swatch) {
                chooseDefaultColour();
                return true;
            }
        }
    }
    return MainPage::eventFilter(watched, event);
}

void SettingsPage::pickStripColour(const QPoint &pos)
{
    if (m_strip.isNull() || !m_strip.valid(pos))
        return;
    m_customColour->setChecked(true);
    m_defaultColour->setChecked(false);
    const QColor colour = m_strip.pixelColor(pos);
    const qint64 value = colour.red() + colour.green() * 256 + qint64(colour.blue()) * 65536;
    Q_EMIT interfaceColourChosen(QString::number(value));
}

void SettingsPage::chooseDefaultColour()
{
    m_defaultColour->setChecked(true);
    m_customColour->setChecked(false);
    Q_EMIT interfaceColourChosen({});
}

void SettingsPage::confirmCustomGroups()
{
    m_defaultGroups->setChecked(false);
    m_customGroups->setChecked(true);
    const std::optional<QString> groups = CommonGroups::normalise(m_customGroupsEdit->text());
    if (!groups) {
        m_dialogs.inform(QStringLiteral("填写自定义分组格式有误。"));
        m_customGroupsEdit->clear();
        return;
    }
    m_customGroupsEdit->setText(*groups);
    m_settings.writeSetting(SettingKey::CommonGroups, *groups);
    Q_EMIT commonGroupsChanged(CommonGroups::fromText(*groups));
}

} // namespace yw
