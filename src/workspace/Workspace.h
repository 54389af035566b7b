#pragma once

#include <QList>
#include <QString>

class QTreeWidget;
class QWidget;

namespace yw
{

class AppSettings;
class Clock;
class CurrentPerson;
class Dialogs;
class MainPage;
class PersonStore;
class Shell;
struct AppState;

// What the pages and the tree may ask of the window they live in. The main window implements it and composes the
// pages; a page that needs more of the window asks for it here, so that no page depends on the whole window.
class Workspace
{
public:
    virtual ~Workspace() = default;

    // The window itself, as the parent of the menus and small windows of the pages.
    virtual QWidget *widget() = 0;

    // The state kept for the program's whole life: open database, its folders, the current person, common groups.
    virtual AppState &state() = 0;
    virtual const AppState &state() const = 0;
    virtual AppSettings &settings() = 0;
    // The open database's store; closed when no database is open.
    virtual PersonStore &store() = 0;
    // The person the pages show, its values and edit state.
    virtual CurrentPerson &currentPerson() = 0;

    // Seams to the user and the desktop.
    virtual Dialogs &dialogs() const = 0;
    virtual Shell &shell() const = 0;
    virtual Clock &clock() const = 0;

    // The two cells of the status bar: 0 the current person's path and hints, 1 the reminder state.
    virtual void setStatusText(int cell, const QString &text) = 0;
    virtual QString statusText(int cell) const = 0;

    // The pages of "主选择夹" by their index (Page::Index).
    virtual MainPage *page(int index) const = 0;
    virtual int currentPageIndex() const = 0;
    // Selects a visible page, as a tab click would: an open edit is settled first, and the page stays when the
    // user keeps the edit.
    virtual void selectPage(int index) = 0;
    // Makes the page visible, even when a setting hides it, and selects it.
    virtual void showPage(int index) = 0;
    // Moves the keyboard focus to the hidden box "焦点框", so that no visible control keeps it.
    virtual void setFocusSink() = 0;

    // "主树型框", disabled by the pages while they are edited.
    virtual QTreeWidget *mainTree() const = 0;
    // Reveals the person at the end of a path of item numbers in the main tree and shows it.
    virtual bool goToPath(const QList<int> &numbers) = 0;

    // The pending-edit question of the editing pages; false when the user chose to save and the record could not
    // be written, so that the caller keeps the user where they are.
    virtual bool settlePendingEdit() = 0;
};

} // namespace yw
