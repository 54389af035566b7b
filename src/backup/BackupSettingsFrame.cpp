#include "backup/BackupSettingsFrame.h"

#include "backup/BackupSettings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace yw
{

BackupSettingsFrame::BackupSettingsFrame(AppSettings &settings, QWidget *parent)
    : QGroupBox(QStringLiteral("数据库备份："), parent), m_settings(settings)
{
    setObjectName(QStringLiteral("备份设置外形框"));
    m_automatic = new QCheckBox(QStringLiteral("关闭时自动备份"));
    m_automatic->setObjectName(QStringLiteral("关闭时自动备份选择框"));
    m_automatic->setToolTip(QStringLiteral("每次关闭数据库时，把它和相关资料备份到数据库旁的“备份”文件夹"));
    m_keep = new QSpinBox;
    m_keep->setObjectName(QStringLiteral("保留份数数值框"));
    m_keep->setRange(1, backup::MaxKeep);
    auto *keepLabel = new QLabel(QStringLiteral("保留份数："));
    keepLabel->setBuddy(m_keep);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_automatic);
    layout->addSpacing(16);
    layout->addWidget(keepLabel);
    layout->addWidget(m_keep);
    layout->addStretch();
    load();
    connect(m_automatic, &QCheckBox::clicked, this, [this](bool on) { backup::writeAutomatic(m_settings, on); });
    connect(m_keep, &QSpinBox::valueChanged, this, [this](int keep) { backup::writeKeep(m_settings, keep); });
}

void BackupSettingsFrame::load()
{
    const backup::Preferences prefs = backup::readPreferences(m_settings);
    const QSignalBlocker blockKeep(m_keep);
    m_automatic->setChecked(prefs.automatic);
    m_keep->setValue(prefs.keep);
}

} // namespace yw
