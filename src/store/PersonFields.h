#pragma once

#include "store/PersonRecord.h"

#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <utility>
#include <vector>

namespace yw
{

class PersonStore;

enum class WriteResult { Written, PersonGone, Failed };

// Fields of one person, found by item number: what a page reads when it shows a person and writes back when the
// user changes a list. Nothing else of the record is touched.
class PersonFields
{
public:
    explicit PersonFields(PersonStore &store) : m_store(store) {}

    // The fields' values, in the order asked, found with one lookup; their empty values for a person whose record
    // has gone meanwhile.
    std::vector<QVariant> read(int itemNumber, std::initializer_list<FieldId> fields);
    std::vector<QVariant> read(int itemNumber, const QStringList &fields);
    // Whether a record has the number.
    bool exists(int itemNumber);
    // Writes the values in one statement. PersonGone when no record has the number (nothing is written).
    WriteResult write(int itemNumber, const std::vector<std::pair<QString, QVariant>> &values);

private:
    PersonStore &m_store;
};

} // namespace yw
