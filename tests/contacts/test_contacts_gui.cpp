// The tree menu's contact entries and the export page's CSV, driven through the real main window: real database
// files, scripted dialogs.
#include "support/DatabaseBuilder.h"
#include "support/ImportPreview.h"
#include "support/MainWindowHarness.h"
#include "support/WaitFor.h"

#include "app/MainWindow.h"
#include "contacts/ContactFiles.h"
#include "excel/ExchangeProgress.h"
#include "excel/ExportPage.h"
#include "store/PersonStore.h"
#include "tree/ChildList.h"
#include "tree/RelationTreeWidget.h"
#include "tree/TreeEditor.h"
#include "tree/TreeModel.h"
#include "tree/TreeStore.h"
#include "workspace/AppState.h"

#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace yw;
using namespace yw::test;

namespace
{

// Test literals are UTF-8 bytes in the source, so all Chinese text passes through here before it
// is compared with a QString.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// A file that can't be opened reads as empty, so a missing export shows up in the caller's size or
// content checks and not here.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// count cards in the Android way: 2.1, the names in quoted-printable UTF-8.
QByteArray androidCards(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        // The number is padded to three digits, so card 7 is 联系人007 and its phone ends in 1000 +
        // 7, giving 13800001007.
        const QByteArray name = u("联系人%1").arg(i, 3, 10, QLatin1Char('0')).toUtf8();
        // Each byte from 0x80 up becomes "=" and two upper-case hex digits, so 联 turns into
        // =E8=81=94 while the ASCII digits stay as they are. The cast to uchar matters where char
        // is signed: there such a byte is negative and would pass for ASCII.
        QByteArray qp;
        for (char c : name)
            qp += (uchar(c) < 0x80 ? QByteArray(1, c) : "=" + QByteArray(1, c).toHex().toUpper());
        out += "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:" + qp +
               "\r\nTEL;CELL:1380000" + QByteArray::number(1000 + i) + "\r\nEND:VCARD\r\n";
    }
    return out;
}

// Each test starts from a fresh window on a two-record database: 我 (1) at the top level with the
// empty group 手机联系人 (2) below it. The tests rely on these numbers, since the people they import
// are expected from 3 on.
class ContactsGui : public ::testing::Test
{
protected:
    MainWindowHarness h;

    void SetUp() override
    {
        // Written before start() so that the value is already in place when the window comes up.
        h.writeSetting(SettingKey::ShowStartChooser, QStringLiteral("假"));
        h.start();
        DatabaseBuilder db(h.dataPath(QStringLiteral("名单.edb")));
        db.person(1, u("我"), Gender::Male, 1).children({2});
        db.group(2, u("手机联系人"));
        // fileNames holds the answers for coming file dialogs, so a name has to be queued before
        // the action that asks for it. close() hands back the path of the finished database.
        h.dialogs.fileNames.push_back(db.close());
        h.window().openDatabase();
        // A fatal failure in SetUp keeps the test body from running, so the tests may take an open
        // database for granted.
        ASSERT_TRUE(h.window().state().databaseOpen) << h.dialogs.lastText().toStdString();
        ASSERT_TRUE(h.waitUntilActive());
    }

    RelationTreeWidget *tree() { return h.window().mainTree(); }
    QTreeWidgetItem *itemOf(int number)
    {
        // One record can have several items in the tree; the last one is taken, and null means
        // there is none.
        const QList<QTreeWidgetItem *> items = h.window().treeModel()->instancesOf(number);
        return items.isEmpty() ? nullptr : items.last();
    }
    // Reads the stored record, not the tree widget. A missing record gives {-1}, so it can't be
    // mistaken for a record without children, which gives an empty list.
    std::vector<int> storedChildren(int number)
    {
        TreeStore t(h.window().store());
        const auto r = t.record(number);
        return r ? childlist::decode(r->children) : std::vector<int>{-1};
    }
    // Runs a menu entry by its path, for whichever item is current, so callers select the item
    // first. The menu state is refreshed before the visibility check because no menu is really
    // opened here. A failed ASSERT leaves only this helper; the calling test goes on.
    void trigger(const QString &entry)
    {
        QAction *a = h.window().treeEditor()->action(entry);
        ASSERT_TRUE(a) << entry.toStdString();
        h.window().treeEditor()->updateMenuState();
        ASSERT_TRUE(a->isVisible()) << entry.toStdString();
        a->trigger();
        settle();
    }
};

} // namespace

