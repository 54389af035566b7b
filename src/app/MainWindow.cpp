#include "app/MainWindow.h"

#include "app/AboutWindow.h"
#include "app/CommandBars.h"
#include "app/CommandLine.h"
#include "app/DatabaseFlows.h"
#include "app/HelpFile.h"
#include "app/HelpWindow.h"
#include "app/NewPasswordWindow.h"
#include "app/SettingsPage.h"
#include "app/StartChooser.h"
#include "app/TrayIcon.h"
#include "backup/BackupFlow.h"
#include "backup/BackupSettings.h"
#include "contacts/ContactsExchange.h"
#include "customer/CustomerPage.h"
#include "duplicates/DuplicatesWindow.h"
#include "evaluation/EvaluationPage.h"
#include "events/EventsPage.h"
#include "events/Reminders.h"
#include "excel/ExportPage.h"
#include "files/RelatedFiles.h"
#include "files/RelatedFilesPage.h"
#include "mail/MailPanel.h"
#include "pages/CareerPage.h"
#include "pages/EditSessions.h"
#include "pages/GeneralPage.h"
#include "pages/PersonPages.h"
#include "pages/PersonalPage.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "print/PrintPage.h"
#include "search/SearchPage.h"
#include "store/PersonStore.h"
#include "tools/ToolsPage.h"
#include "tree/DirectoryWarmer.h"
#include "tree/LiveDirectory.h"
#include "tree/RelationTreeWidget.h"
#include "tree/TreeEditor.h"
#include "tree/TreeFilterBox.h"
#include "tree/TreeModel.h"
#include "workspace/AppSettings.h"
#include "workspace/CurrentPerson.h"
#include "workspace/TabSwitchGuard.h"
#include "workspace/WaitCursor.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>

#include <QVBoxLayout>

#include <utility>

