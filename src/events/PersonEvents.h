#pragma once

#include "events/EventEntry.h"
#include "store/PersonFields.h"

#include <array>
#include <utility>
#include <vector>

namespace yw::events
{

// A person's two event lists as the record keeps them: "当前事务" (reminded) and "历史事务" (kept only).
enum class EventList { Current, History };

FieldId fieldOf(EventList list);

// Reads and writes the event lists of one person, found by item number.
class PersonEvents
{
public:
    explicit PersonEvents(PersonStore &store) : m_fields(store) {}

    // Both lists of a person, current then history; empty for a person whose record has gone meanwhile.
    std::array<QList<EventEntry>, 2> read(int itemNumber);
    // Writes the given lists in one statement. PersonGone when no record has the number (nothing is written).
    WriteResult write(int itemNumber, const std::vector<std::pair<EventList, QList<EventEntry>>> &lists);

private:
    PersonFields m_fields;
};

} // namespace yw::events
