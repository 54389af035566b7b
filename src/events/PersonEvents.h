#pragma once

#include "events/EventEntry.h"
#include "store/PersonRecord.h"

#include <utility>
#include <vector>

namespace yw
{

class PersonStore;

namespace events
{

// A person's two event lists as the record keeps them: "当前事务" (reminded) and "历史事务" (kept only).
enum class EventList { Current, History };

FieldId fieldOf(EventList list);

enum class WriteResult { Written, PersonGone, Failed };

// Reads and writes the event lists of one person, found by item number. Nothing else of the record is touched.
class PersonEvents
{
public:
    explicit PersonEvents(PersonStore &store) : m_store(store) {}

    // The list of a person; empty for a person whose record has gone meanwhile.
    QList<EventEntry> read(int itemNumber, EventList list);
    // Writes the given lists in one statement. PersonGone when no record has the number (nothing is written).
    WriteResult write(int itemNumber, const std::vector<std::pair<EventList, QList<EventEntry>>> &lists);

private:
    PersonStore &m_store;
};

} // namespace events
} // namespace yw