// 200 cards in as children of a group (with the progress dialog up while the window runs), then out again through
// "导出vCard名单/子项人员" and through the export page as CSV.
TEST_F(ContactsGui, ImportTwoHundredCardsAndExportThemAgain)
{
    const QString cards = h.dataPath(QStringLiteral("手机.vcf"));
    {
        QFile f(cards);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The extra card has a note but no name, so it is not imported and makes up the "另有1项" in
        // the message below.
        f.write(androidCards(200) + "BEGIN:VCARD\r\nNOTE:无名\r\nEND:VCARD\r\n");
    }
    QTreeWidgetItem *group = itemOf(2);
    tree()->setCurrentItem(group);
    // momentMs() returns a reference to a value that outlives this test, which is why it is set
    // back to 500 after the import.
    ExchangeProgress::momentMs() = 0;
    bool progressSeen = false;
    QTimer probe;
    // A zero-interval timer fires whenever the event loop runs, so it can only find the dialog if
    // the import lets events through while the dialog is up. The flag stays true once set, as the
    // dialog is gone by the time it is checked.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        progressSeen = progressSeen || h.window().findChild<QProgressDialog *>(QStringLiteral("导入导出进度"));
    });
    probe.start(0);
    h.dialogs.fileNames.push_back(cards);
    trigger(u("添加子级项目/从vCard/CSV导入"));
    acceptPreview();
    probe.stop();
    ExchangeProgress::momentMs() = 500;
    EXPECT_TRUE(progressSeen);
    ASSERT_EQ(h.dialogs.fileDialogs.size(), 2u); // the open of the database, then the cards
    EXPECT_EQ(h.dialogs.fileDialogs[1].title, u("导入vCard/CSV名单"));
    EXPECT_TRUE(h.dialogs.fileDialogs[1].filter.contains(u("*.vcf")));
    EXPECT_TRUE(h.dialogs.fileDialogs[1].filter.contains(u("*.txt"))); // Excel's "Unicode 文本"
    EXPECT_EQ(h.dialogs.lastText(), u("新增200人、更新0人、跳过0人。\n文件中另有1项没有导入。"));

    const std::vector<int> children = storedChildren(2);
    // Records 1 and 2 are taken, so 200 new people get the numbers 3 to 202, in file order.
    ASSERT_EQ(children.size(), 200u);
    EXPECT_EQ(children.front(), 3);
    EXPECT_EQ(children.back(), 202);
    EXPECT_TRUE(group->isExpanded());
    ASSERT_EQ(group->childCount(), 200);
    EXPECT_EQ(group->child(0)->text(0), u("联系人000"));
    EXPECT_EQ(group->child(199)->text(0), u("联系人199"));
    EXPECT_EQ(tree()->currentItem(), group);
    EXPECT_EQ(h.dialogs.unexpected, 0);

    // Out as cards: the 200 people, in order, with their phones.
    h.dialogs.clearRecords();
    // The name is given without a suffix; the export is expected to add ".vcf", and the file is
    // read back under that name.
    const QString out = h.dataPath(QStringLiteral("导出"));
    h.dialogs.fileNames.push_back(out);
    trigger(u("导出vCard名单/子项人员"));
    ASSERT_EQ(h.dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(h.dialogs.fileDialogs[0].title, u("导出vCard名单"));
    EXPECT_EQ(h.dialogs.lastText(), u("导出完毕。"));
    const auto back = contacts::readVCards(readAll(out + QStringLiteral(".vcf")));
    ASSERT_EQ(back.rows.size(), 200u);
    EXPECT_EQ(back.rows[7].name, u("联系人007"));
    // Comparing the whole list also proves that no other field came along. The outer parentheses
    // keep the commas from splitting the macro's arguments.
    EXPECT_EQ(back.rows[7].fields, (std::vector<std::pair<QString, QString>>{{u("个人电话"), u("13800001007")}}));

    // Out as CSV from the export page: name and phone ticked, a ".csv" name chosen.
    h.dialogs.clearRecords();
    // This entry only leads to the export page; the file dialog comes after the click on the
    // export button.
    trigger(u("导出Excel名单/子项人员"));
    auto *page = qobject_cast<ExportPage *>(h.window().page(Page::Export));
    ASSERT_EQ(h.window().currentPageIndex(), Page::Export);
    QListWidget *list = page->list();
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == u("姓名") || list->item(i)->text() == u("个人电话"))
            list->item(i)->setCheckState(Qt::Checked);
    const QString csv = h.dataPath(QStringLiteral("导出.csv"));
    h.dialogs.fileNames.push_back(csv);
    QTest::mouseClick(page->exportButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(h.dialogs.fileDialogs.size(), 1u);
    EXPECT_TRUE(h.dialogs.fileDialogs[0].filter.contains(u("CSV(*.csv)")));
    EXPECT_EQ(h.dialogs.lastText(), u("导出完毕。"));
    const QByteArray bytes = readAll(csv);
    // The file must begin with the UTF-8 byte order mark, by which Excel recognises the encoding.
    // The header comparison below shows that the mark does not end up in the first cell.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const auto rows = contacts::parseCsv(QString::fromUtf8(bytes));
    // One header row and 200 people, so rows[200] is card 199 with phone 1380000 + 1199.
    ASSERT_EQ(rows.size(), 201u);
    EXPECT_EQ(rows[0], (QStringList{u("姓名"), u("个人电话")}));
    EXPECT_EQ(rows[200], (QStringList{u("联系人199"), u("13800001199")}));
}

