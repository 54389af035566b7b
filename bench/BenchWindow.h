#pragma once

// The real main window for benchmarks: a temporary program folder, seams that answer without dialogs, and the
// reference database's day as today.
#include "ReferenceDatabase.h"

#include "app/AppEnvironment.h"
#include "app/MainWindow.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "workspace/AppSettings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

namespace yw::bench
{

// Answers the open dialog with a preset file and every question with No.
class BenchDialogs : public Dialogs
{
public:
    QString file;
    QString openFile(const QString &, const QString &, const QString &) override { return file; }
    QStringList openFiles(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &, OverwriteCheck) override { return {}; }
    MessageAnswer message(const QString &, const QString &, MessageIcon, MessageButtons) override
    {
        return MessageAnswer::No;
    }
    std::optional<QString> password(const QString &, const QString &) override { return std::nullopt; }
    std::optional<quint32> colour(quint32) override { return std::nullopt; }
    std::optional<int> choose(const QString &, const QString &, const QList<ChoiceEntry> &) override
    {
        return std::nullopt;
    }
};

class BenchShell : public Shell
{
public:
    OpenOutcome openWithDefaultProgram(const QString &) override { return OpenOutcome::Opened; }
    QList<ProgramChoice> programsFor(const QString &) const override { return {}; }
    bool openWith(const QString &, const QString &) override { return true; }
    bool runProgram(const QString &, const QString &) override { return true; }
    QString documentsFolder() const override { return QDir::tempPath(); }
    QString programsFolder() const override { return QDir::tempPath(); }
    bool hasSystemTray() const override { return false; }
    QSize screenSize() const override { return {1920, 1080}; }
};

class BenchClock : public Clock
{
public:
    QDate today() const override { return referenceToday(); }
    QDateTime now() const override { return QDateTime(today(), QTime(9, 0)); }
};

// The window without the start chooser, shown and past its first idle pass; further settings before it starts.
struct BenchWindow {
    QTemporaryDir run;
    BenchDialogs dialogs;
    BenchShell shell;
    BenchClock clock;
    std::unique_ptr<MainWindow> window;

    explicit BenchWindow(const std::vector<std::pair<QString, QString>> &settings = {})
    {
        AppSettings file(AppSettings::settingsFolderFor(run.path()), {});
        file.writeSetting(SettingKey::ShowStartChooser, QStringLiteral("假"));
        for (const auto &[key, value] : settings)
            file.writeSetting(key, value);
        window = std::make_unique<MainWindow>(AppEnvironment{run.path(), &dialogs, &shell, &clock});
        window->show();
        for (int i = 0; i < 20 && !window->state().firstIdleDone; ++i)
            QCoreApplication::processEvents();
    }
    bool open(const QString &path)
    {
        dialogs.file = path;
        window->openDatabase();
        return window->state().databaseOpen;
    }
};

// The main of a benchmark that needs widgets: offscreen unless a platform is chosen, then every registered
// benchmark.
inline int runWidgetBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace yw::bench
