#pragma once

#include "mail/MailRules.h"

#include <QList>

namespace yw
{

class TreeStore;

namespace mailrecipients
{

// Which rows an entry of the recipient menu adds for a tree item.
enum class Scope { Self, Children, SelfAndChildren };

// The rows of one person by item number: "姓名" and the personal addresses "个人电邮" (and "个人电邮2" with `all`);
// the work addresses are never used. No rows when there is no record of that number.
QList<MailPair> ofPerson(TreeStore &tree, int number, bool all);
// The rows of the item itself and/or of its direct children, in the order of its child list; grandchildren are not
// visited.
QList<MailPair> collect(TreeStore &tree, int number, Scope scope, bool all);

} // namespace mailrecipients
} // namespace yw