static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace yw
{

namespace
{

constexpr QSize MinimumOuterSize(1020, 735);
constexpr int TreeWidth = 236;

// Page settings that hide an optional page, by page index.
const QString *hideSettingOf(int page)
{
    switch (page) {
    case Page::Evaluation:
        return &SettingKey::HideEvaluation;
    case Page::Customer:
        return &SettingKey::HideCustomer;
    case Page::Events:
        return &SettingKey::HideEvents;
    case Page::Search:
        return &SettingKey::HideSearch;
    case Page::Settings:
        return &SettingKey::HideSettings;
    case Page::Print:
        return &SettingKey::HidePrint;
    case Page::Tools:
        return &SettingKey::HideTools;
    default:
        return nullptr;
    }
}

RelationTreeWidget *makeTree(RelationTreeWidget::TreeId id)
{
    auto *tree = new RelationTreeWidget(id);
    tree->setIconSize(QSize(16, 16));
    return tree;
}

} // namespace

MainWindow::MainWindow(const AppEnvironment &environment, QWidget *parent)
    : QMainWindow(parent), m_env(environment), m_store(std::make_unique<PersonStore>()),
      m_directory(std::make_unique<LiveDirectory>())
{
    initResources();
    setObjectName(QStringLiteral("主窗口"));
    setWindowTitle(QStringLiteral("我的缘网簿 V") + CommandLine::version());
    setWindowIcon(QIcon(QStringLiteral(":/images/app.svg")));

    m_currentPerson = new CurrentPerson(this);
    m_state.runFolder = m_env.runFolder;
    m_state.runDriveRoot = AppSettings::driveRootFor(m_env.runFolder);
    m_state.settingsFolder = AppSettings::settingsFolderFor(m_env.runFolder);
    m_settings = std::make_unique<AppSettings>(m_state.settingsFolder, m_state.runDriveRoot);
    // A settings file begun now (the program's first start here) backs up each database as it closes.
    if (!QFileInfo::exists(m_settings->filePath()))
        backup::writeNewSettingsDefaults(*m_settings);
    m_database = std::make_unique<DatabaseFlows>(*this);
    m_relatedFiles = std::make_unique<RelatedFiles>(m_state);
    m_backups = std::make_unique<BackupFlow>(*this, CommandLine::version());

    m_commands = new CommandBars(*this);
    addToolBar(Qt::TopToolBarArea, m_commands->menuBar());
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, m_commands->toolBar());
    setCentralWidget(buildCentralArea());
    m_editSessions = new EditSessions(*this, this);
    m_personPages = new PersonPages(*this, *m_editSessions, *m_treeModel, *m_treeEditor, m_generalPage, m_personalPage,
                                    m_careerPage, this);
    m_evaluationPage->attach(*this, *m_editSessions);
    m_relatedFilesPage->attach(*this, *m_relatedFiles);
    m_printPage->attach(*this);
    m_customerPage->attach(*this, *m_editSessions, *m_personPages, *m_relatedFiles);
    auto *events = m_eventsPage;
    events->attach(*this, *m_personPages);
    m_exportPage->attach(*this, *m_treeModel, *m_treeEditor);
    new ContactsExchange(*this, *m_treeModel, *m_treeEditor, *m_exportPage, this);
    connect(m_treeEditor, &TreeEditor::findDuplicatesRequested, this, &MainWindow::findDuplicates);
    m_searchPage->attach(*this, *m_directory);
    m_reminders = new Reminders(*this, this);
    connect(events, &EventsPage::currentListChanged, m_reminders, &Reminders::refresh);
    // A birthday (or a name the reminder rows show) saved on a page counts at once, not at the next scan.
    connect(m_editSessions, &EditSessions::recordSaved, m_reminders,
            [this](int itemNumber, const FieldChanges &) { m_reminders->refresh(itemNumber); });
    connect(m_reminders, &Reminders::choicesChanged, m_settingsPage, &SettingsPage::loadReminderBoxes);
    // Once the reminders are known, the names' pinyin is made ready for the search and the filter box.
    m_warmer = new DirectoryWarmer(*m_directory, this);
    connect(m_reminders, &Reminders::scanFinished, this, [this] {
        if (m_state.databaseOpen)
            m_warmer->start(*m_store);
    });
    connect(m_settingsPage, &SettingsPage::autoReminderChosen, m_reminders, &Reminders::autoReminderChosen);
    connect(m_settingsPage, &SettingsPage::oncePerDayChosen, m_reminders, &Reminders::oncePerDayChosen);
    connect(m_settingsPage, &SettingsPage::birthdayChoiceChanged, m_reminders, &Reminders::birthdayChoiceChanged);
    buildStatusBar();
    m_tray = new TrayIcon(this);
    connect(m_tray, &TrayIcon::showRequested, this, &MainWindow::showFromTray);
    connect(m_tray, &TrayIcon::quitRequested, this, &MainWindow::quitFromTray);

    applyPageVisibility(Page::General);
    m_pageGuard = new TabSwitchGuard(m_tabs, this);
    m_pageGuard->setPendingEdit([this] { return m_editSessions->firstDirtySession() != nullptr; },
                                [this] { return m_editSessions->settlePendingEdit(); });
    connect(m_pageGuard, &TabSwitchGuard::pageSelected, this, &MainWindow::onPageSelected);
    applyColourValue(m_settings->readColour(SettingKey::InterfaceColour));

    // The collapse button and the status bar join the window with the deferred start-up work.
    m_collapseButton->hide();
    statusBar()->hide();

    m_layoutTimer.setInterval(0);
    connect(&m_layoutTimer, &QTimer::timeout, this, &MainWindow::layOutNextPage);

    updateMinimumSize();
    setWindowState(Qt::WindowMaximized);
    setFocusSink();
    QTimer::singleShot(0, this, &MainWindow::runFirstIdlePass);
}

MainWindow::~MainWindow()
{
    m_layoutTimer.stop();
    // Items the filter box took out of the tree go back into it, so that they go with it.
    if (m_treeFilter)
        m_treeFilter->clearFilter();
    // The chooser tells this window when it goes; it must go while the window is still whole, not among the
    // children QWidget deletes after this destructor.
    delete m_chooser;
    // A window destroyed without the program's own ending (the session ends, for one) still lets go of the files.
    purgeRelatedFiles();
}

void MainWindow::purgeRelatedFiles()
{
    if (!m_state.databaseOpen || !m_store->isOpen() || m_relatedFiles->pendingDeletion().isEmpty())
        return;
    WaitCursor wait;
    m_relatedFiles->purge(*m_store);
}

