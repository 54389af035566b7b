// The crash driver: performs one kind of write over and over on a database file, so that a SIGKILL from outside
// lands in the middle of one, and judges the file such a kill leaves.
//
//   crash_driver prepare <kind> <file>             writes the fixture database the kind starts from
//   crash_driver run <kind> <file> <folder>        prints "ready", then "done <i>" after each completed write
//   crash_driver check <kind> <file> <fixture>     judges a file left by a killed run: "ok" or what is wrong
//   crash_driver rounds <kind> <rounds> <seed>     copies, runs, kills at a random moment and checks, round after
//                                                  round; prints one summary line and fails when a file was damaged
//
// The tree's writes go through the real main window (offscreen, scripted dialogs), as a user's clicks reach them;
// the pages' writes call the store the way the pages do.
#include "CrashKinds.h"

#include "support/MainWindowHarness.h"
#include "support/WaitFor.h"

#include "app/MainWindow.h"
#include "customer/CustomerData.h"
#include "events/EventEntry.h"
#include "excel/ExcelImport.h"
#include "store/PersonStore.h"
#include "tree/ChildList.h"
#include "tree/RelationTreeWidget.h"
#include "tree/TreeEditor.h"
#include "tree/TreeModel.h"
#include "tree/TreeStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <deque>
#include <optional>

using namespace yw;

namespace
{

const QString PasswordA = QStringLiteral("一");
const QString PasswordB = QStringLiteral("二");
const int PersonForPages = 10;
const int MovedItem = 11;
const int GroupA = 2, GroupB = 3, GroupC = 4, DeleteGroup = 5, TopTwo = 6, Shared = 9;
const int Branches = 40, ExcelBatches = 30, ExcelRows = 1000;
const QStringList GeneralFields = {QStringLiteral("姓名"), QStringLiteral("个人电话"), QStringLiteral("个人电话2"),
                                   QStringLiteral("微信号"), QStringLiteral("QQ号")};
const QString CurrentEvents = QStringLiteral("当前事务");
const QString HistoryEvents = QStringLiteral("历史事务");

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// ---- The fixture ----

int prepare(const QString &kind, const QString &path)
{
    PersonStore store;
    if (!store.create(path) || store.open(path, {}, ShareMode::Exclusive) != OpenResult::Success)
        return 2;
    TreeStore tree(store);
    struct Rec {
        int number;
        QString caption;
        QString gender;
        int top;
        std::vector<int> children;
    };
    std::vector<Rec> recs;
    auto range = [](int from, int count) {
        std::vector<int> v;
        for (int i = 0; i < count; ++i)
            v.push_back(from + i);
        return v;
    };
    recs.push_back({1, QStringLiteral("我"), Gender::Male, 1, {GroupA, GroupB, GroupC, DeleteGroup}});
    recs.push_back({GroupA, QStringLiteral("甲组"), Gender::Group, 0, range(10, 10)});
    std::vector<int> b = {Shared};
    for (int n : range(1000, 1000))
        b.push_back(n);
    recs.push_back({GroupB, QStringLiteral("乙组"), Gender::Group, 0, b});
    recs.push_back({GroupC, QStringLiteral("丙组"), Gender::Group, 0, {}});
    recs.push_back({DeleteGroup, QStringLiteral("删组"), Gender::Group, 0, range(100, Branches)});
    recs.push_back({TopTwo, QStringLiteral("顶二"), Gender::Group, 2, {}});
    recs.push_back({Shared, QStringLiteral("共享"), Gender::Male, 0, {}});
    for (int i = 0; i < 10; ++i)
        recs.push_back({10 + i, QStringLiteral("甲%1").arg(i), Gender::Female, 0, {}});
    for (int i = 0; i < 1000; ++i)
        recs.push_back({1000 + i, QStringLiteral("乙%1").arg(i), Gender::Male, 0, {}});
    for (int k = 0; k < Branches; ++k) {
        std::vector<int> kids = {200 + 2 * k, 201 + 2 * k};
        if (k == 0)
            kids.push_back(Shared);
        recs.push_back({100 + k, QStringLiteral("枝%1").arg(k), Gender::Group, 0, kids});
        recs.push_back({200 + 2 * k, QStringLiteral("叶%1").arg(2 * k), Gender::Male, 0, {}});
        recs.push_back({201 + 2 * k, QStringLiteral("叶%1").arg(2 * k + 1), Gender::Female, 0, {}});
    }
    {
        StoreTransaction tx(store);
        for (const Rec &r : recs)
            if (!tree.addRecord(r.number, r.caption, r.gender, r.top) ||
                !tree.writeChildren(r.number, childlist::encode(r.children)))
                return 2;
        if (!tx.commit())
            return 2;
    }
    if (kind == QLatin1String("password") && !store.setPassword(PasswordA))
        return 2;
    store.close();
    return 0;
}

// ---- Running the writes ----

// The main window with a database open, and the few moves of a user on its tree.
class Window
{
public:
    explicit Window(const QString &folder) : h(folder) {}

