#include "ReferenceDatabase.h"

#include "common/DateText.h"
#include "excel/ExcelImport.h"
#include "store/PersonStore.h"
#include "tree/ChildList.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <vector>

namespace yw::bench
{

namespace
{

constexpr int TopGroups = 10;
constexpr int SubGroups = 10; // under each top group
constexpr int GroupCount = 3 + TopGroups + TopGroups * SubGroups + 1;

const char16_t *const Surnames[] = {u"王", u"李", u"张", u"刘", u"陈", u"杨", u"黄", u"赵", u"吴", u"周",
                                    u"徐", u"孙", u"马", u"朱", u"胡", u"郭", u"何", u"林", u"罗", u"高"};
const char16_t *const Given[] = {u"伟", u"芳", u"娜", u"秀英", u"敏", u"静", u"丽", u"强", u"磊",   u"军",
                                 u"洋", u"勇", u"艳", u"杰",   u"娟", u"涛", u"明", u"超", u"秀兰", u"霞"};
const char16_t *const Cities[] = {u"北京市朝阳区", u"上海市浦东新区", u"广州市天河区", u"成都市武侯区",
                                  u"杭州市西湖区", u"武汉市洪山区",   u"南京市鼓楼区", u"西安市雁塔区"};

QByteArray childList(const std::vector<int> &numbers)
{
    QByteArray b;
    b.reserve(qsizetype(numbers.size() * 4));
    for (int n : numbers) {
        const quint32 v = quint32(n);
        const char bytes[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
        b.append(bytes, 4);
    }
    return b;
}

QString pick(QRandomGenerator &rng, const char16_t *const *list, int size)
{
    return QString::fromUtf16(list[rng.bounded(size)]);
}

const char16_t *const Subjects[] = {u"拜访客户", u"电话回访", u"寄送样品", u"签订合同", u"催收货款",
                                    u"生日祝福", u"约见面谈", u"项目汇报", u"还书",     u"聚餐"};
const char16_t *const Contents[] = {u"带上样品和报价单", u"确认下半年的订货数量", u"", u"商谈合作细节",
                                    u"准备一份小礼物"};
const char16_t *const Strategies[] = {u"先电话预约", u"", u"请老张引荐", u"提前一天发短信确认"};
const char16_t *const Statuses[] = {u"待执行", u"待执行", u"待执行", u"待执行", u"已完成", u"已取消", u"已失败"};

// One to three current events near the reference day: one in twenty falls on the day itself, the others up to a
// year and a month either side; most are pending, a few are anniversaries with a date decades back.
QString currentEvents(QRandomGenerator &rng)
{
    QString events;
    for (int i = 0, n = rng.bounded(1, 4); i < n; ++i) {
        const bool anniversary = rng.bounded(20) == 0;
        QDate when = referenceToday().addDays(rng.bounded(20) == 0 ? 0 : rng.bounded(-400, 401));
        if (anniversary)
            when = when.addYears(-rng.bounded(20, 60));
        events +=
            QStringLiteral("%1■%2■%3■%4■%5■%6■%7■%8■◎")
                .arg(pick(rng, Subjects, 10), pick(rng, Contents, 5), pick(rng, Strategies, 4), text::dateText(when),
                     QString::number(rng.bounded(2) ? 0 : rng.bounded(1, 8)), QString::number(rng.bounded(3)),
                     pick(rng, Statuses, 7), anniversary ? QStringLiteral("真") : QStringLiteral("假"));
    }
    return events;
}

PersonRecord person(QRandomGenerator &rng, int number)
{
    PersonRecord r;
    const QString name =
        pick(rng, Surnames, 20) + pick(rng, Given, 20) + (rng.bounded(3) ? pick(rng, Given, 20) : QString());
    const QDate birthday = QDate(1950, 1, 1).addDays(rng.bounded(20000));
    const QString city = pick(rng, Cities, 8);
    r.setValue(F::项目编号, number);
    r.setValue(F::项目名称, name);
    r.setValue(F::姓名, name);
    r.setValue(F::性别, rng.bounded(10) == 0 ? Gender::Unknown : (rng.bounded(2) ? Gender::Male : Gender::Female));
    r.setValue(QStringLiteral("出生日"), text::dateText(birthday));
    r.setValue(QStringLiteral("生日准确"), rng.bounded(2) == 1);
    // A third keep their birthday in the lunar calendar; taken from the number so the random sequence stays as it was.
    r.setValue(QStringLiteral("显示农历"), number % 3 == 0);
    r.setValue(QStringLiteral("个人电话"), QStringLiteral("13%1").arg(rng.bounded(100000000, 999999999)));
    r.setValue(QStringLiteral("个人电邮"), QStringLiteral("user%1@example.com").arg(number));
    r.setValue(QStringLiteral("QQ号"), QString::number(rng.bounded(10000, 999999999)));
    r.setValue(QStringLiteral("居住地址"), city + QStringLiteral("幸福路%1号").arg(rng.bounded(1, 999)));
    r.setValue(QStringLiteral("与己关系"), rng.bounded(2) ? QStringLiteral("同学") : QStringLiteral("同事"));
    r.setValue(QStringLiteral("一般备注"),
               QStringLiteral("认识于%1年的一次聚会，为人热情，擅长沟通。").arg(1990 + rng.bounded(35)));
    r.setValue(QStringLiteral("单位名称"), city.left(2) + QStringLiteral("某某科技有限公司"));
    r.setValue(QStringLiteral("职位"), rng.bounded(2) ? QStringLiteral("经理") : QStringLiteral("工程师"));
    for (const char *level :
         {"职权级别", "商业收入", "技术级别", "人际能量", "诚信级别", "助人级别", "债务级别", "违法风险", "关系级别"})
        r.setValue(QString::fromUtf8(level), rng.bounded(0, 8));
    if (rng.bounded(4) == 0)
        r.setValue(QStringLiteral("当前事务"), currentEvents(rng));
    if (rng.bounded(8) == 0)
        r.setValue(QStringLiteral("历史事务"),
                   QStringLiteral("参加婚礼■送了礼金■■%1■0■0■已完成■假■◎")
                       .arg(text::dateText(referenceToday().addDays(-rng.bounded(1, 1500)))));
    if (rng.bounded(10) == 0)
        r.setValue(QStringLiteral("需求商品"), QStringLiteral("办公用纸■A4■箱■120■◎打印机墨盒■黑色■个■80■◎"));
    if (rng.bounded(10) == 0)
        r.setValue(QStringLiteral("图片资料"), QStringLiteral("⊙合影%1.jpg◎").arg(number));
    return r;
}

bool generate(const QString &path, const ReferenceShape &shape)
{
    QRandomGenerator rng(20261213);
    PersonStore store;
    if (!store.create(path) || store.open(path, {}, ShareMode::Shared) != OpenResult::Success)
        return false;
    StoreTransaction tx(store);

    // Numbers: 1 root, 2..4 common groups, then top groups, sub groups and the big group, then persons.
    const int firstTop = 5;
    const int firstSub = firstTop + TopGroups;
    const int bigGroup = firstSub + TopGroups * SubGroups;
    const int firstPerson = bigGroup + 1;
    const int persons = shape.persons;
    const int big = std::min(shape.bigGroupChildren, persons / 2);

    std::vector<std::vector<int>> children(size_t(firstPerson + persons));
    children[1] = {2, 3, 4};
    for (int t = 0; t < TopGroups; ++t)
        for (int s = 0; s < SubGroups; ++s)
            children[size_t(firstTop + t)].push_back(firstSub + t * SubGroups + s);
    children[size_t(firstTop)].push_back(bigGroup);
    for (int p = 0; p < persons; ++p) {
        const int number = firstPerson + p;
        const int parent = p < big ? bigGroup : firstSub + rng.bounded(TopGroups * SubGroups);
        children[size_t(parent)].push_back(number);
        // Some persons are listed under a second group as well.
        if (rng.bounded(20) == 0)
            children[size_t(firstSub + rng.bounded(TopGroups * SubGroups))].push_back(number);
        // And some persons have a few children of their own (a family).
        if (p > 10 && rng.bounded(50) == 0)
            children[size_t(number)].push_back(firstPerson + rng.bounded(p));
    }
    for (int g = 2; g <= 4; ++g)
        children[size_t(g)].push_back(firstPerson + g);

    auto group = [&](int number, const QString &name, int top) {
        PersonRecord r;
        r.setValue(F::项目编号, number);
        r.setValue(F::项目名称, name);
        r.setValue(F::性别, Gender::Group);
        r.setValue(F::顶层位置号, top);
        r.setValue(F::子项编号数据, childList(children[size_t(number)]));
        return store.appendRecord(r);
    };
    PersonRecord root = PersonRecord::rootRecord();
    root.setValue(F::子项编号数据, childList(children[1]));
    bool ok = store.appendRecord(root);
    const char16_t *common[] = {u"亲人", u"朋友", u"同事"};
    for (int g = 0; g < 3; ++g)
        ok = ok && group(2 + g, QString::fromUtf16(common[g]), 0);
    for (int t = 0; t < TopGroups; ++t)
        ok = ok && group(firstTop + t, QStringLiteral("圈子%1").arg(t + 1), t + 2);
    for (int s = 0; s < TopGroups * SubGroups; ++s)
        ok = ok && group(firstSub + s, QStringLiteral("小组%1").arg(s + 1), 0);
    ok = ok && group(bigGroup, QStringLiteral("大客户群"), 0);
    for (int p = 0; ok && p < persons; ++p) {
        PersonRecord r = person(rng, firstPerson + p);
        r.setValue(F::子项编号数据, childList(children[size_t(firstPerson + p)]));
        ok = store.appendRecord(r);
    }
    return ok && tx.commit();
}

} // namespace

QDate referenceToday()
{
    return {2026, 12, 13};
}

int firstPersonNumber(const ReferenceShape &)
{
    return 5 + TopGroups + TopGroups * SubGroups + 1;
}

int bigGroupNumber(const ReferenceShape &shape)
{
    return firstPersonNumber(shape) - 1;
}

QString scratchPath(const QString &name)
{
    static QTemporaryDir dir;
    return dir.filePath(name);
}

QString scratchCopy(const ReferenceShape &shape, const QString &name)
{
    const QString source = referenceDatabase(shape);
    const QString copy = scratchPath(name);
    QFile::remove(copy);
    return !source.isEmpty() && QFile::copy(source, copy) ? copy : QString();
}

std::vector<int> plainInsertRows(sqlite3 *db, const std::vector<excelimport::ImportRow> &rows)
{
    sqlite3_stmt *maximum = nullptr;
    sqlite3_prepare_v2(db, "SELECT max(\"项目编号\") FROM \"缘网簿\"", -1, &maximum, nullptr);
    sqlite3_step(maximum);
    int number = sqlite3_column_int(maximum, 0);
    sqlite3_finalize(maximum);

    QHash<QString, sqlite3_stmt *> statements; // by the row's field list
    std::vector<int> numbers;
    numbers.reserve(rows.size());
    for (const auto &row : rows) {
        // The fields writeRows writes for the row, in its order.
        QString columns = QStringLiteral("\"项目编号\", \"项目名称\", \"姓名\", \"性别\"");
        QString places = QStringLiteral("?1, ?2, ?2, ?3");
        int next = 4;
        auto add = [&](const QString &field) {
            columns += QStringLiteral(", \"%1\"").arg(field);
            places += QStringLiteral(", ?%1").arg(next++);
        };
        if (!row.birthday.isEmpty())
            add(QStringLiteral("出生日"));
        if (!row.birthday.isEmpty() && row.birthdayExact)
            add(QStringLiteral("生日准确"));
        if (!row.portrait.isEmpty())
            add(QStringLiteral("头像"));
        for (const auto &field : row.fields)
            add(field.first);
        sqlite3_stmt *&s = statements[columns];
        if (!s) {
            const QByteArray sql =
                QStringLiteral("INSERT INTO \"缘网簿\" (%1) VALUES (%2)").arg(columns, places).toUtf8();
            sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr);
        }
        int at = 1;
        auto text = [&](const QString &value) {
            const QByteArray bytes = value.toUtf8();
            sqlite3_bind_text(s, at++, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        };
        sqlite3_bind_int(s, at++, ++number);
        text(row.name);
        text(row.gender);
        if (!row.birthday.isEmpty())
            text(row.birthday);
        if (!row.birthday.isEmpty() && row.birthdayExact)
            sqlite3_bind_int(s, at++, 1);
        if (!row.portrait.isEmpty())
            sqlite3_bind_blob(s, at++, row.portrait.constData(), int(row.portrait.size()), SQLITE_TRANSIENT);
        for (const auto &field : row.fields)
            text(field.second);
        sqlite3_step(s);
        sqlite3_reset(s);
        numbers.push_back(number);
    }
    for (sqlite3_stmt *s : statements)
        sqlite3_finalize(s);
    return numbers;
}

void plainAppendChildren(sqlite3 *db, int parent, const std::vector<int> &numbers)
{
    sqlite3_stmt *read = nullptr, *write = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid, \"子项编号数据\" FROM \"缘网簿\" WHERE \"项目编号\" = ?1 LIMIT 1", -1, &read,
                       nullptr);
    sqlite3_bind_int(read, 1, parent);
    sqlite3_step(read);
    const qint64 row = sqlite3_column_int64(read, 0);
    const QByteArray list = childlist::append(
        QByteArray(static_cast<const char *>(sqlite3_column_blob(read, 1)), sqlite3_column_bytes(read, 1)), numbers);
    sqlite3_finalize(read);
    sqlite3_prepare_v2(db, "UPDATE \"缘网簿\" SET \"子项编号数据\" = ?1 WHERE rowid = ?2", -1, &write, nullptr);
    sqlite3_bind_blob(write, 1, list.constData(), int(list.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(write, 2, row);
    sqlite3_step(write);
    sqlite3_finalize(write);
}

namespace
{

// A copy of the plain file under SQLCipher's passphrase derivation, written by SQLCipher's export.
bool exportWithPassphrase(const QString &plain, const QString &target, const QString &password)
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(plain.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
              SQLITE_OK;
    sqlite3_stmt *attach = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "ATTACH DATABASE ?1 AS keyed KEY ?2", -1, &attach, nullptr) == SQLITE_OK;
    const QByteArray file = target.toUtf8();
    const QByteArray pass = password.toUtf8();
    if (ok) {
        sqlite3_bind_text(attach, 1, file.constData(), int(file.size()), SQLITE_STATIC);
        sqlite3_bind_text(attach, 2, pass.constData(), int(pass.size()), SQLITE_STATIC);
        ok = sqlite3_step(attach) == SQLITE_DONE;
    }
    sqlite3_finalize(attach);
    ok = ok && sqlite3_exec(db, "SELECT sqlcipher_export('keyed'); DETACH DATABASE keyed", nullptr, nullptr, nullptr) ==
                   SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace

QString referenceDatabase(const ReferenceShape &shape, const QString &password, Keying keying)
{
    const QString folder = QDir::temp().filePath(QStringLiteral("yw-bench"));
    QDir().mkpath(folder);
    const QString base = QStringLiteral("%1/ref-v2f-%2-%3").arg(folder).arg(shape.persons).arg(shape.bigGroupChildren);
    const QString plain = base + QStringLiteral(".edb");
    if (!QFile::exists(plain)) {
        const QString partial = base + QStringLiteral(".partial.edb");
        if (!generate(partial, shape) || !QFile::rename(partial, plain))
            return {};
    }
    if (password.isEmpty())
        return plain;
    // The keying is in the name, so a copy keyed another way is never taken for this one.
    const QString suffix = keying == Keying::Store ? QStringLiteral("-argon2id-v1") : QStringLiteral("-pbkdf2");
    const QString locked = base + suffix + QStringLiteral(".edb");
    if (!QFile::exists(locked)) {
        const QString partial = base + suffix + QStringLiteral(".partial.edb");
        QFile::remove(partial);
        if (keying == Keying::Store) {
            PersonStore store;
            if (!QFile::copy(plain, partial) || store.open(partial, {}, ShareMode::Shared) != OpenResult::Success ||
                !store.setPassword(password))
                return {};
        } else if (!exportWithPassphrase(plain, partial, password)) {
            return {};
        }
        QFile::rename(partial, locked);
    }
    return locked;
}

void timePlainImport(benchmark::State &state, const std::function<QString()> &freshFile,
                     const std::vector<excelimport::ImportRow> &rows, int parent)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshFile();
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        const std::vector<int> numbers = plainInsertRows(db, rows);
        plainAppendChildren(db, parent, numbers);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

} // namespace yw::bench
