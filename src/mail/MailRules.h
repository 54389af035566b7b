#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace yw
{

// One row of the recipient list: the salutation the letter greets with and the address.
struct MailPair {
    QString salutation;
    QString address;
    bool operator==(const MailPair &) const = default;
};

namespace mailrules
{

// The placeholder of a bulk letter that each copy replaces by the recipient's salutation.
inline const QString Placeholder = QStringLiteral("<自动替换为收件人>");

// The size shown beside an attachment: "600字节", "1KB", "5MB"; empty for a size of 0 or less.
QString sizeText(qint64 size);
// The index (0 to 11) of the type icon of an attachment, by the lower-cased text after the last "." of its name.
int typeIconIndex(const QString &fileName);

// The rows one person adds: the personal addresses in order (the second only with `all`), each greeted with the
// name, or with the part before "@" of the first address when the name is empty.
QList<MailPair> personRows(const QString &name, const QString &mail1, const QString &mail2, bool all);

// Whether an address may join the recipient list: something on both sides of an "@", and nothing that could make
// the list show one address while the mail goes to another (see mailheaders::isSafeAddress).
bool isUsableAddress(const QString &address);

// An address typed by hand, with the salutation field beside it.
struct TypedAddress {
    enum Outcome { Added, Empty, Malformed } outcome = Added;
    MailPair pair;
};
TypedAddress checkTypedAddress(const QString &address, const QString &salutation);

// The two body templates: the personal letter and the bulk letter that greets with the placeholder. senderName
// and senderAddress are the account's; the date is written as year, "年", month, "月", day, "日".
QString letterTemplate(bool bulk, const QString &senderName, const QString &senderAddress, const QDate &today);

// The body of one copy: every placeholder replaced by the salutation.
QString greet(const QString &body, const QString &salutation);

// Why a send cannot start with this subject, body and number of recipients; empty when it can. Subject and body
// are taken as typed (the check trims them itself).
QString startProblem(const QString &subject, const QString &body, int recipientCount);
// Subject with blanks removed at both ends; body with blanks removed at its start.
QString cleanSubject(const QString &subject);
QString cleanBody(const QString &body);

// The SMTP port as typed: a number's integer part; anything that is not a number gives 0, empty gives 25.
int portNumber(const QString &port);
// The login name: the one configured (blanks at both ends removed), or the whole sender address when none is.
QString loginName(const QString &senderAddress, const QString &configuredLogin);

// The preset table of mail domains and the submission host of each; localPartLogin marks the providers whose
// setup guides name the account without the domain, so that the login name is the part before "@".
struct DomainPreset {
    const char16_t *domain;
    const char16_t *host;
    bool localPartLogin = false;
};
const QList<DomainPreset> &domainPresets();
// The preset host for the domain of an address (spaces removed, half-width; the text after the first "@"),
// compared exactly; no value for a domain the table does not know.
std::optional<QString> presetHostFor(const QString &address);
// The login name a preset asks for: the part before "@" for a domain marked localPartLogin, else no value.
std::optional<QString> presetLoginFor(const QString &address);

} // namespace mailrules
} // namespace yw