// As siblings of a top-level item the people become top-level items; a file without people gives the message and
// changes nothing.
TEST_F(ContactsGui, SiblingsAndAFileWithoutPeople)
{
    const QString csv = h.dataPath(QStringLiteral("名单.csv"));
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The names cover both orders: 三 and 张 join as 张三, family name first and no space, while
        // John and Smith keep their order with a space. The row of empty cells is not a person
        // and, unlike a nameless card, adds no "另有" line to the message.
        f.write(u("Given Name,Family Name,Mobile Phone\n三,张,1\n,,\nJohn,Smith,2\n").toUtf8());
    }
    tree()->setCurrentItem(itemOf(1));
    h.dialogs.fileNames.push_back(csv);
    trigger(u("添加同级项目/从vCard/CSV导入"));
    acceptPreview();
    EXPECT_EQ(h.dialogs.lastText(), u("新增2人、更新0人、跳过0人。"));
    ASSERT_EQ(tree()->topLevelItemCount(), 3);
    EXPECT_EQ(tree()->topLevelItem(1)->text(0), u("张三"));
    EXPECT_EQ(tree()->topLevelItem(2)->text(0), u("John Smith"));

    const QString empty = h.dataPath(QStringLiteral("空.vcf"));
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A phone without a name does not make a person, so this file has nothing to import.
        f.write("BEGIN:VCARD\r\nTEL:1\r\nEND:VCARD\r\n");
    }
    h.dialogs.clearRecords();
    h.dialogs.fileNames.push_back(empty);
    trigger(u("添加子级项目/从vCard/CSV导入"));
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_EQ(h.dialogs.messages[0].text, contacts::NothingFoundText);
    EXPECT_FALSE(previewShown());
    EXPECT_EQ(storedChildren(1), std::vector<int>{2});
}

