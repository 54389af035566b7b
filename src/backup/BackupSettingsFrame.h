#pragma once

#include <QGroupBox>

class QCheckBox;
class QSpinBox;

namespace yw
{

class AppSettings;

// The settings page's frame "备份设置外形框": "关闭时自动备份" and "保留份数". Each change is written to the
// settings file at once.
class BackupSettingsFrame : public QGroupBox
{
    Q_OBJECT
public:
    explicit BackupSettingsFrame(AppSettings &settings, QWidget *parent = nullptr);

    // Sets the controls from the settings file.
    void load();

private:
    AppSettings &m_settings;
    QCheckBox *m_automatic = nullptr;
    QSpinBox *m_keep = nullptr;
};

} // namespace yw
