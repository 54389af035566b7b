#pragma once

#include "search/SearchRules.h"
#include "workspace/MainPage.h"

#include <QElapsedTimer>

#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace yw
{

class WaitCursor;
class Workspace;

// Page 7 of the main tab, "搜索": finds the persons whose data contain a keyword within one scope and lists every
// place in the tree where each sits; picking a row goes there. The search runs on the window's thread in slices
// of about 15 ms with the event loop running in between, so the window answers and "停止" is honoured at once.
class SearchPage : public MainPage
{
    Q_OBJECT
public:
    // Longest stretch of work before control goes back to the event loop.
    static constexpr int SliceMs = 15;

    explicit SearchPage(QWidget *parent = nullptr);
    ~SearchPage() override;

    // Joins the workspace and the directory of the tree's records that the search keeps up to date. Done once.
    void attach(Workspace &window, LiveDirectory &directory);

    // The button "搜索"/"停止" as a click runs it.
    void searchOrStop();
    void clearResults();
    bool isRunning() const { return m_run != nullptr; }
    QTreeWidget *results() const { return m_results; }
    SearchScope scope() const;
    void setScope(SearchScope scope);
    // The database is closing: a running search ends and the names kept for the next search are let go.
    void databaseClosed();
    // The longest slice of the last search, in milliseconds.
    qint64 longestSlice() const { return m_longestSlice; }

Q_SIGNALS:
    // The running search has ended: finished, stopped or given up.
    void searchEnded();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void start();
    void stop();
    void runSlice();
    void addRows(const QList<search::ResultRow> &rows);
    void goToRow(QTreeWidgetItem *item);

    Workspace *m_window = nullptr;
    QLineEdit *m_keyword = nullptr;
    QPushButton *m_searchButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    std::array<QRadioButton *, SearchScopeCount> m_scopes{};
    QTreeWidget *m_results = nullptr;
    QLabel *m_nothingFound = nullptr;
    QTimer *m_slices = nullptr;
    // Kept from one search to the next and brought up to date by each, so that a search reads only what changed.
    LiveDirectory *m_directory = nullptr;
    std::unique_ptr<search::Runner> m_run;
    std::unique_ptr<WaitCursor> m_waitCursor;
    qint64 m_longestSlice = 0;
};

} // namespace yw
