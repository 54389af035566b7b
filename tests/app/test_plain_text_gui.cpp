// Names, paths and stored texts that look like HTML are shown as typed on every page of the real main window.
#include "support/DatabaseBuilder.h"
#include "support/MainWindowHarness.h"
#include "support/PlainTextChecks.h"
#include "support/WaitFor.h"

#include "app/MainWindow.h"
#include "files/FileRefs.h"
#include "tree/RelationTreeWidget.h"
#include "tree/TreeModel.h"
#include "workspace/AppState.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace yw;
using namespace yw::test;

namespace
{

const QString Bold = QStringLiteral("<b>粗</b>");
const QString Image = QStringLiteral("<img src=x>");
const QString Red = QStringLiteral("<font color=red>红</font>");
const QStringList Markup = {Bold, Image, Red};

class PlainTextGui : public ::testing::Test
{
protected:
    MainWindowHarness h;

    void SetUp() override
    {
        h.writeSetting(SettingKey::ShowStartChooser, QStringLiteral("假"));
        h.clock.set(QDateTime(QDate(2026, 6, 15), QTime(9, 0)));
        h.start();
    }

    // A database whose file name, group, persons, birthday and picture list all look like HTML: the group Bold
    // holds the persons Image and Red.
    QString makeDatabase()
    {
        DatabaseBuilder db(h.dataPath(Image + QStringLiteral(".edb")));
        db.group(1, Bold, 1).children({2, 3});
        db.person(2, Image, Gender::Male)
            .with(F::出生日, Bold)
            .with(F::图片资料, fileref::encodeList({picturePath()}, {}));
        db.person(3, Red, Gender::Female);
        return db.close();
    }

    QString picturePath() const { return h.dataPath(Image + QStringLiteral(".png")); }

    // The main window and whatever window is open over it.
    QList<QWidget *> windows()
    {
        QList<QWidget *> shown = {&h.window()};
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window != &h.window() && window->isVisible())
                shown << window;
        }
        return shown;
    }
};

TEST_F(PlainTextGui, EveryPageShowsMarkupInDataAsTyped)
{
    h.dialogs.fileNames.push_back(makeDatabase());
    h.window().openDatabase();
    ASSERT_TRUE(h.window().state().databaseOpen) << h.dialogs.lastText().toStdString();
    ASSERT_TRUE(h.waitUntilActive());

    const QList<QTreeWidgetItem *> items = h.window().treeModel()->instancesOf(2);
    ASSERT_FALSE(items.isEmpty());
    RelationTreeWidget *tree = h.window().mainTree();
    const QRect r = tree->visualItemRect(items.last());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.topLeft() + QPoint(30, r.height() / 2));
    ASSERT_TRUE(waitFor([&] { return h.window().currentPerson().itemNumber() == 2; }));

    // The status bar's path cell names the group and the person.
    const auto *pathCell = h.find<QLabel>(QStringLiteral("主状态条格0"));
    ASSERT_TRUE(pathCell);
    EXPECT_TRUE(pathCell->text().contains(Bold + QLatin1Char('/') + Image)) << pathCell->text().toStdString();
    EXPECT_EQ(richLabelsShowing({&h.window()}, Markup).toStdString(), "");

    for (int page = 0; page < Page::Count; ++page) {
        SCOPED_TRACE(h.window().tabs()->tabText(page).toStdString());
        h.window().tabs()->setCurrentIndex(page);
        settle();
        EXPECT_EQ(richLabelsShowing(windows(), Markup).toStdString(), "");
        EXPECT_EQ(richToolTipsShowing(windows(), Markup).toStdString(), "");
        if (page == Page::Personal) {
            EXPECT_EQ(h.find<QLabel>(QStringLiteral("生日公历农历显示标签"))->text(), Bold);
        }
        if (page == Page::Settings) {
            EXPECT_TRUE(h.find<QLabel>(QStringLiteral("数据库路径文本标签"))->text().contains(Image));
        }
        // The picture's tooltips name its path exactly.
        if (page == Page::RelatedFiles) {
            auto *pictures = h.find<QListWidget>(QStringLiteral("图片资料超级列表框"));
            ASSERT_TRUE(pictures && pictures->count() == 1);
            EXPECT_EQ(shownToolTip(pictures->item(0)->toolTip()), QDir::toNativeSeparators(picturePath()));
        }
        if (page == Page::Print) {
            auto *pictures = h.find<QTableWidget>(QStringLiteral("图片高表"));
            ASSERT_TRUE(pictures && pictures->item(1, 0));
            EXPECT_EQ(shownToolTip(pictures->item(1, 0)->toolTip()), picturePath());
        }
    }
}

} // namespace