QWidget *MainWindow::buildCentralArea()
{
    auto *central = new QWidget;
    auto *layout = new QHBoxLayout(central);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);

    m_treeArea = new QWidget;
    auto *trees = new QVBoxLayout(m_treeArea);
    trees->setContentsMargins(0, 0, 0, 0);
    m_mainTree = makeTree(RelationTreeWidget::MainTreeId);
    m_secondaryTree = makeTree(RelationTreeWidget::SecondaryTreeId);
    m_treeModel = new TreeModel(*this, m_mainTree, m_secondaryTree);
    m_treeEditor = new TreeEditor(*this, *m_treeModel);
    // A left click on a person shows it; a selection moved by the keyboard or the program does not.
    connect(m_mainTree, &RelationTreeWidget::mouseSelectionChanged, m_treeModel, &TreeModel::showPerson);
    connect(m_secondaryTree, &RelationTreeWidget::mouseHovered, this,
            [this] { setStatusText(0, QStringLiteral(" 右击人际树项目，可选择单个或批量添加相应人员的电子邮箱。")); });
    m_secondaryTree->hide();
    auto *filterHint = new QLabel;
    filterHint->setWordWrap(true);
    m_treeFilter = new TreeFilterBox(*this, *m_treeModel, *m_directory, filterHint);
    auto *find = new QShortcut(QKeySequence::Find, this);
    find->setObjectName(QStringLiteral("筛选快捷键"));
    connect(find, &QShortcut::activated, this, [this] {
        if (m_mainTree->isVisible())
            m_treeFilter->takeFocus();
    });
    trees->addWidget(m_treeFilter);
    trees->addWidget(filterHint);
    trees->addWidget(m_mainTree);
    trees->addWidget(m_secondaryTree);
    layout->addWidget(m_treeArea);

    m_collapseButton = new QPushButton(QStringLiteral("◀"));
    m_collapseButton->setObjectName(QStringLiteral("开合按钮"));
    m_collapseButton->setFixedSize(9, 100);
    m_collapseButton->setFocusPolicy(Qt::NoFocus);
    m_collapseButton->setToolTip(QStringLiteral("展宽或收回人际树"));
    m_collapseButton->setStyleSheet(
        QStringLiteral("QPushButton { font-size: 7px; padding: 0; border: 1px solid #9aa7b8; border-radius: 2px;"
                       " background: #dfe6ef; } QPushButton:hover { background: #c7d4e6; }"));
    connect(m_collapseButton, &QPushButton::clicked, this, &MainWindow::toggleWideTree);
    layout->addWidget(m_collapseButton, 0, Qt::AlignVCenter);

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("主选择夹"));
    m_tabs->setAutoFillBackground(true);
    m_settingsPage = new SettingsPage(*m_settings, dialogs());
    m_toolsPage = new ToolsPage;
    m_pages = {m_generalPage = new GeneralPage,
               m_personalPage = new PersonalPage,
               m_careerPage = new CareerPage,
               m_relatedFilesPage = new RelatedFilesPage,
               m_evaluationPage = new EvaluationPage,
               m_customerPage = new CustomerPage,
               m_eventsPage = new EventsPage,
               m_searchPage = new SearchPage,
               m_settingsPage,
               m_printPage = new PrintPage,
               m_toolsPage,
               m_exportPage = new ExportPage};
    for (MainPage *page : m_pages)
        m_tabs->addTab(page, page->caption());
    layout->addWidget(m_tabs, 1);

    connect(m_settingsPage, &SettingsPage::pageHidingChanged, this, [this](int page, bool hidden) {
        // Hiding the settings page itself waits for the next page switch.
        if (page != Page::Settings)
            m_tabs->setTabVisible(page, !hidden);
    });
    m_toolsPage->setSettingsFolder(m_state.settingsFolder);
    m_toolsPage->setMailPanel(new MailPanel(*this, *m_treeModel, m_secondaryTree));
    connect(m_toolsPage, &ToolsPage::referenceChosen, this, &MainWindow::showMainTree);
    connect(m_toolsPage, &ToolsPage::mailModeChosen, this, &MainWindow::showSecondaryTree);
    connect(m_toolsPage, &ToolsPage::referenceOptionHovered, this, [this] { setStatusText(0, {}); });
    connect(m_toolsPage, &ToolsPage::findDuplicatesRequested, this, [this] { findDuplicates(); });
    connect(m_settingsPage, &SettingsPage::interfaceColourChosen, this, &MainWindow::chooseInterfaceColour);
    connect(m_settingsPage, &SettingsPage::commonGroupsChanged, this,
            [this](const QStringList &groups) { m_state.commonGroups = groups; });
    connect(m_settingsPage, &SettingsPage::passwordChangeRequested, this, &MainWindow::changeDatabasePassword);

    // The focus sink lies outside the visible area: it can take the focus, but nobody sees it.
    m_focusSink = new QLineEdit(central);
    m_focusSink->setObjectName(QStringLiteral("焦点框"));
    m_focusSink->setGeometry(-100, -100, 10, 10);
    m_focusSink->setReadOnly(true);

    applyTreeWidth();
    return central;
}

void MainWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("主状态条"));
    bar->setSizeGripEnabled(false);
    bar->setAutoFillBackground(true);
    for (int cell = 0; cell < 2; ++cell) {
        m_statusCells[cell] = new QLabel;
        m_statusCells[cell]->setObjectName(QStringLiteral("主状态条格%1").arg(cell));
        m_statusCells[cell]->setContentsMargins(4, 0, 4, 0);
        // The cells show tree paths of names and hints: as typed, never guessed to be HTML.
        m_statusCells[cell]->setTextFormat(Qt::PlainText);
    }
    bar->addWidget(m_statusCells[0], 1);
    m_statusCells[1]->setFixedWidth(200);
    bar->addPermanentWidget(m_statusCells[1]);
}

void MainWindow::setStatusText(int cell, const QString &text)
{
    m_statusCells.at(cell)->setText(text);
}

QString MainWindow::statusText(int cell) const
{
    return m_statusCells.at(cell)->text();
}

void MainWindow::applyPageVisibility(int exceptIndex)
{
    for (int page = Page::Evaluation; page <= Page::Tools; ++page) {
        if (page != exceptIndex && m_settings->readLogical(*hideSettingOf(page)))
            m_tabs->setTabVisible(page, false);
    }
    if (exceptIndex != Page::Export)
        m_tabs->setTabVisible(Page::Export, false);
}

void MainWindow::showPage(int index)
{
    // The pending-edit question comes before the page appears, so the user answers it over the edited page.
    if (index != m_tabs->currentIndex() && !m_pageGuard->settleFirst())
        return;
    m_tabs->setTabVisible(index, true);
    m_tabs->setCurrentIndex(index);
}

int MainWindow::currentPageIndex() const
{
    return m_tabs->currentIndex();
}

void MainWindow::selectPage(int index)
{
    m_pageGuard->selectQuietly(index);
}

bool MainWindow::goToPath(const QList<int> &numbers)
{
    return m_treeModel->goToPath(numbers);
}

bool MainWindow::settlePendingEdit()
{
    return m_editSessions->settlePendingEdit();
}

void MainWindow::onPageSelected(int index, bool byUser)
{
    if (index < 0)
        return;
    // An edit open on the page just left is settled before the new page fills itself.
    m_editSessions->settlePendingEdit();
    applyPageVisibility(index);
    if (index != Page::Export)
        showMainTree();
    if (index == Page::Tools)
        m_toolsPage->resetOptions();
    MainPage *page = m_pages[index];
    layOutPage(index);
    const bool personBound = (index >= Page::Personal && index <= Page::Events) || index == Page::Print;
    if (personBound && !page->isFilled())
        page->fill();
    // Only the user's choice of a page takes the focus from where it is; a person shown by the program leaves the
    // keyboard in the tree.
    if (byUser)
        setFocusSink();
}

void MainWindow::layOutPage(int index)
{
    if (!m_pages[index]->isLaidOut())
        m_pages[index]->layOut();
}

void MainWindow::layOutNextPage()
{
    for (MainPage *page : m_pages) {
        if (!page->isLaidOut()) {
            page->layOut();
            return;
        }
    }
    m_layoutTimer.stop();
}

void MainWindow::setFocusSink()
{
    m_focusSink->setFocus(Qt::OtherFocusReason);
}

SearchPage *MainWindow::searchPage() const
{
    return m_searchPage;
}

void MainWindow::showMainTree()
{
    m_secondaryTree->hide();
    m_treeFilter->show();
    m_mainTree->show();
    setStatusText(0, m_currentPerson->pathText());
}

void MainWindow::showSecondaryTree()
{
    // The mail panel's tree is a copy of the whole main tree, never of a filtered one.
    m_treeFilter->clearFilter();
    m_treeFilter->hide();
    m_secondaryTree->show();
    m_treeModel->copyMainTreeToSecondary();
    m_mainTree->hide();
}

