#include "mail/MailRecipients.h"

#include "store/PersonRecord.h"
#include "tree/ChildList.h"
#include "tree/TreeStore.h"

namespace yw::mailrecipients
{

QList<MailPair> ofPerson(TreeStore &tree, int number, bool all)
{
    PersonStore &store = tree.store();
    if (!store.findRecord(number))
        return {};
    return mailrules::personRows(store.read(F::姓名).toString(), store.read(F::个人电邮).toString(),
                                 store.read(F::个人电邮2).toString(), all);
}

QList<MailPair> collect(TreeStore &tree, int number, Scope scope, bool all)
{
    QList<MailPair> rows;
    if (scope != Scope::Children)
        rows += ofPerson(tree, number, all);
    if (scope != Scope::Self) {
        const std::optional<TreeRecord> record = tree.record(number);
        if (record) {
            for (int child : childlist::decode(record->children))
                rows += ofPerson(tree, child, all);
        }
    }
    return rows;
}

} // namespace yw::mailrecipients
