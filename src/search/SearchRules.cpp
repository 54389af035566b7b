#include "search/SearchRules.h"

#include "common/DateText.h"
#include "evaluation/LevelTables.h"
#include "pages/BirthdayBlock.h"
#include "pinyin/PinyinKey.h"
#include "platform/ChineseCalendar.h"
#include "store/PersonRecord.h"
#include "store/PersonStore.h"

#include <algorithm>
#include <limits>

namespace yw::search
{

namespace
{

constexpr int ScanPiece = 512;
constexpr int CheckEvery = 64;
constexpr int IndexPiece = 1024;

const QString AgeUnit = QStringLiteral("岁");
const QString Lunar = QStringLiteral("农历");
const QString SignSuffix = QStringLiteral("座");

inline char16_t fold(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}

QString folded(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = QChar(fold(c.unicode()));
    return out;
}

bool containsFolded(QStringView text, QStringView key)
{
    if (key.isEmpty())
        return !text.isEmpty();
    const qsizetype n = text.size();
    const qsizetype m = key.size();
    const char16_t first = key[0].unicode();
    for (qsizetype i = 0; i + m <= n; ++i) {
        if (fold(text[i].unicode()) != first || text[i].isLowSurrogate())
            continue;
        qsizetype j = 1;
        while (j < m && fold(text[i + j].unicode()) == key[j].unicode())
            ++j;
        if (j == m)
            return true;
    }
    return false;
}

} // namespace

QString keyword(const QString &typed)
{
    qsizetype begin = 0;
    qsizetype end = typed.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == QChar(0x3000); };
    while (begin < end && blank(typed[begin]))
        ++begin;
    while (end > begin && blank(typed[end - 1]))
        --end;
    return typed.mid(begin, end - begin);
}

bool contains(QStringView text, QStringView keyword)
{
    return containsFolded(text, folded(keyword.toString()));
}

QStringList fields(SearchScope scope)
{
    auto list = [](std::initializer_list<FieldId> names) {
        QStringList out;
        for (FieldId name : names)
            out.append(name);
        return out;
    };
    switch (scope) {
    case SearchScope::Names:
        return list({F::项目名称, F::姓名});
    case SearchScope::General:
        return list({F::姓名,     F::性别,      F::婚姻,      F::个人电话, F::个人电话2, F::家庭电话,  F::家庭电话2,
                     F::单位电话, F::单位电话2, F::客服微信,  F::客服QQ,   F::单位电邮,  F::单位电邮2, F::QQ号,
                     F::微信号,   F::个人电邮,  F::个人电邮2, F::个人主页, F::个人主页2, F::单位主页,  F::单位主页2,
                     F::称呼称谓, F::与己关系,  F::居住地址,  F::工作地址, F::通讯地址,  F::一般备注});
    case SearchScope::Personal:
        return list({F::姓名,      F::性别,      F::出生日,    F::配偶,     F::家庭成员, F::英文名,   F::网名,
                     F::昵称,      F::身高体重,  F::爱好,      F::特长,     F::学历,     F::毕业院校, F::个人电话,
                     F::个人电话2, F::家庭电话,  F::家庭电话2, F::QQ号,     F::微信号,   F::个人电邮, F::个人电邮2,
                     F::个人主页,  F::个人主页2, F::家址邮编,  F::家庭住址, F::国家地区, F::个人备注});
    case SearchScope::Career:
        return list({F::职业类型, F::单位名称, F::单位地址,  F::单位邮编, F::职业,      F::部门,      F::领导,
                     F::工作内容, F::职位,     F::办公室,    F::同事,     F::单位电话,  F::单位电话2, F::客服微信,
                     F::客服QQ,   F::单位电邮, F::单位电邮2, F::单位主页, F::单位主页2, F::职业备注});
    case SearchScope::Evaluation:
        return list({F::对方人格个性, F::我的人际策略});
    case SearchScope::Customer:
        return list({F::客户概况, F::需求商品, F::经销商品, F::供货商品, F::客户特点, F::我的策略});
    case SearchScope::Events:
        return list({F::当前事务, F::历史事务});
    case SearchScope::Materials:
        return list({F::文字资料, F::图片资料, F::影音资料});
    }
    return {};
}

