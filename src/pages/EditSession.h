#pragma once

#include "workspace/PersonValues.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QPushButton;

namespace yw
{

class CoverLabel;
class EditSessions;
class Workspace;

// The start-edit / save / cancel protocol of one page. The modify button's caption shows the state: "开始修改" while
// viewing, "保存" while editing; the current person knows which page is being edited. Starting copies the stored values
// of the page's fields into edited values, hides the cover and greys and disables the main tree; input changes count
// only while editing and set the dirty flag; saving writes only the fields whose edited value differs from the stored
// one; cancelling shows the stored values again. Nothing is written to the record while the page is being edited.
class EditSession : public QObject
{
    Q_OBJECT
public:
    // The record a save writes: the current person, or the root record "我" (the user's own data).
    enum class Target { CurrentPerson, Root };

    struct Controls {
        QPushButton *modify = nullptr; // caption "开始修改" / "保存"
        QPushButton *cancel = nullptr; // caption "取 消"
        CoverLabel *cover = nullptr;
    };

    // What the page does at the steps of the protocol; each may be left empty.
    struct Hooks {
        // Start, after the edited values were taken: the page's start extras.
        std::function<void()> started;
        // Save, back in viewing, after the changed fields were written and made the stored values: the page's
        // follow-ups (for example the birthday display after a new "出生日").
        std::function<void(const FieldChanges &written)> saved;
        // Save and cancel, back in viewing, after the edited values were dropped: the return-to-viewing extras.
        // After a cancel (saved false) the page shows its stored values again and undoes its start extras.
        std::function<void(bool saved)> ended;
    };

    // Joins the session into the window's table at the given slot (EditSessions::Slot) and binds the two buttons.
    // saveOrder lists the page's fields in the order a save writes them; values holds their stored and edited
    // values.
    EditSession(Workspace &window, EditSessions &sessions, int slot, const Controls &controls, PersonValues &values,
                const QStringList &saveOrder, Target target = Target::CurrentPerson);

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    // The page "我的个人能量" ignores its start button without an open database instead of telling the user.
    void setSilentWithoutDatabase(bool silent) { m_silentWithoutDatabase = silent; }

    int slot() const { return m_slot; }
    PersonValues &values() const { return m_values; }
    const QStringList &saveOrder() const { return m_saveOrder; }
    QPushButton *modifyButton() const { return m_controls.modify; }

    bool isEditing() const { return m_editing; }
    bool isDirty() const { return m_dirty; }

    // An input change: counts only while editing. Sets the dirty flag and keeps the value as the field's edited
    // value; false when the change did not count.
    bool recordChange(const QString &field, const QVariant &value);
    // A one-line box: leading and trailing spaces (ASCII and full-width) are removed.
    bool recordLine(const QString &field, const QString &text);
    // A multi-line note box: only trailing spaces are removed.
    bool recordNote(const QString &field, const QString &text);
    // A counted change that is not one field's value (a picture chosen, an age typed); false while viewing.
    bool markDirty();

    // The modify button: start while viewing, save while editing.
    void startOrSave();
    void start();
    // False when the record could not be written; the page then stays in editing with its changes.
    bool save();
    void cancel();

private:
    void returnToViewing();
    void setTreeLocked(bool locked);

    Workspace &m_window;
    EditSessions &m_sessions;
    int m_slot;
    Controls m_controls;
    PersonValues &m_values;
    QStringList m_saveOrder;
    Target m_target;
    bool m_editing = false;
    Hooks m_hooks;
    bool m_dirty = false;
    bool m_silentWithoutDatabase = false;
};

} // namespace yw
