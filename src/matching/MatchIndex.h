#pragma once

#include "matching/MatchRule.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

namespace yw
{

class PersonStore;

namespace matching
{

// One field an incoming person would change in a stored one.
struct FieldChange {
    FieldId field;
    QVariant stored;
    QVariant incoming;
};

// A person arriving from outside (an import, a card): the values and the fields its source supplies. Only those
// fields are compared; an empty list stands for every content field (contentFields()).
struct Incoming {
    PersonRecord record;
    std::vector<FieldId> fields;
};

enum class MatchKind { New, Match, Possible };

struct Classification {
    MatchKind kind = MatchKind::New;
    std::vector<int> matches;  // item numbers: same name and a shared phone or address, in record order
    std::vector<int> possible; // item numbers: same name only, in record order
    // For each of `matches`, in that order, the fields whose stored value the incoming one would change (filled
    // only by the classify that is given the store).
    std::vector<std::vector<FieldChange>> changes;
};

// The persons of a file by normal name, phone and e-mail address, built in memory from one scan of the store, for
// classifying many incoming persons quickly. It follows no later change of the file by itself: a caller that
// writes persons while classifying (an import) adds them with add().
class MatchIndex
{
public:
    // The fields an incoming person may change: every field but the tree's ("项目名称", "项目编号", "顶层位置号",
    // "子项编号数据") and the stamps ("时间戳", "提醒日期戳").
    static const std::vector<FieldId> &contentFields();

    // Reads name, gender, number and the contact fields of every record in one pass. Groups, records without a
    // name and repeated item numbers are left out. False when the store could not be read (the index is then
    // empty).
    bool build(const PersonStore &store);
    void clear();
    // A person written after the build; a number already indexed is ignored.
    void add(int number, const PersonKeys &keys);

    int size() const { return int(m_numbers.size()); }

    // The verdict for an incoming person, from memory only (no field changes).
    Classification classify(const PersonRecord &incoming) const;
    // The same with the field changes of every match, read from the store.
    Classification classify(PersonStore &store, const Incoming &incoming) const;
    // The fields of `incoming` that differ from the stored record. A text, memo or picture the incoming person
    // leaves empty changes nothing; a number or a logical value that is supplied counts as given.
    static std::vector<FieldChange> differences(const PersonRecord &stored, const Incoming &incoming);

private:
    // Each key leads to the first of its persons in `m_links`, a chain of slots in the order they were added (so in
    // record order); one array for all chains keeps the build to a few large allocations.
    struct Link {
        int slot;
        int next; // -1 ends the chain
    };
    using Chains = QHash<QString, std::pair<int, int>>; // key -> (first link, last link)

    void link(Chains &chains, const QString &key, int slot);
    std::vector<int> slotsOf(const Chains &chains, const QString &key) const;

    Chains m_byName;
    Chains m_byPhone;
    Chains m_byEmail;
    std::vector<Link> m_links;
    std::vector<int> m_numbers; // slot -> item number
    QHash<int, int> m_slotOf;   // item number -> slot
};

} // namespace matching
} // namespace yw
