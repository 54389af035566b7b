#include "duplicates/DuplicateFinder.h"

#include "matching/MatchRule.h"
#include "store/PersonStore.h"
#include "tree/ItemDirectory.h"

#include <QHash>
#include <QSet>

namespace yw::duplicates
{

bool DuplicateGroup::sharesContact() const
{
    for (const DuplicateMember &m : members)
        if (m.sharesContact)
            return true;
    return false;
}

std::vector<DuplicateGroup> findDuplicateGroups(const PersonStore &store, bool withPaths)
{
    struct Seen {
        int number;
        QString name;
        matching::PersonKeys keys;
    };
    std::vector<Seen> persons;
    QHash<QString, std::vector<int>> byName; // normal name -> indexes into persons
    QSet<int> numbers;

    QStringList columns = {F::项目编号, F::性别, F::姓名};
    for (FieldId field : matching::phoneFields())
        columns.append(field);
    for (FieldId field : matching::emailFields())
        columns.append(field);
    const int firstPhone = 3;
    const int firstEmail = firstPhone + int(matching::phoneFields().size());
    const bool ok = store.scan(columns, [&](const ScanRow &row) {
        const int number = row.integer(0);
        if (row.text(1) == Gender::Group || number <= 0 || numbers.contains(number))
            return true;
        PersonRecord r;
        r.setValue(F::姓名, row.text(2));
        for (int c = firstPhone; c < firstEmail; ++c)
            r.setValue(matching::phoneFields()[size_t(c - firstPhone)], row.text(c));
        for (int c = firstEmail; c < columns.size(); ++c)
            r.setValue(matching::emailFields()[size_t(c - firstEmail)], row.text(c));
        matching::PersonKeys keys = matching::keysOf(r);
        if (keys.name.isEmpty())
            return true;
        numbers.insert(number);
        byName[keys.name].push_back(int(persons.size()));
        persons.push_back({number, row.text(2), std::move(keys)});
        return true;
    });
    if (!ok)
        return {};

    ItemDirectory directory;
    if (withPaths && !directory.load(store))
        return {};

    std::vector<std::pair<int, QString>> firsts; // (first member's index, name) of every group, for the order
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        if (it->size() >= 2)
            firsts.push_back({it->front(), it.key()});
    std::sort(firsts.begin(), firsts.end());

    std::vector<DuplicateGroup> groups;
    groups.reserve(firsts.size());
    for (const auto &[first, key] : firsts) {
        const std::vector<int> &indexes = byName[key];
        // A phone or address held by two members: counted once per member, so a large group stays linear.
        QHash<QString, int> holders;
        for (int i : indexes) {
            for (const QString &p : persons[size_t(i)].keys.phones)
                ++holders[QStringLiteral("p") + p];
            for (const QString &e : persons[size_t(i)].keys.emails)
                ++holders[QStringLiteral("e") + e];
        }
        DuplicateGroup group;
        group.normalName = key;
        for (int i : indexes) {
            const Seen &s = persons[size_t(i)];
            DuplicateMember member{s.number, s.name, false, {}};
            for (const QString &p : s.keys.phones)
                member.sharesContact = member.sharesContact || holders.value(QStringLiteral("p") + p) > 1;
            for (const QString &e : s.keys.emails)
                member.sharesContact = member.sharesContact || holders.value(QStringLiteral("e") + e) > 1;
            if (withPaths)
                member.path = directory.revealPath(s.number);
            group.members.push_back(std::move(member));
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

} // namespace yw::duplicates
