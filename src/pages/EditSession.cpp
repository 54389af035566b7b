#include "pages/EditSession.h"

#include "common/TextRules.h"
#include "pages/CoverLabel.h"
#include "pages/EditSessions.h"
#include "platform/Dialogs.h"
#include "store/PersonFields.h"
#include "workspace/AppState.h"
#include "workspace/CurrentPerson.h"
#include "workspace/Workspace.h"

#include <QPushButton>
#include <QTreeWidget>

namespace yw
{

namespace
{

const QString StartCaption = QStringLiteral("开始修改");
const QString SaveCaption = QStringLiteral("保存");

} // namespace

EditSession::EditSession(Workspace &window, EditSessions &sessions, int slot, const Controls &controls,
                         PersonValues &values, const QStringList &saveOrder, Target target)
    : QObject(controls.modify), m_window(window), m_sessions(sessions), m_slot(slot), m_controls(controls),
      m_values(values), m_saveOrder(saveOrder), m_target(target)
{
    m_controls.modify->setText(StartCaption);
    m_controls.cancel->setText(QStringLiteral("取 消"));
    connect(m_controls.modify, &QPushButton::clicked, this, &EditSession::startOrSave);
    connect(m_controls.cancel, &QPushButton::clicked, this, &EditSession::cancel);
    sessions.add(slot, this);
}

bool EditSession::recordChange(const QString &field, const QVariant &value)
{
    if (!isEditing())
        return false;
    m_dirty = true;
    m_values.setEdited(field, value);
    return true;
}

bool EditSession::recordLine(const QString &field, const QString &text)
{
    return recordChange(field, text::trimLine(text));
}

bool EditSession::recordNote(const QString &field, const QString &text)
{
    return recordChange(field, text::trimMemoEnd(text));
}

bool EditSession::markDirty()
{
    if (!isEditing())
        return false;
    m_dirty = true;
    return true;
}

void EditSession::startOrSave()
{
    if (isEditing())
        save();
    else
        start();
}

void EditSession::start()
{
    if (isEditing())
        return;
    if (!m_window.state().databaseOpen) {
        if (!m_silentWithoutDatabase)
            m_window.dialogs().message(Dialogs::infoTitle(), QStringLiteral("请打开一个数据库或新建一个数据库再操作。"),
                                       MessageIcon::None, MessageButtons::Ok);
        return;
    }
    m_values.beginEditing(m_saveOrder);
    m_editing = true;
    m_controls.modify->setText(SaveCaption);
    m_window.currentPerson().setEditing(m_slot, true);
    setTreeLocked(true);
    if (m_controls.cover)
        m_controls.cover->uncover();
    if (m_hooks.started)
        m_hooks.started();
    m_dirty = false;
}

bool EditSession::save()
{
    if (!isEditing())
        return true;
    PersonFields fields(m_window.store());
    const int number = m_target == Target::Root ? 1 : m_window.currentPerson().itemNumber();
    FieldChanges written;
    // A record that has gone meanwhile takes nothing; the page returns to viewing and the edits are dropped.
    if (fields.exists(number)) {
        written = m_values.changes(m_saveOrder);
        if (!written.empty() && fields.write(number, written) != WriteResult::Written) {
            // Nothing was written: the page stays in editing with every change, so the user can try again or
            // cancel.
            m_window.dialogs().fail(QStringLiteral("数据保存失败，所做的修改尚未写入数据库。"));
            return false;
        }
        m_values.commit(written);
    }
    m_values.discardEdited(m_saveOrder);
    returnToViewing();
    if (m_hooks.saved)
        m_hooks.saved(written);
    if (m_hooks.ended)
        m_hooks.ended(true);
    if (!written.empty())
        m_sessions.noteSaved(number, written);
    return true;
}

void EditSession::cancel()
{
    if (!m_window.state().databaseOpen || !isEditing())
        return;
    m_values.discardEdited(m_saveOrder);
    returnToViewing();
    if (m_hooks.ended)
        m_hooks.ended(false);
}

void EditSession::returnToViewing()
{
    m_editing = false;
    m_controls.modify->setText(StartCaption);
    m_window.currentPerson().setEditing(m_slot, false);
    if (m_controls.cover)
        m_controls.cover->cover();
    setTreeLocked(false);
    m_dirty = false;
}

void EditSession::setTreeLocked(bool locked)
{
    // While a page is edited the current person must not change: the tree is disabled and shows the button face.
    QTreeWidget *tree = m_window.mainTree();
    if (!tree)
        return;
    QPalette palette = tree->palette();
    const QColor background = locked ? palette.color(QPalette::Active, QPalette::Button) : QColor(0xFF, 0xFF, 0xFF);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, background);
    tree->setPalette(palette);
    tree->setEnabled(!locked);
}

} // namespace yw