void MainWindow::chooseInterfaceColour(const QString &colourText)
{
    applyColourValue(colourText.isEmpty() ? DefaultColour : qint64(colourText.toDouble()));
    m_settings->writeSetting(SettingKey::InterfaceColour, colourText);
}

void MainWindow::applyColourValue(qint64 colour)
{
    // The colour reaches the toolbars, the main tab and the status bar through the window's palette.
    if (colour == DefaultColour) {
        setPalette(QPalette());
        return;
    }
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window,
                     QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)));
    setPalette(palette);
}

void MainWindow::toggleWideTree()
{
    m_wideTree = !m_wideTree;
    applyTreeWidth();
    setFocusSink();
}

void MainWindow::applyTreeWidth()
{
    QWidget *area = m_treeArea->parentWidget();
    auto *layout = area ? qobject_cast<QBoxLayout *>(area->layout()) : nullptr;
    if (m_wideTree) {
        m_treeArea->setMinimumWidth(TreeWidth);
        m_treeArea->setMaximumWidth(QWIDGETSIZE_MAX);
        m_tabs->hide();
        m_collapseButton->setText(QStringLiteral("▶"));
    } else {
        m_treeArea->setFixedWidth(TreeWidth);
        m_tabs->show();
        m_collapseButton->setText(QStringLiteral("◀"));
    }
    if (layout)
        layout->setStretchFactor(m_treeArea, m_wideTree ? 1 : 0);
}

void MainWindow::updateMinimumSize()
{
    // The limit is on the outer size, frame included.
    const QSize frame = frameGeometry().size() - geometry().size();
    setMinimumSize(MinimumOuterSize - frame.expandedTo(QSize(0, 0)));
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    updateMinimumSize();
    for (MainPage *page : m_pages)
        page->clearLaidOut();
    if (!isMinimized()) {
        layOutPage(m_tabs->currentIndex());
        if (m_tabs->currentIndex() == Page::General)
            layOutPage(Page::Events);
    }
    if (m_state.firstIdleDone && !m_ended)
        m_layoutTimer.start();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Without a tray, hiding minimises the window; bringing it back asks for the password as the tray would.
    if (event->type() == QEvent::WindowStateChange && m_hiddenToTray && !isMinimized() && !m_trayAsked) {
        m_trayAsked = true;
        QTimer::singleShot(0, this, &MainWindow::showFromTray);
    }
}

void MainWindow::runFirstIdlePass()
{
    if (m_ended)
        return;
    m_state.firstIdleDone = true;
    m_collapseButton->show();
    statusBar()->show();
    m_commands->insertExitButton();
    m_toolsPage->writeMissingPages();
    m_settingsPage->loadHideBoxes();
    m_settingsPage->loadReminderBoxes();
    m_state.commonGroups = m_settingsPage->loadCommonGroups();
    m_settingsPage->loadColourStrip();

    const QSize screen = m_env.shell->screenSize();
    if (screen.width() < 1024 || screen.height() < 768) {
        const bool goOn = dialogs().ask(QStringLiteral("屏幕分辩率设置过低，运行本软件需要1024×768像素以上分辩率\r\n"
                                                       "才能显示全部界面，请问是否继续？"));
        if (!goOn) {
            endProgram();
            return;
        }
    }

    const bool showChooser = m_settings->readLogical(SettingKey::ShowStartChooser);
    m_settingsPage->setStartChooserChecked(showChooser);
    // A file given at the start is opened instead; the chooser still comes when it could not be opened.
    const QString startFile = std::exchange(m_startFile, QString());
    const bool opened = !startFile.isEmpty() && openDatabaseFile(startFile);
    if (showChooser && !opened && !m_ended)
        openStartChooser();
    m_layoutTimer.start();
}

void MainWindow::openStartChooser()
{
    m_chooser = new StartChooser(this);
    m_state.chooserShowing = true;
    connect(m_chooser, &QObject::destroyed, this, [this] { m_state.chooserShowing = false; });
    connect(m_chooser, &StartChooser::createRequested, this, &MainWindow::createDatabase);
    connect(m_chooser, &StartChooser::openRequested, this, &MainWindow::openDatabase);
    connect(m_chooser, &StartChooser::dontShowAgainChanged, this, [this](bool dontShow) {
        m_settings->writeLogical(SettingKey::ShowStartChooser, !dontShow);
        m_settingsPage->setStartChooserChecked(!dontShow);
    });
    m_chooser->adjustSize();
    centreOnWindow(m_chooser);
    m_chooser->show();
}