    bool open(const QString &path)
    {
        h.writeSetting(SettingKey::ShowStartChooser, QStringLiteral("假"));
        h.start();
        h.dialogs.fileNames.push_back(path);
        h.window().openDatabase();
        return h.window().state().databaseOpen && h.waitUntilActive();
    }

    RelationTreeWidget *tree() { return h.window().treeModel()->mainTree(); }
    TreeEditor &editor() { return *h.window().treeEditor(); }

    QTreeWidgetItem *top(int number)
    {
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            if (TreeModel::numberOf(tree()->topLevelItem(i)) == number)
                return tree()->topLevelItem(i);
        return nullptr;
    }
    // A loaded, expanded item's child by number.
    QTreeWidgetItem *child(QTreeWidgetItem *parent, int number)
    {
        if (!parent || !expand(parent))
            return nullptr;
        for (int i = 0; i < parent->childCount(); ++i)
            if (TreeModel::numberOf(parent->child(i)) == number)
                return parent->child(i);
        return nullptr;
    }
    bool expand(QTreeWidgetItem *it)
    {
        it->setExpanded(true);
        return test::waitFor([&] { return TreeModel::stateOf(it) == TreeModel::ChildrenLoaded && it->isExpanded(); });
    }
    bool select(QTreeWidgetItem *it)
    {
        if (!it)
            return false;
        tree()->setCurrentItem(it);
        return true;
    }
    bool typeCaption(const QString &text)
    {
        QLineEdit *edit = nullptr;
        if (!test::waitFor([&] { return (edit = tree()->findChild<QLineEdit *>()) && edit->isVisible(); }))
            return false;
        edit->selectAll();
        edit->insert(text);
        QTest::keyClick(edit, Qt::Key_Return);
        test::settle();
        return true;
    }

