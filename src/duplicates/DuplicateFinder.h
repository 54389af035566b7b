#pragma once

#include <QList>
#include <QString>

#include <vector>

namespace yw
{

class PersonStore;

namespace duplicates
{

struct DuplicateMember {
    int number = 0;
    QString name;               // "姓名" as stored
    bool sharesContact = false; // shares a phone or address with another member (a match, not only a possible one)
    QList<int> path;            // item numbers from a top-level item down to the person; empty when unreachable
};

// Persons that look like one person under the match rule (matching/MatchRule.h): the same normal name. Members are
// in record order.
struct DuplicateGroup {
    QString normalName;
    std::vector<DuplicateMember> members;

    bool sharesContact() const;
};

// Every group of two or more persons with the same normal name, ordered by their first member's place in the file;
// groups, nameless records and later records repeating an item number are left out. Two scans of the store (the
// match keys, then the tree fields for the paths when asked for). Empty when the store could not be read.
std::vector<DuplicateGroup> findDuplicateGroups(const PersonStore &store, bool withPaths = true);

} // namespace duplicates
} // namespace yw
