#pragma once

#include "app/AppEnvironment.h"
#include "backup/BackupFlow.h"
#include "tree/RelationTreeWidget.h"
#include "workspace/AppState.h"
#include "workspace/Workspace.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace yw
{

class AppSettings;
class CareerPage;
class CustomerPage;
class EvaluationPage;
class EventsPage;
class ExportPage;
class GeneralPage;
class PersonalPage;
class PrintPage;
class RelatedFilesPage;
class CommandBars;
class CurrentPerson;
class DatabaseFlows;
class DuplicatesWindow;
class Dialogs;
class EditSessions;
class HelpWindow;
struct LastMerge;
class MainPage;
class NewPasswordWindow;
class PersonPages;
class PersonStore;
class RelatedFiles;
class Reminders;
class SearchPage;
class SettingsPage;
class ToolsPage;
class StartChooser;
class TabSwitchGuard;
class TrayIcon;
class TreeEditor;
class TreeFilterBox;
class DirectoryWarmer;
class LiveDirectory;
class TreeModel;

// The main window "我的缘网簿 V<version>": the relationship trees on the left, the main tab with its twelve pages on
// the right, the two toolbars above and the status bar below. It owns the application state, the settings file and the
// open database for its whole life, and is the workspace of its pages and trees.
class MainWindow : public QMainWindow, public Workspace
{
    Q_OBJECT
public:
    explicit MainWindow(const AppEnvironment &environment, QWidget *parent = nullptr);
    ~MainWindow() override;

    const AppEnvironment &environment() const { return m_env; }
    QWidget *widget() override { return this; }
    Dialogs &dialogs() const override { return *m_env.dialogs; }
    Shell &shell() const override { return *m_env.shell; }
    Clock &clock() const override { return *m_env.clock; }
    AppState &state() override { return m_state; }
    const AppState &state() const override { return m_state; }
    AppSettings &settings() override { return *m_settings; }
    PersonStore &store() override { return *m_store; }
    CurrentPerson &currentPerson() override { return *m_currentPerson; }
    // The related files of the open database and the files whose references were removed.
    RelatedFiles &relatedFiles() const { return *m_relatedFiles; }
    // Deletes the related files no record refers to any more; part of every close of a database.
    void purgeRelatedFiles();

    RelationTreeWidget *mainTree() const override { return m_mainTree; }
    TreeFilterBox *treeFilter() const { return m_treeFilter; }
    DirectoryWarmer *directoryWarmer() const { return m_warmer; }
    RelationTreeWidget *secondaryTree() const { return m_secondaryTree; }
    TreeModel *treeModel() const { return m_treeModel; }
    TreeEditor *treeEditor() const { return m_treeEditor; }
    // The edit sessions of the pages that edit record fields, and the three information pages as one unit.
    EditSessions *editSessions() const { return m_editSessions; }
    PersonPages *personPages() const { return m_personPages; }
    QTabWidget *tabs() const { return m_tabs; }
    MainPage *page(int index) const override { return m_pages.at(index); }
    int currentPageIndex() const override;
    void selectPage(int index) override;
    bool goToPath(const QList<int> &numbers) override;
    bool settlePendingEdit() override;
    SettingsPage *settingsPage() const { return m_settingsPage; }
    SearchPage *searchPage() const;
    // The reminders of the open database: status cell 1, the window "事务提醒" and the due scan.
    Reminders *reminders() const { return m_reminders; }
    CommandBars *commandBars() const { return m_commands; }
    TrayIcon *trayIcon() const { return m_tray; }
    StartChooser *startChooser() const;
    NewPasswordWindow *newPasswordWindow() const;

    // Makes the page visible, even when a setting hides it, and selects it.
    void showPage(int index) override;
    // Hides every optional page its setting hides, and the export page, except the page given.
    void applyPageVisibility(int exceptIndex);
    // Moves the keyboard focus to the hidden box "焦点框", so that no visible control keeps it.
    void setFocusSink() override;
    // Shows "主树型框" instead of "次树型框" and puts the current person's path back into status cell 0.
    void showMainTree();
    // "次树型框", a fresh copy of the main tree, takes its place (the mail page's recipient picker).
    void showSecondaryTree();

    void setStatusText(int cell, const QString &text) override;
    QString statusText(int cell) const override;

    // Empty text: each control's own background; otherwise a colour value (red in the lowest byte) in decimal.
    // The choice is stored in "JMYS".
    void chooseInterfaceColour(const QString &colourText);

    // The start chooser: hidden while a file dialog of create or open is up, shown again when that ends without a
    // database, destroyed when a database is open.
    void hideStartChooser();
    void reshowStartChooser();
    void destroyStartChooser();

    void openNewPasswordWindow();
    void closeNewPasswordWindow();

    bool isWideTree() const { return m_wideTree; }
    bool isHiddenToTray() const { return m_hiddenToTray; }
    bool hasEnded() const { return m_ended; }

    // Commands of the menus, toolbars and tray.
    void createDatabase();
    void openDatabase();
    // Opens the named file through the open flow (the pending-edit question, the password, the messages), as the
    // command line and later starts of the program ask. Before the first idle pass the file is only noted: it is
    // opened then, in place of the start chooser. True when the file is open now.
    bool openDatabaseFile(const QString &path);
    void changeDatabasePassword();
    // "备份数据库…" and "从备份恢复…" of the menu "文件&F".
    void backUpDatabase();
    void restoreFromBackup();
    // After a database would not open: when a backup of it is found, the reason with the offer "从备份恢复…" (true,
    // whatever the answer); false, with nothing shown, when there is none.
    bool offerRestoreOf(const QString &databasePath, const QString &why);
    // The automatic backup, part of every normal close of a database while it is still open.
    void backUpOnClose();
    void hideToTray();
    void showFromTray();
    void showTodaysReminders();
    // The window "查找重复人员" over the whole database (branch 0) or the persons under one group; it replaces one
    // already open. The last merge outlives the window while its database stays open.
    void findDuplicates(int branch = 0);
    DuplicatesWindow *duplicatesWindow() const;
    // The help window: where it was last left, or (F1) at the section of the page being shown.
    void openHelp();
    void openPageHelp();
    void showAbout();
    void toggleWideTree();
    void quitFromMenu();
    void quitFromToolbar();
    void quitFromTray();

Q_SIGNALS:
    // The program is to end; main() leaves the event loop on it.
    void programEnded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    BackupFlow::RestoreSteps restoreSteps();
    QWidget *buildCentralArea();
    void buildStatusBar();
    void applyColourValue(qint64 colour);
    void updateMinimumSize();
    void applyTreeWidth();
    void setContentShown(bool shown);

    void runFirstIdlePass();
    void openStartChooser();
    void centreOnWindow(QWidget *window) const;
    void onPageSelected(int index, bool byUser);
    void layOutPage(int index);
    void layOutNextPage();

    void endProgram();
    void finishProgram();
    void showHelp(const QString &section);

    AppEnvironment m_env;
    AppState m_state;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<PersonStore> m_store;
    CurrentPerson *m_currentPerson = nullptr;
    std::unique_ptr<DatabaseFlows> m_database;
    std::unique_ptr<RelatedFiles> m_relatedFiles;
    std::unique_ptr<BackupFlow> m_backups;

    CommandBars *m_commands = nullptr;
    TrayIcon *m_tray = nullptr;
    QWidget *m_treeArea = nullptr;
    RelationTreeWidget *m_mainTree = nullptr;
    RelationTreeWidget *m_secondaryTree = nullptr;
    TreeFilterBox *m_treeFilter = nullptr;
    // The tree fields and names of every record in memory, shared by the search and the filter box.
    std::unique_ptr<LiveDirectory> m_directory;
    DirectoryWarmer *m_warmer = nullptr;
    ToolsPage *m_toolsPage = nullptr;
    TreeModel *m_treeModel = nullptr;
    TreeEditor *m_treeEditor = nullptr;
    EditSessions *m_editSessions = nullptr;
    PersonPages *m_personPages = nullptr;
    QPushButton *m_collapseButton = nullptr;
    QTabWidget *m_tabs = nullptr;
    TabSwitchGuard *m_pageGuard = nullptr;
    std::array<MainPage *, Page::Count> m_pages{};
    // The pages by their own type, as they were made, for wiring them together.
    GeneralPage *m_generalPage = nullptr;
    PersonalPage *m_personalPage = nullptr;
    CareerPage *m_careerPage = nullptr;
    RelatedFilesPage *m_relatedFilesPage = nullptr;
    EvaluationPage *m_evaluationPage = nullptr;
    CustomerPage *m_customerPage = nullptr;
    EventsPage *m_eventsPage = nullptr;
    SearchPage *m_searchPage = nullptr;
    PrintPage *m_printPage = nullptr;
    ExportPage *m_exportPage = nullptr;
    SettingsPage *m_settingsPage = nullptr;
    Reminders *m_reminders = nullptr;
    std::array<QLabel *, 2> m_statusCells{};
    QLineEdit *m_focusSink = nullptr;

    QPointer<StartChooser> m_chooser;
    QPointer<NewPasswordWindow> m_passwordWindow;
    QPointer<DuplicatesWindow> m_duplicatesWindow;
    std::unique_ptr<LastMerge> m_lastMerge;
    HelpWindow *m_helpWindow = nullptr;

    QTimer m_layoutTimer;
    Qt::WindowStates m_stateBeforeHiding;
    bool m_wideTree = false;
    bool m_hiddenToTray = false;
    bool m_trayAsked = false;
    bool m_ended = false;
    QString m_startFile; // the file to open at the first idle pass
};

} // namespace yw