    test::MainWindowHarness h;
};

int runWindow(const QString &kind, const QString &path, const QString &folder)
{
    Window w(folder);
    if (!w.open(path))
        return 3;
    QTreeWidgetItem *me = w.top(1);
    say(QStringLiteral("ready"));
    QElapsedTimer since;
    since.start();
    for (int i = 1;; ++i) {
        bool ok = true;
        if (kind == QLatin1String("addchild")) {
            QTreeWidgetItem *group = w.child(me, GroupC);
            ok = w.select(group);
            w.editor().addChild(TreeEditor::AddKind::Male);
            ok = ok && w.typeCaption(QStringLiteral("新%1").arg(i)) && w.expand(group) && group->childCount() == i;
        } else if (kind == QLatin1String("rename")) {
            QTreeWidgetItem *person = w.child(w.child(me, GroupA), PersonForPages);
            ok = w.select(person);
            w.editor().rename();
            ok = ok && w.typeCaption(QStringLiteral("改名%1").arg(i)) &&
                 person->text(0) == QStringLiteral("改名%1").arg(i);
        } else if (kind == QLatin1String("cutpaste")) {
            QTreeWidgetItem *from = i % 2 ? w.child(me, GroupA) : w.top(TopTwo);
            QTreeWidgetItem *to = i % 2 ? w.top(TopTwo) : w.child(me, GroupA);
            ok = w.select(w.child(from, MovedItem));
            w.editor().cutItem();
            ok = ok && w.select(to);
            w.editor().pasteAsChild();
            ok = ok && w.child(to, MovedItem) && !w.child(from, MovedItem);
        } else if (kind == QLatin1String("delete")) {
            QTreeWidgetItem *group = w.child(me, DeleteGroup);
            if (i > Branches)
                return 0;
            ok = group && w.expand(group) && w.select(group->child(0));
            w.h.dialogs.messageAnswers.push_back(MessageAnswer::Yes); // the question before a branch goes
            w.editor().deleteBranch();
            ok = ok && group->childCount() == (i < Branches ? Branches - i : 0);
        }
        if (!ok)
            return 4;
        say(QStringLiteral("done %1 %2").arg(i).arg(since.elapsed()));
    }
}

int runStore(const QString &kind, const QString &path)
{
    PersonStore store;
    const QString password = kind == QLatin1String("password") ? PasswordA : QString();
    if (store.open(path, password, ShareMode::Exclusive) != OpenResult::Success || !store.findRecord(PersonForPages))
        return 3;
    QList<EventEntry> current, history;
    QList<customer::ProductEntry> products;
    QList<customer::OrderEntry> orders;
    say(QStringLiteral("ready"));
    QElapsedTimer since;
    since.start();
    for (int i = 1;; ++i) {
        bool ok = store.findRecord(PersonForPages);
        if (kind == QLatin1String("general")) {
            // The page's save: every changed field in one write.
            std::vector<std::pair<QString, QVariant>> values;
            for (const QString &f : GeneralFields)
                values.emplace_back(f, f.left(1) + QString::number(i));
            ok = ok && store.write(values);
        } else if (kind == QLatin1String("event")) {
            // An event added to the current list, then moved to the history: both lists in one write.
            EventEntry e;
            e.subject = QStringLiteral("事%1").arg(i);
            e.content = QStringLiteral("内容%1").arg(i);
            e.setDate = QStringLiteral("2026年12月14日");
            e.status = EventStatus::Pending;
            e.anniversary = QStringLiteral("假");
            current.append(e);
            ok = ok && store.write(CurrentEvents, events::encodeList(current));
            history.append(current.takeFirst());
            history.last().status = EventStatus::Done;
            const std::vector<std::pair<QString, QVariant>> both = {{CurrentEvents, events::encodeList(current)},
                                                                    {HistoryEvents, events::encodeList(history)}};
            ok = ok && store.write(both);
        } else if (kind == QLatin1String("order")) {
            customer::ProductEntry p;
            p.number = QString::number(i);
            p.name = QStringLiteral("品%1").arg(i);
            p.price = QStringLiteral("12.5");
            products.append(p);
            ok = ok && store.write(customer::productCategories().at(0), customer::encodeProducts(products));
            customer::OrderEntry o;
            o.number = QString::number(i);
            o.title = QStringLiteral("单%1").arg(i);
            o.date = QStringLiteral("2026年12月14日");
            orders.append(o);
            ok = ok && store.findRecord(PersonForPages) &&
                 store.write(customer::orderCategories().at(0), customer::encodeOrders(orders));
        } else if (kind == QLatin1String("excel")) {
            if (i > ExcelBatches)
                return 0;
            std::vector<excelimport::ImportRow> rows(ExcelRows);
            for (int r = 0; r < ExcelRows; ++r) {
                rows[size_t(r)].name = QStringLiteral("导%1-%2").arg(i).arg(r);
                rows[size_t(r)].gender = Gender::Male;
                rows[size_t(r)].fields = {{QStringLiteral("个人电话"), QString::number(13800000000LL + r)}};
            }
            ok = excelimport::writeRows(store, rows, GroupC).ok;
        } else if (kind == QLatin1String("password")) {
            // The slow key derivation comes first, so that a kill after "done" lands in the change itself.
            const std::optional<FileKey> key = FileKey::withFreshSalt(i % 2 ? PasswordB : PasswordA);
            ok = key && store.setKey(*key);
        }
        if (!ok)
            return 4;
        say(QStringLiteral("done %1 %2").arg(i).arg(since.elapsed()));
    }
}

// ---- Judging a file ----

struct Tree {
    QHash<int, QByteArray> children;
    QHash<int, QString> captions;
    QSet<int> reachable;
    int records = 0;
    QString fault;
};

Tree readTree(PersonStore &store)
{
    Tree t;
    std::vector<std::pair<int, int>> tops;
    store.scan({F::项目编号, F::顶层位置号, F::子项编号数据, F::项目名称}, [&](const ScanRow &r) {
        const int n = r.integer(0);
        ++t.records;
        if (!t.children.contains(n)) {
            t.children.insert(n, r.bytes(2));
            t.captions.insert(n, r.text(3));
        }
        if (r.bytes(2).size() % 4 != 0 && t.fault.isEmpty())
            t.fault = QStringLiteral("child list of %1 is not whole 4-byte groups").arg(n);
        if (r.integer(1) > 0)
            tops.emplace_back(r.integer(1), n);
        return true;
    });
    std::deque<int> queue;
    for (const auto &[pos, n] : tops)
        if (!t.reachable.contains(n)) {
            t.reachable.insert(n);
            queue.push_back(n);
        }
    while (!queue.empty()) {
        const int n = queue.front();
        queue.pop_front();
        for (int c : childlist::decode(t.children.value(n)))
            if (!t.reachable.contains(c)) {
                t.reachable.insert(c);
                queue.push_back(c);
            }
    }
    return t;
}

std::vector<int> kidsOf(const Tree &t, int n)
{
    return childlist::decode(t.children.value(n));
}

QString checkKind(const QString &kind, PersonStore &store, const Tree &t)
{
    auto seq = [](const QStringList &names, const QString &prefix, int from) {
        for (int k = 0; k < names.size(); ++k)
            if (names[k] != prefix + QString::number(from + k))
                return false;
        return true;
    };
    if (kind == QLatin1String("general")) {
        if (!store.findRecord(PersonForPages))
            return QStringLiteral("the person is gone");
        QSet<QString> suffixes;
        for (const QString &f : GeneralFields) {
            const QString v = store.read(f).toString();
            if (!v.isEmpty() && !v.startsWith(f.left(1)))
                return QStringLiteral("field %1 reads %2").arg(f, v);
            suffixes.insert(v.mid(1));
        }
        if (suffixes.size() != 1)
            return QStringLiteral("the fields of one save disagree");
    } else if (kind == QLatin1String("addchild")) {
        const std::vector<int> kids = kidsOf(t, GroupC);
        QStringList names;
        for (int n : kids)
            names << t.captions.value(n);
        if (!seq(names, QStringLiteral("新"), 1))
            return QStringLiteral("the added children read %1").arg(names.join(u','));
        if (t.records != 1 + 1000 + 10 + 6 + 3 * Branches + int(kids.size()))
            return QStringLiteral("%1 records for %2 children").arg(t.records).arg(kids.size());
    } else if (kind == QLatin1String("rename")) {
        const QString c = t.captions.value(PersonForPages);
        if (c != QStringLiteral("甲0") && !c.startsWith(QStringLiteral("改名")))
            return QStringLiteral("the caption reads %1").arg(c);
    } else if (kind == QLatin1String("cutpaste")) {
        const int places = int(childlist::contains(t.children.value(GroupA), MovedItem)) +
                           int(childlist::contains(t.children.value(TopTwo), MovedItem));
        if (places != 1)
            return QStringLiteral("the moved item is under %1 parents").arg(places);
    } else if (kind == QLatin1String("delete")) {
        const std::vector<int> kids = kidsOf(t, DeleteGroup);
        const int j = Branches - int(kids.size());
        for (int k = 0; k < Branches; ++k) {
            const bool kept = k >= j;
            if (kept && kids[size_t(k - j)] != 100 + k)
                return QStringLiteral("the branches left are not the last ones");
            for (int n : {100 + k, 200 + 2 * k, 201 + 2 * k})
                if (t.children.contains(n) != kept)
                    return kept ? QStringLiteral("record %1 of a kept branch is gone").arg(n)
                                : QStringLiteral("record %1 of a deleted branch is left unreachable").arg(n);
        }
        if (!t.reachable.contains(Shared))
            return QStringLiteral("the shared person is gone");
    } else if (kind == QLatin1String("event")) {
        if (!store.findRecord(PersonForPages))
            return QStringLiteral("the person is gone");
        QStringList cur, hist;
        for (const auto &e : events::decodeList(store.read(CurrentEvents).toString()))
            cur << e.subject;
        for (const auto &e : events::decodeList(store.read(HistoryEvents).toString()))
            hist << e.subject;
        if (cur.size() > 1 || !seq(hist, QStringLiteral("事"), 1) || !seq(cur, QStringLiteral("事"), hist.size() + 1))
            return QStringLiteral("current %1, history %2").arg(cur.join(u','), hist.join(u','));
    } else if (kind == QLatin1String("order")) {
        if (!store.findRecord(PersonForPages))
            return QStringLiteral("the person is gone");
        QStringList p, o;
        for (const auto &e : customer::decodeProducts(store.read(customer::productCategories().at(0)).toString()))
            p << e.name;
        for (const auto &e : customer::decodeOrders(store.read(customer::orderCategories().at(0)).toString()))
            o << e.title;
        if (!seq(p, QStringLiteral("品"), 1) || !seq(o, QStringLiteral("单"), 1) ||
            (p.size() != o.size() && p.size() != o.size() + 1))
            return QStringLiteral("%1 products, %2 orders").arg(p.size()).arg(o.size());
    } else if (kind == QLatin1String("excel")) {
        const std::vector<int> kids = kidsOf(t, GroupC);
        if (kids.size() % ExcelRows != 0 || t.records != 1 + 1000 + 10 + 6 + 3 * Branches + int(kids.size()))
            return QStringLiteral("%1 imported children, %2 records").arg(kids.size()).arg(t.records);
        for (int n : kids)
            if (!t.captions.value(n).startsWith(QStringLiteral("导")))
                return QStringLiteral("child %1 is not an imported person").arg(n);
    }
    return {};
}

OpenResult openAny(PersonStore &store, const QString &kind, const QString &path)
{
    if (kind != QLatin1String("password"))
        return store.open(path, {}, ShareMode::Exclusive);
    const OpenResult r = store.open(path, PasswordA, ShareMode::Exclusive);
    return r == OpenResult::Success ? r : store.open(path, PasswordB, ShareMode::Exclusive);
}

// Empty when the file is sound.
QString check(const QString &kind, const QString &path, const QSet<int> &reachableBefore)
{
    PersonStore store;
    const OpenResult opened = openAny(store, kind, path);
    if (opened != OpenResult::Success)
        return QStringLiteral("does not open (%1)").arg(int(opened));
    TreeStore tree(store);
    // As the window does at each opening: an unfinished cut goes back where it came from.
    tree.restoreRecordedCut();
    if (tree.pendingCut())
        return QStringLiteral("a pending cut was not restored");
    const Tree t = readTree(store);
    if (!t.fault.isEmpty())
        return t.fault;
    for (int n : reachableBefore) {
        const bool removable = kind == QLatin1String("delete") &&
                               ((n >= 100 && n < 100 + Branches) || (n >= 200 && n < 200 + 2 * Branches));
        if (!removable && !t.reachable.contains(n))
            return QStringLiteral("record %1 is no longer reachable").arg(n);
    }
    const QString fault = checkKind(kind, store, t);
    if (!fault.isEmpty())
        return fault;
    store.close();
    if (QFileInfo::exists(path + QStringLiteral(".rekey")))
        return QStringLiteral("the unfinished copy of a password change is left");
    if (openAny(store, kind, path) != OpenResult::Success)
        return QStringLiteral("does not open a second time");
    return {};
}

QSet<int> reachableIn(const QString &kind, const QString &path)
{
    PersonStore store;
    if (openAny(store, kind, path) != OpenResult::Success)
        return {};
    return readTree(store).reachable;
}

// ---- Rounds of kills ----

int rounds(const QString &kind, int count, quint32 seed)
{
    QTemporaryDir dir;
    const QString fixture = dir.filePath(QStringLiteral("fixture.edb"));
    if (!dir.isValid() || prepare(kind, fixture) != 0) {
        say(QStringLiteral("%1: the fixture could not be made").arg(kind));
        return 2;
    }
    const QSet<int> before = reachableIn(kind, fixture);
    QRandomGenerator rng(seed);
    double iterationMs = 100; // refined from the rounds' own "done" times
    int damaged = 0, notStarted = 0, midWrite = 0, writesDone = 0;
    // Taken once: once a rebuild replaces this program's file, the running process's own path reads as
    // "... (deleted)", and no later round could start.
    const QString driver = QCoreApplication::applicationFilePath();
    QElapsedTimer total;
    total.start();
    for (int round = 1; round <= count; ++round) {
        const QString work = dir.filePath(QStringLiteral("round.edb"));
        QFile::remove(work);
        QFile::remove(work + QStringLiteral("-journal"));
        QFile::remove(work + QStringLiteral(".rekey"));
        QFile::remove(work + QStringLiteral(".rekey-journal"));
        QFile::copy(fixture, work);
        QTemporaryDir runFolder;
        QProcess child;
        child.setStandardErrorFile(QProcess::nullDevice());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(driver, {QStringLiteral("run"), kind, work, runFolder.path()});
        // Wait for "ready", then kill at a moment spread over the next few writes.
        QByteArray out;
        QElapsedTimer clock;
        bool ready = false;
        while (!ready && child.state() != QProcess::NotRunning) {
            child.waitForReadyRead(100);
            out += child.readAllStandardOutput();
            ready = out.contains("ready\n");
        }
        clock.start();
        const double span = iterationMs * double(1 + rng.bounded(4));
        const qint64 delay = qint64(rng.bounded(span + 1));
        while (ready && clock.elapsed() < delay && child.state() != QProcess::NotRunning)
            child.waitForFinished(int(std::max<qint64>(1, delay - clock.elapsed())));
        const qint64 killedAt = clock.elapsed();
        if (child.state() != QProcess::NotRunning)
            ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished(10000);
        out += child.readAllStandardOutput();
        const int done = int(out.count("done "));
        if (!ready) {
            say(QStringLiteral("%1 round %2: the driver did not start (exit %3)")
                    .arg(kind)
                    .arg(round)
                    .arg(child.exitCode()));
            ++notStarted; // no file was written: a fault of the run, not of the store
            continue;
        }
        // The kill moments follow the writes' real length: the mean time per write seen so far, or longer when
        // the kill came before the first write ended.
        if (done > 0) {
            const int at = out.lastIndexOf("done ");
            const QList<QByteArray> words = out.mid(at, out.indexOf('\n', at) - at).split(' ');
            const double ms = words.size() >= 3 ? words[2].toDouble() : double(killedAt);
            iterationMs = std::max(1.0, (iterationMs + ms / done) / 2);
        } else {
            iterationMs = std::max(iterationMs, double(killedAt) * 1.5);
        }
        writesDone += done;
        if (killedAt > 0)
            ++midWrite;
        const QString fault = check(kind, work, before);
        if (!fault.isEmpty()) {
            ++damaged;
            say(QStringLiteral("%1 round %2 (seed %3, killed at %4 ms after %5 writes): %6")
                    .arg(kind)
                    .arg(round)
                    .arg(seed)
                    .arg(killedAt)
                    .arg(done)
                    .arg(fault));
            QFile::copy(work, QDir::temp().filePath(QStringLiteral("crash-%1-%2.edb").arg(kind).arg(round)));
        }
        // Long runs tell how far they are.
        if (count >= 200 && round % 100 == 0 && round < count)
            say(QStringLiteral("%1 ... %2 rounds, %3 damaged").arg(kind).arg(round).arg(damaged));
    }
    say(QStringLiteral("%1 rounds=%2 not_started=%3 killed_mid_run=%4 writes_completed=%5 damaged=%6 write_ms=%7 "
                       "seconds=%8")
            .arg(kind, -9)
            .arg(count)
            .arg(notStarted)
            .arg(midWrite)
            .arg(writesDone)
            .arg(damaged)
            .arg(iterationMs, 0, 'f', 1)
            .arg(double(total.elapsed()) / 1000, 0, 'f', 1));
    return damaged || notStarted ? 1 : 0;
}

bool windowKind(const QString &kind)
{
    return kind == QLatin1String("addchild") || kind == QLatin1String("rename") || kind == QLatin1String("cutpaste") ||
           kind == QLatin1String("delete");
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4 || !crash::kinds().contains(args[2])) {
        std::fprintf(stderr, "usage: crash_driver prepare|run|check|rounds <kind> ...\n");
        return 64;
    }
    const QString &mode = args[1], &kind = args[2];
    if (mode == QLatin1String("prepare"))
        return prepare(kind, args[3]);
    if (mode == QLatin1String("run") && args.size() >= 5)
        return windowKind(kind) ? runWindow(kind, args[3], args[4]) : runStore(kind, args[3]);
    if (mode == QLatin1String("check") && args.size() >= 5) {
        const QString fault = check(kind, args[3], reachableIn(kind, args[4]));
        say(fault.isEmpty() ? QStringLiteral("ok") : fault);
        return fault.isEmpty() ? 0 : 1;
    }
    if (mode == QLatin1String("rounds"))
        return rounds(kind, args[3].toInt(), args.size() >= 5 ? args[4].toUInt() : 1);
    return 64;
}