void MainWindow::centreOnWindow(QWidget *window) const
{
    // A maximised window may not have its final size yet when the first idle pass runs; it will fill the screen.
    const QRect area = (windowState() & Qt::WindowMaximized) && screen() ? screen()->availableGeometry() : geometry();
    window->move(area.center() - window->rect().center());
}

StartChooser *MainWindow::startChooser() const
{
    return m_chooser;
}

NewPasswordWindow *MainWindow::newPasswordWindow() const
{
    return m_passwordWindow;
}

void MainWindow::hideStartChooser()
{
    if (m_chooser)
        m_chooser->hide();
}

void MainWindow::reshowStartChooser()
{
    if (m_chooser)
        m_chooser->show();
}

void MainWindow::destroyStartChooser()
{
    if (m_chooser) {
        m_chooser->close();
        delete m_chooser;
    }
}

void MainWindow::openNewPasswordWindow()
{
    closeNewPasswordWindow();
    m_passwordWindow = new NewPasswordWindow(this);
    connect(m_passwordWindow, &NewPasswordWindow::passwordChosen, this, [this](const QString &password) {
        if (m_database->protectNewDatabase(password))
            closeNewPasswordWindow();
    });
    m_passwordWindow->adjustSize();
    centreOnWindow(m_passwordWindow);
    m_passwordWindow->show();
}

void MainWindow::closeNewPasswordWindow()
{
    if (m_passwordWindow) {
        m_passwordWindow->close();
        delete m_passwordWindow;
    }
}

void MainWindow::createDatabase()
{
    m_database->createDatabase();
}

void MainWindow::openDatabase()
{
    m_database->openDatabase();
}

bool MainWindow::openDatabaseFile(const QString &path)
{
    if (!m_state.firstIdleDone) {
        m_startFile = path;
        return false;
    }
    return m_database->openDatabaseFile(path);
}

void MainWindow::backUpDatabase()
{
    m_backups->backUpByHand();
}

BackupFlow::RestoreSteps MainWindow::restoreSteps()
{
    return {[this] {
                if (!m_editSessions->settlePendingEdit())
                    return false;
                m_database->closeDatabase();
                return true;
            },
            [this](const QString &path) { return m_database->openDatabaseFile(path); }};
}

void MainWindow::restoreFromBackup()
{
    m_backups->restore(restoreSteps());
}

