#pragma once

#include "workspace/PersonValues.h"

#include <QObject>
#include <QPointer>

#include <array>

namespace yw
{

class EditSession;
class Workspace;

// The eight pages that edit record fields, and what settles an open edit before the user leaves a page, creates or
// opens a database or closes the window. Because the tree is disabled while a page is edited and every page switch
// settles the open edit, at most one page is being edited at any time.
class EditSessions : public QObject
{
    Q_OBJECT
public:
    // The pages in the order in which an open edit is looked for.
    enum Slot : int {
        General = 1,          // "一般信息"
        Personal = 2,         // "个人信息"
        Career = 3,           // "职业信息"
        MyEnergy = 4,         // "我的个人能量" (writes the root record)
        EnergyEvaluation = 5, // "能量评估"
        Strategy = 6,         // "人际策略"
        CustomerProfile = 7,  // "客户概况"
        BusinessStrategy = 8, // "商业策略"
    };
    static constexpr int SlotCount = 8;

    static const QString PendingEditQuestion; // "您已修改了数据，是否保存？"
    static const QString ExitQuestion;        // "数据已修改，请问是否保存？"

    EditSessions(Workspace &window, QObject *parent);

    // The current person's stored and edited values, shared by the pages that show the same fields.
    PersonValues &personValues();

    // A page joins at its slot; EditSession's constructor does this.
    void add(int slot, EditSession *session);
    EditSession *session(int slot) const;
    // The first page, in slot order, that is being edited; null when none is.
    EditSession *editingSession() const;
    EditSession *firstDirtySession() const;

    // The pending-edit question: with unsaved changes asks "您已修改了数据，是否保存？" and saves (Yes) or cancels (No)
    // the first changed page; a page being edited without changes is cancelled without asking. False only when the
    // user chose to save and the record could not be written, so the caller can keep the user where they are.
    bool settlePendingEdit();
    // The tray's "退出": with unsaved changes asks "数据已修改，请问是否保存？" and saves the first changed page on
    // Yes; a page being edited without changes is left alone, since the program ends next.
    void saveIfDirtyForExit();

    // A page's save, or a box that writes at once, wrote these fields of the record with this number.
    void noteSaved(int itemNumber, const FieldChanges &written) { Q_EMIT recordSaved(itemNumber, written); }

Q_SIGNALS:
    // Fields of a record were written by a page (not emitted when nothing changed).
    void recordSaved(int itemNumber, const yw::FieldChanges &written);

private:
    Workspace &m_window;
    std::array<QPointer<EditSession>, SlotCount> m_sessions{};
};

} // namespace yw