QStringList customerCategories()
{
    return {QStringLiteral("需求方"),     QStringLiteral("潜在需求方"), QStringLiteral("经销方"),
            QStringLiteral("潜在经销方"), QStringLiteral("供货方"),     QStringLiteral("潜在供货方"),
            QStringLiteral("竞争方"),     QStringLiteral("潜在竞争方"), QStringLiteral("合作方"),
            QStringLiteral("潜在合作方")};
}

RecordMatcher::RecordMatcher(SearchScope scope, const QString &keyword, const QDate &today)
    : m_scope(scope), m_keyword(keyword), m_folded(folded(keyword)), m_today(today)
{
    m_columns = {F::项目名称, F::项目编号, F::顶层位置号, F::子项编号数据, F::性别, F::姓名};
    auto columnOf = [this](const QString &field) {
        qsizetype at = m_columns.indexOf(field);
        if (at < 0) {
            m_columns.append(field);
            at = m_columns.size() - 1;
        }
        return int(at);
    };
    for (const QString &field : fields(scope))
        m_textColumns.push_back(columnOf(field));
    switch (scope) {
    case SearchScope::General:
    case SearchScope::Personal:
        m_birthdayColumn = columnOf(F::出生日);
        break;
    case SearchScope::Evaluation:
        for (Scale scale : AllScales)
            m_levelColumns.push_back(columnOf(LevelTables::fieldName(scale)));
        break;
    case SearchScope::Customer:
        m_categoryColumn = columnOf(F::客户类别);
        m_categoryDigit = int(customerCategories().indexOf(keyword));
        break;
    default:
        break;
    }
}

bool RecordMatcher::extraTests(const ScanRow &row) const
{
    if (m_scope == SearchScope::General && m_keyword.endsWith(AgeUnit)) {
        // An empty or unreadable birthday has no age, so it never matches an age text.
        const QDate born = text::parseDateText(row.text(m_birthdayColumn));
        if (born.isValid() && m_keyword == QString::number(m_today.year() - born.year()) + AgeUnit)
            return true;
    }
    if (m_scope == SearchScope::Personal && !m_keyword.isEmpty()) {
        // Only a real birthday has a lunar text, an animal and a sign: an empty one would otherwise match "农历".
        const bool lunar = m_keyword.startsWith(Lunar);
        const bool sign = m_keyword.endsWith(SignSuffix);
        const bool animal = m_keyword.size() == 1;
        if (lunar || sign || animal) {
            const QDate born = text::parseDateText(row.text(m_birthdayColumn));
            if (born.isValid()) {
                if (lunar && ChineseCalendar::covers(born) && m_keyword == Lunar + BirthdayBlock::lunarText(born))
                    return true;
                if (animal && m_keyword == BirthdayBlock::zodiacAnimal(born))
                    return true;
                if (sign && m_keyword == BirthdayBlock::constellation(born))
                    return true;
            }
        }
    }
    if (m_scope == SearchScope::Evaluation && !m_keyword.isEmpty()) {
        for (int i = 0; i < ScaleCount; ++i) {
            const int level = row.integer(m_levelColumns[size_t(i)]);
            if (level >= 1 && m_keyword == LevelTables::itemText(AllScales[size_t(i)], level))
                return true;
        }
    }
    if (m_scope == SearchScope::Customer && m_categoryDigit >= 0) {
        if (row.text(m_categoryColumn).contains(QChar(u'0' + m_categoryDigit)))
            return true;
    }
    return false;
}

bool RecordMatcher::matches(const ScanRow &row) const
{
    if (extraTests(row))
        return true;
    for (int column : m_textColumns) {
        if (containsFolded(row.text(column), m_folded))
            return true;
    }
    return false;
}