// A file past the size limit is refused with a message naming the limit, and nothing changes; the message after an
// import names the card whose text could not be read.
TEST_F(ContactsGui, WhatCannotBeReadIsSaid)
{
    const QString huge = h.dataPath(QStringLiteral("巨大.vcf"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\n");
        // One byte over the limit is the smallest size to be refused. The file begins with a
        // readable card, so the refusal can't be due to a lack of people.
        ASSERT_TRUE(f.resize(contacts::MaxFileBytes + 1)); // sparse: no time, no disk
    }
    tree()->setCurrentItem(itemOf(2));
    h.dialogs.fileNames.push_back(huge);
    trigger(u("添加子级项目/从vCard/CSV导入"));
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_TRUE(h.dialogs.messages[0].text.contains(u("100 MB"))) << h.dialogs.messages[0].text.toStdString();
    EXPECT_FALSE(previewShown());
    EXPECT_TRUE(storedChildren(2).empty());

    h.dialogs.clearRecords();
    h.dialogs.fileNames.push_back(QStringLiteral(CONTACTS_DATA "/big5_21.vcf"));
    trigger(u("添加子级项目/从vCard/CSV导入"));
    acceptPreview();
    // The unreadable text costs only itself: the second card is still imported under its name Lin,
    // hence two new people. Cards are counted from 1 in the message.
    EXPECT_EQ(h.dialogs.lastText(),
              u("新增2人、更新0人、跳过0人。\n第2张名片（Lin）中有按字符集“X-NO-SUCH-CHARSET”读不出的文字，这些文字没有"
                "导入。"));
    EXPECT_EQ(storedChildren(2).size(), 2u);
    EXPECT_EQ(h.dialogs.unexpected, 0);
}

// Cards exported and read in again elsewhere in the tree, one phone changed on the way: the preview shows every
// person as matching, and with the file's values chosen the phone is updated and nobody is doubled.
TEST_F(ContactsGui, ExportedCardsReadInAgainUpdateInsteadOfDoubling)
{
    const QString cards = h.dataPath(QStringLiteral("三人.vcf"));
    {
        QFile f(cards);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = 1; i <= 3; ++i)
            f.write(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:联系人%1\r\nTEL;TYPE=CELL:1380000000%1\r\n"
                                   "EMAIL:p%1@example.com\r\nEND:VCARD\r\n")
                        .arg(i)
                        .toUtf8());
    }
    tree()->setCurrentItem(itemOf(2));
    h.dialogs.fileNames.push_back(cards);
    trigger(u("添加子级项目/从vCard/CSV导入"));
    acceptPreview();
    ASSERT_EQ(storedChildren(2), (std::vector<int>{3, 4, 5}));

    // Out as cards, and one phone changed in the file.
    const QString out = h.dataPath(QStringLiteral("导出三人.vcf"));
    h.dialogs.fileNames.push_back(out);
    trigger(u("导出vCard名单/子项人员"));
    QByteArray exported = readAll(out);
    // Without this check, replace() would silently change nothing if the phone were written in
    // another form, and the failure would only appear much later.
    ASSERT_TRUE(exported.contains("13800000002"));
    exported.replace("13800000002", "13900000002");
    {
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(exported);
    }

    // In again as siblings of 我: all three match.
    h.dialogs.clearRecords();
    const int recordsBefore = h.window().store().recordCount();
    // 我 is the only top-level item, so a person wrongly added as new would show in the top-level
    // count checked at the end.
    tree()->setCurrentItem(itemOf(1));
    h.dialogs.fileNames.push_back(out);
    trigger(u("添加同级项目/从vCard/CSV导入"));
    ImportPreviewWindow *preview = importPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->plan().group(matching::MatchKind::New).empty());
    EXPECT_EQ(preview->plan().group(matching::MatchKind::Match).size(), 3u);
    QAbstractItemModel *rows = preview->table(matching::MatchKind::Match)->model();
    // Rows count from 0, so row 1 is the second card, the one with the changed phone.
    EXPECT_EQ(rows->index(1, ImportPlanModel::ContentColumn).data().toString(),
              u("个人电话：13800000002 → 13900000002"));
    // The mode has to be chosen before the import button is clicked, so that the file's phone
    // replaces the stored one.
    pick(preview->groupMode(matching::MatchKind::Match), u("以导入值为准"));
    click(preview->importButton());

    // The two unchanged people are reported separately as having nothing to fill in or change;
    // they do not count as skipped.
    EXPECT_EQ(h.dialogs.lastText(), u("新增0人、更新1人、跳过0人。另有2人没有需要填写或更改的内容。"));
    EXPECT_EQ(h.window().store().recordCount(), recordsBefore);
    EXPECT_EQ(tree()->topLevelItemCount(), 1);
    EXPECT_EQ(storedChildren(2), (std::vector<int>{3, 4, 5}));
    PersonStore &store = h.window().store();
    // findRecord() makes 4, the second imported person, the record that the following read() calls
    // take their values from.
    ASSERT_TRUE(store.findRecord(4));
    EXPECT_EQ(store.read(F::个人电话).toString(), u("13900000002"));
    EXPECT_EQ(store.read(F::个人电邮).toString(), u("p2@example.com"));
    EXPECT_EQ(h.dialogs.unexpected, 0);
}
