#pragma once

#include "tree/ItemDirectory.h"
#include "tree/LiveDirectory.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace yw
{

class PersonStore;
class ScanRow;

// The eight scopes of the search page, in the order of their options.
enum class SearchScope : int {
    Names,      // "项名/姓名"
    General,    // "一般信息"
    Personal,   // "个人信息"
    Career,     // "职业信息"
    Evaluation, // "人际评估"
    Customer,   // "客户评估"
    Events,     // "事务处理"
    Materials,  // "有关资料"
};
inline constexpr int SearchScopeCount = 8;

namespace search
{

// The keyword as typed, with blanks removed at both ends and nothing else changed.
QString keyword(const QString &typed);

// Whether the text contains the keyword. Only the letters A to Z match regardless of case (full-width letters and
// other scripts compare exactly); a match never starts inside a character. An empty keyword is contained in every
// non-empty text and in no empty one.
bool contains(QStringView text, QStringView keyword);

// The fields whose texts a scope tests for containment, in the order tested.
QStringList fields(SearchScope scope);

// The customer category names, in the order of their stored digits "0" to "9".
QStringList customerCategories();

// Tests one record against a keyword within a scope: the scope's exact extra tests first, then the containment of
// the keyword in each of its fields. The columns the record must be read with are the tree fields first
// (columns()), then what the scope needs.
class RecordMatcher
{
public:
    RecordMatcher(SearchScope scope, const QString &keyword, const QDate &today);

    // The tree fields at fixed places: 0 "项目名称", 1 "项目编号", 2 "顶层位置号", 3 "子项编号数据", 4 "性别",
    // 5 "姓名"; the scope's own fields follow.
    const QStringList &columns() const { return m_columns; }
    bool matches(const ScanRow &row) const;

private:
    bool extraTests(const ScanRow &row) const;

    SearchScope m_scope;
    QString m_keyword;
    QString m_folded; // A–Z folded to upper case
    QDate m_today;
    QStringList m_columns;
    std::vector<int> m_textColumns;
    int m_birthdayColumn = -1;
    int m_categoryColumn = -1;
    std::vector<int> m_levelColumns;
    int m_categoryDigit = -1; // the digit whose name the keyword is, -1 for none
};

// One row of the result list: a found person and one of its ways to the top of the tree.
struct ResultRow {
    int number = 0;
    QString caption;     // "项目名称"
    QString name;        // "姓名"
    QString gender;      // "性别"
    QString pathNames;   // from the top-level item down to the person, joined by "/"
    QString pathNumbers; // the item numbers in the same order

    bool operator==(const ResultRow &) const = default;
};

// A found person and the directory index of its record.
struct Hit {
    int index = 0;
    QString name;
    QList<ItemDirectory::Path> paths;
};

// A hit's rows: its complete paths ordered by person count, then length (found order kept among equals).
QList<ResultRow> rowsOf(const ItemDirectory &directory, const Hit &hit);

// One search over the open store, done in pieces so that the caller can hand control back to the event loop
// between them: the directory brought up to date, then the records tested (the names in the directory itself, the
// other scopes' columns read from the store in pieces of a few hundred), then the paths of the hits, then their
// rows. Nothing of the store is held open between pieces; a record changed between pieces is read as it is then.
// The directory is the caller's, kept from one search to the next; once brought up to date the search holds it
// until it ends, so that other readers leave its rows where they are.
class Runner
{
public:
    Runner(const PersonStore &store, LiveDirectory &directory, SearchScope scope, const QString &keyword,
           const QDate &today);
    ~Runner();
    Runner(const Runner &) = delete;
    Runner &operator=(const Runner &) = delete;

    // Whether a search can run over the store: it is open.
    static bool canSearch(const PersonStore &store);
    // Whether the store is still the open file the search began on; the database may have been closed or replaced
    // between two pieces.
    bool storeUnchanged() const;

    // Works until the deadline has passed or the search has ended; false once it has ended (finished or failed).
    bool proceed(const QDeadlineTimer &deadline);
    bool finished() const { return m_phase == Phase::Done; }
    bool failed() const { return m_failed; }
    // The rows produced since the last call.
    QList<ResultRow> takeRows();
    int hitCount() const { return int(m_hits.size()); }

    // The whole search at once over a directory of its own, for tests and tools.
    static QList<ResultRow> all(const PersonStore &store, SearchScope scope, const QString &keyword,
                                const QDate &today);

private:
    enum class Phase { Directory, Test, Scan, Index, Paths, Rows, Done };
    void scanPiece();
    void testPiece();
    void addHit(int index);
    bool soundsLike(int index);
    const ItemDirectory &directory() const { return m_live.directory(); }

    const PersonStore &m_store;
    const QString m_storePath;
    LiveDirectory &m_live;
    RecordMatcher m_matcher;
    QString m_pinyin;         // the keyword as pinyin for the name scope ("zs" finds 张三); empty when it is none
    QStringList m_ownColumns; // what the scope reads beyond the directory's columns
    std::vector<Hit> m_hits;
    QList<ResultRow> m_rows;
    Phase m_phase = Phase::Directory;
    qint64 m_lastRowId = 0;
    size_t m_next = 0;
    bool m_failed = false;
    bool m_holding = false; // the directory is held
};

} // namespace search
} // namespace yw