QList<ResultRow> rowsOf(const ItemDirectory &directory, const Hit &hit)
{
    QList<const ItemDirectory::Path *> paths;
    for (const ItemDirectory::Path &path : hit.paths) {
        if (path.complete)
            paths.append(&path);
    }
    std::stable_sort(paths.begin(), paths.end(), [](const ItemDirectory::Path *a, const ItemDirectory::Path *b) {
        if (a->persons != b->persons)
            return a->persons < b->persons;
        return a->items.size() < b->items.size();
    });
    const ItemDirectory::Item &person = directory.at(hit.index);
    QList<ResultRow> rows;
    for (const ItemDirectory::Path *path : paths) {
        ResultRow row{person.number, person.caption, hit.name, person.gender, {}, {}};
        for (auto it = path->items.crbegin(); it != path->items.crend(); ++it) {
            const ItemDirectory::Item &item = directory.at(*it);
            if (it != path->items.crbegin()) {
                row.pathNames += u'/';
                row.pathNumbers += u'/';
            }
            row.pathNames += item.caption;
            row.pathNumbers += QString::number(item.number);
        }
        rows.append(row);
    }
    return rows;
}

namespace
{

// A record as the matcher sees it: the tree fields and the name from the directory, the scope's own columns from
// the store (when it needs any).
class DirectoryRow final : public ScanRow
{
public:
    DirectoryRow(const LiveDirectory &live, int index, const ScanRow *own) : m_live(live), m_index(index), m_own(own) {}
    qint64 rowId() const override { return m_live.rowId(m_index); }
    int integer(int column) const override
    {
        if (column >= Shared)
            return m_own->integer(column - Shared);
        const ItemDirectory::Item &item = m_live.directory().at(m_index);
        return column == 1 ? item.number : column == 2 ? item.topPosition : 0;
    }
    bool logical(int column) const override { return column >= Shared && m_own->logical(column - Shared); }
    QString text(int column) const override
    {
        if (column >= Shared)
            return m_own->text(column - Shared);
        const ItemDirectory::Item &item = m_live.directory().at(m_index);
        switch (column) {
        case 0:
            return item.caption;
        case 4:
            return item.gender;
        case 5:
            return m_live.name(m_index);
        default:
            return QString::number(integer(column));
        }
    }
    QByteArray bytes(int column) const override
    {
        if (column >= Shared)
            return m_own->bytes(column - Shared);
        return column == 3 ? m_live.directory().at(m_index).children : text(column).toUtf8();
    }
    QVariant value(int column) const override
    {
        if (column >= Shared)
            return m_own->value(column - Shared);
        if (column == 1 || column == 2)
            return integer(column);
        if (column == 3)
            return bytes(column);
        return text(column);
    }

private:
    static constexpr int Shared = 6; // the directory's columns come first in the matcher's list
    const LiveDirectory &m_live;
    int m_index;
    const ScanRow *m_own;
};

constexpr int TestPiece = 4096;

} // namespace

Runner::Runner(const PersonStore &store, LiveDirectory &directory, SearchScope scope, const QString &keyword,
               const QDate &today)
    : m_store(store), m_storePath(store.filePath()), m_live(directory), m_matcher(scope, keyword, today)
{
    Q_ASSERT(m_matcher.columns().mid(0, 6) == LiveDirectory::columns());
    m_ownColumns = m_matcher.columns().mid(LiveDirectory::columns().size());
    // Latin letters and digits in the name scope are also read as pinyin of captions and names.
    if (scope == SearchScope::Names && !keyword.trimmed().isEmpty())
        m_pinyin = pinyin::normalizeTyped(keyword);
}

Runner::~Runner()
{
    if (m_holding)
        m_live.release();
}

bool Runner::soundsLike(int index)
{
    return !m_pinyin.isEmpty() &&
           (pinyin::matches(m_live.captionKey(index), m_pinyin) || pinyin::matches(m_live.nameKey(index), m_pinyin));
}

bool Runner::canSearch(const PersonStore &store)
{
    return store.isOpen();
}

bool Runner::storeUnchanged() const
{
    return m_store.isOpen() && m_store.filePath() == m_storePath;
}

void Runner::addHit(int index)
{
    const ItemDirectory::Item &item = directory().at(index);
    ItemDirectory::Path alone;
    alone.items.append(index);
    alone.persons = 1;
    alone.complete = item.topPosition >= 1;
    m_hits.push_back({index, m_live.name(index), {alone}});
}

