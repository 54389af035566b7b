#include "pages/EditSessions.h"

#include "pages/EditSession.h"
#include "platform/Dialogs.h"
#include "workspace/AppState.h"
#include "workspace/CurrentPerson.h"
#include "workspace/Workspace.h"

namespace yw
{

const QString EditSessions::PendingEditQuestion = QStringLiteral("您已修改了数据，是否保存？");
const QString EditSessions::ExitQuestion = QStringLiteral("数据已修改，请问是否保存？");

EditSessions::EditSessions(Workspace &window, QObject *parent) : QObject(parent), m_window(window)
{
    setObjectName(QStringLiteral("编辑会话"));
}

PersonValues &EditSessions::personValues()
{
    return m_window.currentPerson().values();
}

void EditSessions::add(int slot, EditSession *session)
{
    if (slot >= 1 && slot <= SlotCount)
        m_sessions[slot - 1] = session;
}

EditSession *EditSessions::session(int slot) const
{
    return slot >= 1 && slot <= SlotCount ? m_sessions[slot - 1].data() : nullptr;
}

EditSession *EditSessions::editingSession() const
{
    for (const QPointer<EditSession> &session : m_sessions) {
        if (session && session->isEditing())
            return session;
    }
    return nullptr;
}

EditSession *EditSessions::firstDirtySession() const
{
    for (const QPointer<EditSession> &session : m_sessions) {
        if (session && session->isEditing() && session->isDirty())
            return session;
    }
    return nullptr;
}

bool EditSessions::settlePendingEdit()
{
    if (EditSession *dirty = firstDirtySession()) {
        if (m_window.dialogs().ask(PendingEditQuestion))
            return dirty->save();
        dirty->cancel();
        return true;
    }
    if (EditSession *editing = editingSession())
        editing->cancel();
    return true;
}

void EditSessions::saveIfDirtyForExit()
{
    if (!m_window.state().databaseOpen)
        return;
    if (EditSession *dirty = firstDirtySession()) {
        if (m_window.dialogs().ask(ExitQuestion))
            dirty->save();
    }
}

} // namespace yw
