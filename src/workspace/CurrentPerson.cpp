#include "workspace/CurrentPerson.h"

namespace yw
{

void CurrentPerson::setEditing(int slot, bool editing)
{
    const bool before = isEditing();
    if (editing)
        m_editingSlot = slot;
    else if (m_editingSlot == slot)
        m_editingSlot = 0;
    if (before != isEditing())
        Q_EMIT editingChanged(isEditing());
}

void CurrentPerson::show(int itemNumber, const QString &pathText)
{
    m_number = itemNumber;
    m_pathText = pathText;
    Q_EMIT shown(itemNumber);
}

void CurrentPerson::forget()
{
    m_number = 0;
    m_pathText.clear();
}

void CurrentPerson::blank(const QString &gender, bool resetMine)
{
    Q_EMIT blanked(gender, resetMine);
}

} // namespace yw