void Runner::testPiece()
{
    // Pinyin keys are made as the rows are first tested: smaller pieces keep each one short.
    const int end = std::min(m_live.size(), int(m_next) + (m_pinyin.isEmpty() ? TestPiece : TestPiece / 4));
    for (int index = int(m_next); index < end; ++index) {
        if (!directory().at(index).isGroup() &&
            (m_matcher.matches(DirectoryRow(m_live, index, nullptr)) || soundsLike(index)))
            addHit(index);
    }
    m_next = size_t(end);
    if (end == m_live.size()) {
        m_next = 0;
        m_phase = m_hits.empty() ? Phase::Rows : Phase::Index;
    }
}

void Runner::scanPiece()
{
    int read = 0;
    int index = 0;
    const bool ok = m_store.scanAfter(m_lastRowId, ScanPiece, m_ownColumns, [&](const ScanRow &row) {
        ++read;
        m_lastRowId = row.rowId();
        // Rows arrive in record order, as the directory holds them; a row the directory does not know was added
        // after the search began.
        index = read == 1 ? m_live.lowerBound(row.rowId()) : index;
        while (index < m_live.size() && m_live.rowId(index) < row.rowId())
            ++index;
        if (index >= m_live.size() || m_live.rowId(index) != row.rowId() || directory().at(index).isGroup())
            return true;
        if (m_matcher.matches(DirectoryRow(m_live, index, &row)))
            addHit(index);
        return true;
    });
    if (!ok) {
        m_failed = true;
        m_phase = Phase::Done;
        return;
    }
    if (read < ScanPiece)
        m_phase = m_hits.empty() ? Phase::Rows : Phase::Index;
}

bool Runner::proceed(const QDeadlineTimer &deadline)
{
    while (m_phase != Phase::Done) {
        switch (m_phase) {
        case Phase::Directory: {
            bool ok = true;
            if (m_live.update(m_store, deadline, &ok)) {
                m_phase = !ok ? Phase::Done : m_ownColumns.isEmpty() ? Phase::Test : Phase::Scan;
                m_failed = !ok;
                if (ok && !m_holding) {
                    m_live.hold();
                    m_holding = true;
                }
                m_lastRowId = std::numeric_limits<qint64>::min();
            }
            break;
        }
        case Phase::Test:
            testPiece();
            break;
        case Phase::Scan:
            scanPiece();
            break;
        case Phase::Index:
            if (directory().indexSome(IndexPiece))
                m_phase = Phase::Paths;
            break;
        case Phase::Paths:
            for (int n = 0; n < CheckEvery && m_next < m_hits.size(); ++n, ++m_next) {
                Hit &hit = m_hits[m_next];
                if (!hit.paths.first().complete)
                    hit.paths = directory().pathsUp(hit.index, 1);
            }
            if (m_next == m_hits.size()) {
                m_next = 0;
                m_phase = Phase::Rows;
            }
            break;
        case Phase::Rows:
            for (int n = 0; n < CheckEvery && m_next < m_hits.size(); ++n, ++m_next)
                m_rows.append(rowsOf(directory(), m_hits[m_next]));
            if (m_next == m_hits.size()) {
                m_phase = Phase::Done;
                m_hits.clear();
            }
            break;
        case Phase::Done:
            break;
        }
        if (deadline.hasExpired())
            break;
    }
    if (m_phase == Phase::Done && m_holding) {
        m_live.release();
        m_holding = false;
    }
    return m_phase != Phase::Done;
}

QList<ResultRow> Runner::takeRows()
{
    return std::exchange(m_rows, {});
}

QList<ResultRow> Runner::all(const PersonStore &store, SearchScope scope, const QString &keyword, const QDate &today)
{
    LiveDirectory directory;
    Runner run(store, directory, scope, keyword, today);
    while (run.proceed(QDeadlineTimer(QDeadlineTimer::Forever))) {
    }
    return run.takeRows();
}

} // namespace yw::search
