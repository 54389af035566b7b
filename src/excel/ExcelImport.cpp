#include "excel/ExcelImport.h"

#include "common/DateText.h"
#include "common/ListSeparators.h"
#include "common/Numbers.h"
#include "common/TextRules.h"
#include "store/PersonStore.h"
#include "tree/ChildList.h"
#include "tree/TreeStore.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace yw::excelimport
{

namespace
{

const QString AgeTarget = QStringLiteral("年龄");
const QString IdTarget = QStringLiteral("身份证");

// Five empty cells in a row end a header row and the name column.
constexpr int EmptyRun = 5;

// The field of every accepted header text.
const QHash<QString, QString> &headerTable()
{
    static const QHash<QString, QString> table = [] {
        const std::vector<std::pair<QString, std::vector<const char16_t *>>> rows = {
            {AgeTarget, {u"年龄", u"岁", u"岁数"}},
            {IdTarget, {u"身份证号", u"身份证号码", u"身份证件号", u"身份证"}},
            {F::姓名, {u"姓名", u"名字", u"用户名", u"用户姓名", u"客户名", u"客户姓名"}},
            {F::性别, {u"性别", u"男女"}},
            {F::出生日, {u"生日", u"出生日", u"出生日期", u"出生年月日"}},
            {F::婚姻, {u"婚姻", u"婚否", u"结婚", u"已婚", u"未婚", u"成家"}},
            {F::个人电话,
             {u"手机", u"手机号", u"手机号码", u"移动电话", u"个人电话", u"电话号码", u"私人电话", u"手机1", u"手机号1",
              u"手机号码1", u"移动电话1", u"个人电话1", u"电话号码1", u"私人电话1"}},
            {F::个人电话2,
             {u"手机2", u"手机号2", u"手机号码2", u"移动电话2", u"个人电话2", u"电话号码2", u"私人电话2"}},
            {F::QQ号, {u"QQ", u"QQ号", u"腾讯QQ"}},
            {F::微信号, {u"微信", u"微信号"}},
            {F::个人电邮, {u"电子信箱",     u"电子邮箱",     u"电子邮件",      u"电子邮件地址", u"常用邮箱",
                           u"常用电子邮箱", u"常用电子信箱", u"E-mail",        u"e-mail",       u"Email",
                           u"email",        u"常用E-mail",   u"常用用e-mail",  u"E-mail地址",   u"e-mail地址",
                           u"电子信箱1",    u"电子邮箱1",    u"电子邮件地址1", u"E-mail1",      u"e-mail1"}},
            {F::个人电邮2,
             {u"电子信箱2", u"电子邮箱2", u"E-mail2", u"e-mail2", u"备用E-mail", u"备用Email", u"备用e-mail",
              u"备用Email地址", u"备用e-mail地址", u"备用电子信箱", u"备用电子邮箱", u"备用信箱", u"备用邮箱",
              u"备用电子邮件地址", u"备用邮件地址"}},
            {F::个人主页, {u"个人主页", u"个人网页", u"个人网站", u"个人主页1", u"个人网页1", u"个人网站1"}},
            {F::个人主页2, {u"个人主页2", u"个人网页2", u"个人网站2"}},
            {F::称呼称谓, {u"称呼称谓", u"称呼", u"称谓"}},
            {F::与己关系, {u"与己关系", u"关系"}},
            {F::居住地址, {u"居住地址", u"住址", u"居住地"}},
            {F::工作地址, {u"工作地址", u"工作地点", u"做事地点", u"办事地点"}},
            {F::通讯地址, {u"通讯地址", u"通信地址"}},
            {F::一般备注, {u"一般备注", u"备注"}},
            {F::英文名, {u"英文名"}},
            {F::网名, {u"网名"}},
            {F::昵称, {u"昵称"}},
            {F::身高体重, {u"身高体重", u"身高"}},
            {F::爱好, {u"爱好", u"嗜好", u"兴趣"}},
            {F::特长, {u"特长", u"擅长"}},
            {F::学历, {u"学历", u"最高学历"}},
            {F::毕业院校, {u"毕业院校", u"毕业学校"}},
            {F::配偶, {u"配偶", u"爱人", u"丈夫", u"老公", u"妻子", u"老婆"}},
            {F::家庭成员, {u"家庭成员", u"家人"}},
            {F::家庭住址, {u"家庭住址", u"家庭地址", u"家庭地点"}},
            {F::家址邮编, {u"家址邮编", u"家庭邮编"}},
            {F::国家地区, {u"国家地区", u"地区", u"国家"}},
            {F::家庭电话, {u"家庭电话"}},
            {F::家庭电话2, {u"家庭电话2"}},
            {F::个人备注, {u"个人备注"}},
            {F::职业类型, {u"职业类型"}},
            {F::单位名称, {u"单位名称", u"商户名称", u"打工单位", u"生产单位", u"学校名称"}},
            {F::单位地址, {u"单位地址", u"商户地址", u"学校地址"}},
            {F::单位邮编, {u"单位邮编", u"邮编"}},
            {F::职业, {u"职业", u"职业/工种", u"专业"}},
            {F::职位, {u"职位", u"职务"}},
            {F::部门, {u"部门", u"业务范围", u"生产项目", u"届/系"}},
            {F::办公室, {u"办公室", u"主要产品", u"岗位", u"班级"}},
            {F::领导, {u"领导", u"负责人", u"领导/老板", u"老板", u"主管", u"科主任", u"车间主任", u"经理"}},
            {F::同事, {u"同事", u"同学", u"主要人员", u"战友", u"同事/战友", u"主要成员"}},
            {F::工作内容, {u"工作内容", u"工作范围", u"专业简介"}},
            {F::单位电话, {u"单位电话", u"业务电话", u"学校电话"}},
            {F::单位电话2, {u"单位电话2", u"业务电话2", u"学校电话2"}},
            {F::客服微信, {u"客服微信", u"业务微信"}},
            {F::客服QQ, {u"客服QQ", u"业务QQ"}},
            {F::单位电邮, {u"单位电邮", u"业务电邮", u"学校电邮"}},
            {F::单位电邮2, {u"单位电邮2", u"业务电邮2", u"学校电邮2"}},
            {F::单位主页, {u"单位主页", u"业务主页", u"学校主页"}},
            {F::单位主页2, {u"单位主页2", u"业务主页2", u"学校主页2"}},
            {F::职业备注, {u"职业备注"}},
        };
        QHash<QString, QString> t;
        for (const auto &[target, headers] : rows)
            for (const char16_t *h : headers)
                t.insert(QString::fromUtf16(h), target);
        return t;
    }();
    return table;
}

const QHash<QString, QString> &careerTable()
{
    static const QHash<QString, QString> table = [] {
        const std::vector<std::pair<const char16_t *, std::vector<const char16_t *>>> rows = {
            {u"政府机关单位人员",
             {u"政府机关单位人员", u"行政", u"警察", u"城市管理", u"检察官", u"法官", u"城管", u"官员", u"执法"}},
            {u"企业事业单位人员",
             {u"企业事业单位人员", u"企业", u"事业", u"医生", u"教师", u"教授", u"护士", u"卫生", u"防疫"}},
            {u"农林牧渔业", {u"农林牧渔业", u"农民", u"农业", u"林业", u"牧民", u"渔民", u"渔业"}},
            {u"个体、自由职业", {u"个体、自由职业", u"个体户", u"自由职业", u"商人"}},
            {u"打工者", {u"打工者", u"打工", u"打工仔", u"临时工"}},
            {u"部队", {u"部队", u"军人", u"军队"}},
            {u"学生", {u"学生", u"大学生", u"中学生", u"小学生"}},
        };
        QHash<QString, QString> t;
        for (const auto &[stored, texts] : rows)
            for (const char16_t *text : texts)
                t.insert(QString::fromUtf16(text), QString::fromUtf16(stored));
        return t;
    }();
    return table;
}

QString cell(const InputBook &book, int sheet, int row, int column)
{
    return cleanedCell(book.cellText(sheet, row, column));
}

bool hasNameHeader(const InputBook &book, int sheet)
{
    for (int column = 0, empty = 0; empty < EmptyRun; ++column) {
        const QString header = cell(book, sheet, 0, column);
        if (header.isEmpty()) {
            ++empty;
            continue;
        }
        empty = 0;
        if (isNameHeader(header))
            return true;
    }
    return false;
}

// The first of count consecutive item numbers for new records: every number the import hands out comes from here.
// The file's highest number is raised over all of them in the import's transaction, so none is ever reused.
int reserveItemNumbers(PersonStore &store, int count)
{
    TreeStore tree(store);
    const int first = tree.allocateItemNumber();
    return count <= 0 || tree.raiseHighestNumber(first + count - 1) ? first : -1;
}

} // namespace

QString targetOfHeader(const QString &header)
{
    return headerTable().value(header);
}

bool isNameHeader(const QString &header)
{
    return targetOfHeader(header) == F::姓名;
}

QString normalisedCareerType(const QString &text)
{
    return careerTable().value(text);
}

QString normalisedGender(const QString &text)
{
    if (text == Gender::Male || text == QStringLiteral("男性"))
        return Gender::Male;
    if (text == Gender::Female || text == QStringLiteral("女性"))
        return Gender::Female;
    return Gender::Unknown;
}

QString cleanedCell(const QString &text)
{
    return listsep::removeSeparators(text::removeAllSpaces(text));
}

QDate parseDate(const QString &text)
{
    // Spaces are gone by now, so a time of day follows the date directly.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})(?:年(\\d{1,2})月(\\d{1,2})日?|([-/.])(\\d{1,2})\\4(\\d{1,2})|(\\d{2})(\\d{2}))"
                       "(?:[T]?\\d{1,2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?)?$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    const int year = m.captured(1).toInt();
    for (int first : {2, 5, 7})
        if (m.hasCaptured(first) && !m.captured(first).isEmpty())
            return QDate(year, m.captured(first).toInt(), m.captured(first + 1).toInt());
    return {};
}

QDate birthdayOfIdNumber(const QString &idNumber, const QDate &today)
{
    const QString digits = idNumber.mid(6, 8);
    static const QRegularExpression eight(QStringLiteral("^\\d{8}$"));
    if (!eight.match(digits).hasMatch())
        return {};
    const QDate date(digits.left(4).toInt(), digits.mid(4, 2).toInt(), digits.mid(6, 2).toInt());
    return date.isValid() && date <= today ? date : QDate();
}

QDate birthdayOfAge(const QString &age, const QDate &today)
{
    QString number = age;
    number.remove(QStringLiteral("岁"));
    number = number.trimmed();
    if (number.isEmpty() || !number.at(0).isDigit())
        return {};
    const qint64 years = num::truncToInt(num::leadingNumber(number));
    return years <= 9999 ? today.addYears(-int(years)) : QDate();
}

ImportSheet readSheet(const InputBook *book, const QDate &today, const std::atomic<bool> *cancel)
{
    ImportSheet result;
    if (!book)
        return result;
    const auto cancelled = [&] {
        if (!cancel || !cancel->load(std::memory_order_relaxed))
            return false;
        result = {};
        result.status = ImportSheet::Status::Unreadable;
        result.reason = QStringLiteral("导入已取消。");
        return true;
    };
    for (int s = 0; s < book->sheetCount() && result.sheet < 0; ++s)
        if (hasNameHeader(*book, s))
            result.sheet = s;
    if (result.sheet < 0)
        return result;
    const int sheet = result.sheet;

    QHash<QString, int> columns; // target → column; a later (further right) column replaces an earlier one
    for (int column = 0, empty = 0; empty < EmptyRun; ++column) {
        const QString header = cell(*book, sheet, 0, column);
        if (header.isEmpty()) {
            ++empty;
            continue;
        }
        empty = 0;
        if (const QString target = targetOfHeader(header); !target.isEmpty())
            columns.insert(target, column);
    }
    const int nameColumn = columns.value(F::姓名);

    int last = 0;
    for (int row = 0, empty = 0; empty < EmptyRun; ++row) {
        if (cell(*book, sheet, row, nameColumn).isEmpty()) {
            ++empty;
        } else {
            empty = 0;
            last = row;
        }
    }

    // A row without a name is an entry (and is reported as skipped) when a column the import takes holds
    // something; so is a named row after the end of the list.
    const std::vector<int> taken(columns.cbegin(), columns.cend());
    const auto skip = [&](int row, const QString &why) {
        if (result.skippedDetail.size() < SkippedDetailCount)
            result.skippedDetail.append(QStringLiteral("第%1行：%2").arg(row + 1).arg(why));
        ++result.skipped;
    };
    const auto holdsSomething = [&](int row) {
        return std::any_of(taken.begin(), taken.end(), [&](int c) { return !cell(*book, sheet, row, c).isEmpty(); });
    };
    const auto skipAfterTheEnd = [&] {
        for (int row = last + 1; row < book->rowCount(sheet); ++row) {
            if (row % 4096 == 0 && cancelled())
                return false;
            if (!cell(*book, sheet, row, nameColumn).isEmpty())
                skip(row, QStringLiteral("在连续%1行没有姓名之后，名单已在此前结束").arg(EmptyRun));
            else if (holdsSomething(row))
                skip(row, QStringLiteral("没有姓名"));
        }
        return true;
    };

    if (last < 1) {
        result.status = ImportSheet::Status::HeaderOnly;
        return result;
    }

    // The plain fields in schema order, so that every row writes them in the same order.
    std::vector<std::pair<QString, int>> plain;
    for (const FieldSpec &f : PersonRecord::schema())
        if (f.name != F::姓名 && f.name != F::性别 && f.name != F::出生日 && columns.contains(f.name))
            plain.emplace_back(f.name, columns.value(f.name));
    const auto column = [&](const QString &target) { return columns.contains(target) ? columns.value(target) : -1; };
    const int genderColumn = column(F::性别);
    const int birthdayColumn = column(F::出生日);
    const int idColumn = column(IdTarget);
    const int ageColumn = column(AgeTarget);

    result.status = ImportSheet::Status::Ready;
    for (int row = 1; row <= last; ++row) {
        if (row % 4096 == 0 && cancelled())
            return result;
        ImportRow person;
        person.name = cell(*book, sheet, row, nameColumn);
        if (person.name.isEmpty()) {
            if (holdsSomething(row))
                skip(row, QStringLiteral("没有姓名"));
            continue;
        }
        person.gender = genderColumn < 0 ? Gender::Unknown : normalisedGender(cell(*book, sheet, row, genderColumn));
        QDate birthday;
        if (birthdayColumn >= 0)
            birthday = parseDate(cell(*book, sheet, row, birthdayColumn));
        else if (idColumn >= 0)
            birthday = birthdayOfIdNumber(cell(*book, sheet, row, idColumn), today);
        else if (ageColumn >= 0)
            birthday = birthdayOfAge(cell(*book, sheet, row, ageColumn), today);
        person.birthday = text::dateText(birthday);
        person.fields.reserve(plain.size());
        for (const auto &[field, c] : plain) {
            const QString text = cell(*book, sheet, row, c);
            person.fields.emplace_back(field, field == F::职业类型 ? normalisedCareerType(text) : text);
        }
        result.rows.push_back(std::move(person));
    }
    skipAfterTheEnd();
    return result;
}

QString countsText(const ImportCounts &counts)
{
    QString text =
        QStringLiteral("新增%1人、更新%2人、跳过%3人。").arg(counts.added).arg(counts.updated).arg(counts.skipped);
    if (counts.unchanged > 0)
        text += QStringLiteral("另有%1人没有需要填写或更改的内容。").arg(counts.unchanged);
    return text;
}

QString summaryText(const ImportSheet &sheet, const ImportCounts &counts)
{
    QString text = countsText(counts);
    if (sheet.skipped <= 0)
        return text;
    text += QStringLiteral("\n文件中另有%1项没有导入").arg(sheet.skipped) +
            (sheet.skippedDetail.isEmpty() ? QStringLiteral("。") : QStringLiteral("："));
    for (const QString &line : sheet.skippedDetail)
        text += u'\n' + line;
    if (sheet.skipped > sheet.skippedDetail.size() && !sheet.skippedDetail.isEmpty())
        text += QStringLiteral("\n……");
    return text;
}

ImportResult writeRows(PersonStore &store, const std::vector<ImportRow> &rows, std::optional<int> parent,
                       const std::function<void(int, int)> &progress, const std::atomic<bool> *cancel)
{
    ImportResult result;
    const auto cancelled = [&] { return cancel && cancel->load(std::memory_order_relaxed); };
    auto fail = [&](const QString &why) {
        result.error = why;
        result.people.clear();
        return result;
    };
    StoreTransaction tx(store);
    if (parent && !store.findRecord(*parent))
        return fail(QStringLiteral("找不到要导入到其下的项目。"));
    TreeStore tree(store);
    int number = reserveItemNumbers(store, int(rows.size()));
    if (number < 0)
        return fail(store.lastError());
    int position = parent ? 0 : tree.allocateTopPosition();
    std::vector<int> numbers;
    numbers.reserve(rows.size());
    result.people.reserve(rows.size());
    const int total = int(rows.size());
    for (int i = 0; i < total; ++i) {
        if (cancelled())
            break;
        const ImportRow &row = rows[size_t(i)];
        std::vector<std::pair<QString, QVariant>> values = {
            {F::项目编号, number},
            {F::项目名称, row.name},
            {F::姓名, row.name},
            {F::性别, row.gender},
        };
        if (!parent)
            values.emplace_back(F::顶层位置号, position++);
        if (!row.birthday.isEmpty()) {
            values.emplace_back(F::出生日, row.birthday);
            if (row.birthdayExact)
                values.emplace_back(F::生日准确, true);
        }
        if (!row.portrait.isEmpty())
            values.emplace_back(F::头像, row.portrait);
        for (const auto &[field, text] : row.fields)
            values.emplace_back(field, text);
        if (!store.addBlankRecord() || !store.write(values))
            return fail(store.lastError());
        numbers.push_back(number);
        result.people.push_back({number, row.name, row.gender});
        ++number;
        if (progress && (i % 256 == 255 || i + 1 == total))
            progress(i + 1, total);
    }
    // The transaction is rolled back when the flow is cancelled, however late.
    if (cancelled()) {
        result.cancelled = true;
        return fail(QStringLiteral("导入已取消。"));
    }
    if (parent &&
        (!store.findRecord(*parent) ||
         !store.write(F::子项编号数据, childlist::append(store.read(F::子项编号数据).toByteArray(), numbers))))
        return fail(store.lastError());
    if (!tx.commit())
        return fail(store.lastError());
    result.ok = true;
    return result;
}

} // namespace yw::excelimport