bool MainWindow::offerRestoreOf(const QString &databasePath, const QString &why)
{
    const QString archive = m_backups->newestArchiveOf(databasePath);
    if (archive.isEmpty())
        return false;
    const QString text = why + QStringLiteral("\n\n找到这个数据库的备份“%1”（%2）。是否从备份恢复…？")
                                   .arg(QDir::toNativeSeparators(archive),
                                        QFileInfo(archive).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    if (dialogs().message(Dialogs::questionTitle(), text, MessageIcon::Question, MessageButtons::YesNo) ==
        MessageAnswer::Yes)
        m_backups->restoreFrom(archive, restoreSteps());
    return true;
}

void MainWindow::backUpOnClose()
{
    m_backups->backUpOnClose();
}

void MainWindow::changeDatabasePassword()
{
    m_database->changePassword();
}

void MainWindow::setContentShown(bool shown)
{
    centralWidget()->setVisible(shown);
    statusBar()->setVisible(shown && m_state.firstIdleDone);
}

void MainWindow::hideToTray()
{
    if (m_hiddenToTray || m_ended)
        return;
    m_stateBeforeHiding = windowState();
    m_hiddenToTray = true;
    m_trayAsked = false;
    hideStartChooser();
    m_reminders->hideWithMainWindow();
    if (m_env.shell->hasSystemTray()) {
        m_tray->show();
        hide();
    } else {
        // Nothing of the database stays on screen while the window waits minimised.
        setContentShown(false);
        showMinimized();
    }
}

void MainWindow::showFromTray()
{
    if (!m_hiddenToTray || m_ended)
        return;
    bool allowed = true;
    if (m_state.databaseOpen) {
        const std::optional<QString> typed =
            dialogs().password(QStringLiteral("我的缘网簿"), QStringLiteral("请输入数据库密码："));
        // The store checks the text by deriving the file's key from it, a good part of a second.
        WaitCursor wait;
        allowed = typed && m_store->matchesPassword(*typed);
    }
    const bool viaTray = m_env.shell->hasSystemTray();
    if (allowed) {
        m_hiddenToTray = false;
        m_tray->hide();
        setContentShown(true);
        setWindowState(m_stateBeforeHiding & ~Qt::WindowMinimized);
        show();
        raise();
        activateWindow();
        m_reminders->showWithMainWindow();
    } else if (!viaTray) {
        m_trayAsked = false;
        showMinimized();
    }
    reshowStartChooser();
}

void MainWindow::showTodaysReminders()
{
    m_reminders->showToday();
}

void MainWindow::findDuplicates(int branch)
{
    if (!m_state.databaseOpen) {
        dialogs().inform(QStringLiteral("请打开一个数据库或新建一个数据库再操作。"));
        return;
    }
    if (!m_lastMerge)
        m_lastMerge = std::make_unique<LastMerge>();
    // The last merge belongs to the database as it was opened: once it was closed (and perhaps opened again, which
    // starts a new change log) the merge cannot be undone any more.
    if (m_lastMerge->undo.valid && (m_lastMerge->databasePath != m_state.databasePath ||
                                    m_store->changeMark().epoch != m_lastMerge->undo.after.epoch))
        *m_lastMerge = LastMerge{};
    delete m_duplicatesWindow;
    m_duplicatesWindow = new DuplicatesWindow(*this, *m_treeModel, *m_lastMerge, branch, this);
    connect(m_duplicatesWindow, &DuplicatesWindow::shownPersonRemoved, m_personPages,
            &PersonPages::forgetRemovedPerson);
    // Window-modal: the tree and the pages wait while persons are merged, and the database stays open meanwhile.
    m_duplicatesWindow->open();
    m_duplicatesWindow->search();
}

DuplicatesWindow *MainWindow::duplicatesWindow() const
{
    return m_duplicatesWindow.data();
}

void MainWindow::openHelp()
{
    showHelp({});
}

void MainWindow::openPageHelp()
{
    showHelp(HelpWindow::sectionOfPage(currentPageIndex()));
}

void MainWindow::showHelp(const QString &section)
{
    // The help is read in a window of the program. The copy of the page beside the program (an installed program
    // never writes beside itself; a folder that cannot be written gives way to the settings folder) stays for
    // reading or keeping outside it, and is renewed when someone changed it; the window needs none of it.
    if (AppSettings::isInstalledProgramFolder(m_state.runFolder) ||
        HelpFile::ensureWritten(m_state.runFolder).isEmpty())
        HelpFile::ensureWritten(m_state.settingsFolder);
    if (!m_helpWindow) {
        WaitCursor wait; // the page and its pictures are laid out once, the first time
        m_helpWindow = new HelpWindow(this);
    }
    m_helpWindow->showSection(section);
}

void MainWindow::showAbout()
{
    AboutWindow about(this);
    about.exec();
}

void MainWindow::quitFromMenu()
{
    // An edit in progress is settled first, as the close box does; a failed save keeps the program running.
    if (!m_ended && !m_editSessions->settlePendingEdit())
        return;
    endProgram();
}

void MainWindow::quitFromToolbar()
{
    quitFromMenu();
}

void MainWindow::quitFromTray()
{
    m_editSessions->saveIfDirtyForExit();
    endProgram();
}

void MainWindow::endProgram()
{
    finishProgram();
    close();
}

void MainWindow::finishProgram()
{
    if (m_ended)
        return;
    m_ended = true;
    m_layoutTimer.stop();
    destroyStartChooser();
    closeNewPasswordWindow();
    m_tray->hide();
    // A cut still pending goes back where it came from before the file is let go.
    m_treeEditor->restorePendingCut();
    purgeRelatedFiles();
    backUpOnClose();
    m_database->closeTables();
    Q_EMIT programEnded();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Unsaved changes are settled while the database is still open; a save that failed keeps the window open.
    if (!m_ended && !m_editSessions->settlePendingEdit()) {
        event->ignore();
        return;
    }
    finishProgram();
    event->accept();
}

} // namespace yw
