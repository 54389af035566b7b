#include "excel/ExcelExport.h"

#include "common/TextRules.h"
#include "pages/CareerTypes.h"
#include "pages/ContactFields.h"
#include "store/PersonStore.h"
#include "tree/ChildList.h"

#include <QHash>

#include <algorithm>

namespace yw::excelexport
{

namespace
{

// Up to this many people are looked up one by one; more are read in one pass over the store.
constexpr size_t DirectLookups = 256;

// Rows looked at to size the columns; the widths only need to fit what the user sees first.
constexpr int WidthSampleRows = 200;

std::optional<Entry> entryOf(PersonStore &store, int number, bool personsOnly)
{
    if (!store.findRecord(number))
        return std::nullopt;
    if (personsOnly && store.read(F::性别).toString() == Gender::Group)
        return std::nullopt;
    return Entry{number, store.read(F::职业类型).toString()};
}

// The caption the career page's label set gives a relabelled field; none for a field it does not relabel.
std::optional<QString> careerCaption(const QString &field, const std::optional<CareerLabels> &labels)
{
    static const QStringList relabelled = {
        F::单位名称, F::单位地址, F::部门, F::办公室, F::领导, F::同事, F::工作内容,
    };
    const bool contact = contact::prefixedFields().contains(field);
    if (!contact && !relabelled.contains(field))
        return std::nullopt;
    if (!labels)
        return QString();
    if (contact)
        return contact::captionOf(field, labels->prefix);
    const QString texts[] = {labels->name,   labels->address,    labels->department, labels->office,
                             labels->leader, labels->colleagues, labels->workContent};
    return texts[relabelled.indexOf(field)];
}

} // namespace

std::vector<Entry> chooseEntries(PersonStore &store, int number, Choice choice)
{
    std::vector<Entry> entries;
    if (choice != Choice::Children)
        if (auto self = entryOf(store, number, false))
            entries.push_back(*self);
    if (choice != Choice::ThisPerson && store.findRecord(number))
        for (int child : childlist::decode(store.read(F::子项编号数据).toByteArray()))
            if (auto entry = entryOf(store, child, true))
                entries.push_back(*entry);
    return entries;
}

std::optional<QString> chooseCategory(const std::vector<Entry> &entries)
{
    // CareerTypes lists the empty type first, then the seven types in the order of preference.
    for (int item = 0; item < int(CareerTypes::items().size()); ++item) {
        const QString type = CareerTypes::typeOfItem(item);
        if (std::any_of(entries.begin(), entries.end(), [&](const Entry &e) { return e.careerType == type; }))
            return type;
    }
    return std::nullopt;
}

QString caption(int position, const QString &careerType)
{
    if (position < 1 || position > PersonRecord::FieldCount)
        return {};
    const QString field = PersonRecord::schema()[size_t(position - 1)].name;
    if (field == F::出生日)
        return QStringLiteral("公历出生日");
    if (field == F::单位邮编)
        return QStringLiteral("邮编");
    return careerCaption(field, CareerTypes::labels(careerType)).value_or(field);
}

std::vector<Column> columnsFor(const std::optional<QString> &category)
{
    std::vector<Column> columns;
    if (!category)
        return columns;
    QStringList listed;
    for (int position = FirstField; position <= LastField; ++position) {
        const QString text = caption(position, *category);
        if (listed.contains(text))
            continue;
        listed.append(text);
        columns.push_back({text, position});
    }
    return columns;
}

Table buildTable(PersonStore &store, const std::vector<Entry> &entries, const std::vector<Column> &ticked,
                 const std::function<void(int, int)> &progress)
{
    Table table;
    std::vector<int> fields; // a position repeating the one before it is not taken twice
    for (const Column &c : ticked) {
        table.header.append(c.caption);
        if (fields.empty() || fields.back() != c.position)
            fields.push_back(c.position);
    }
    if (entries.empty() || fields.empty())
        return table;

    QStringList names;
    for (int f : fields)
        names.append(PersonRecord::schema()[size_t(f - 1)].name);
    // The caption stands in for an empty name; it is read after the ticked fields.
    const qsizetype nameField = names.indexOf(F::姓名);
    const auto orCaption = [&](size_t k, const QString &text, const std::function<QString()> &caption) {
        return qsizetype(k) == nameField && text.isEmpty() ? caption() : text;
    };
    // For each career type met: for each field, the header columns that take its value.
    QHash<QString, std::vector<std::vector<int>>> placesByType;
    auto placesFor = [&](const QString &type) -> const std::vector<std::vector<int>> & {
        auto it = placesByType.find(type);
        if (it != placesByType.end())
            return it.value();
        std::vector<std::vector<int>> places(fields.size());
        for (size_t k = 0; k < fields.size(); ++k) {
            const QString text = caption(fields[k], type);
            for (int j = 0; j < table.header.size() && !text.isEmpty(); ++j)
                if (table.header.at(j) == text)
                    places[k].push_back(j);
        }
        return placesByType.insert(type, places).value();
    };
    // The row of a person from the career type and the value of field k.
    auto rowOf = [&](const QString &type, const std::function<QString(size_t)> &value) {
        QStringList row;
        row.resize(table.header.size());
        const auto &places = placesFor(type);
        for (size_t k = 0; k < fields.size(); ++k) {
            if (places[k].empty())
                continue;
            const QString text = value(k);
            for (int j : places[k])
                row[j] = text;
        }
        return row;
    };
    const int total = int(entries.size());
    std::vector<std::optional<QStringList>> rows(entries.size());

    if (entries.size() <= DirectLookups) {
        // A few people: each found by its number from the first record on.
        for (int i = 0; i < total; ++i) {
            store.goFirst();
            if (store.find(F::项目编号, entries[size_t(i)].number))
                rows[size_t(i)] = rowOf(store.read(F::职业类型).toString(), [&](size_t k) {
                    return orCaption(k, store.read(names.at(qsizetype(k))).toString(),
                                     [&] { return store.read(F::项目名称).toString(); });
                });
            if (progress && i + 1 == total)
                progress(total, total);
        }
    } else {
        // Many people: one pass over the store reads them all, taking the first record with each number, as a
        // search from the first record would.
        QHash<int, std::vector<size_t>> wanted;
        for (size_t i = 0; i < entries.size(); ++i)
            wanted[entries[i].number].push_back(i);
        int found = 0;
        const QStringList scanned = QStringList{F::项目编号, F::职业类型} + names + QStringList{F::项目名称};
        const int captionColumn = int(scanned.size()) - 1;
        store.scan(scanned, [&](const ScanRow &r) {
            const auto it = wanted.find(r.integer(0));
            if (it == wanted.end())
                return true;
            const QStringList row = rowOf(r.text(1), [&](size_t k) {
                return orCaption(k, r.text(int(k) + 2), [&] { return r.text(captionColumn); });
            });
            for (size_t i : it.value()) {
                rows[i] = row;
                ++found;
            }
            wanted.erase(it);
            if (progress && (found % 256 == 0 || wanted.isEmpty()))
                progress(found, total);
            return !wanted.isEmpty();
        });
    }
    for (auto &row : rows)
        if (row)
            table.rows.push_back(std::move(*row));
    return table;
}

Outcome writeTable(const Table &table, const QString &path, BookFormat format, const WorkbookBridge &bridge)
{
    auto failed = [](const QString &reason) {
        return Outcome{false, FailedPrefix + (reason.isEmpty() ? QStringLiteral("无法写入文件。") : reason)};
    };
    std::unique_ptr<OutputBook> book = bridge.create(format);
    if (!book)
        return failed({});
    if (qsizetype(table.rows.size()) + 1 > book->maxRows() || table.header.size() > book->maxColumns())
        return failed(format == BookFormat::Xls
                          ? QStringLiteral("EXCEL(*.xls)文件最多容纳%1人，请改存为EXCEL 2007(*.xlsx)文件。")
                                .arg(book->maxRows() - 1)
                          : QStringLiteral("人数超过了EXCEL文件的容量。"));
    std::vector<int> widths(size_t(table.header.size()), 0);
    auto measure = [&](int column, const QString &text) {
        const QString firstLine = text.section(u'\n', 0, 0);
        widths[size_t(column)] = std::max(widths[size_t(column)], text::gbByteLength(firstLine));
    };
    for (int j = 0; j < table.header.size(); ++j) {
        book->writeText(0, j, table.header.at(j));
        measure(j, table.header.at(j));
    }
    for (int r = 0; r < int(table.rows.size()); ++r) {
        const QStringList &row = table.rows[size_t(r)];
        for (int j = 0; j < row.size() && j < table.header.size(); ++j) {
            book->writeText(r + 1, j, row.at(j));
            if (r < WidthSampleRows)
                measure(j, row.at(j));
        }
    }
    for (int j = 0; j < int(widths.size()); ++j)
        book->setColumnWidth(j, std::clamp(widths[size_t(j)] + 2, 8, 50));
    QString reason;
    if (!book->save(path, &reason))
        return failed(reason);
    return {true, DoneText};
}

} // namespace yw::excelexport
