// Takes pictures of the main window, its pages and its small windows for the help page and the README. Run it
// under a display of the wanted size (scripts/screenshots.sh uses Xvfb); the pictures go into the folder given as
// the only argument.
#include "app/AboutWindow.h"
#include "app/MainWindow.h"
#include "events/EventsPage.h"
#include "files/RelatedFilesPage.h"
#include "pages/ListEditor.h"
#include "search/SearchPage.h"
#include "store/PersonStore.h"
#include "support/MainWindowHarness.h"
#include "support/WaitFor.h"
#include "tree/ChildList.h"
#include "tree/TreeStore.h"
#include "workspace/MainPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTreeWidget>

#include <cstdio>

using namespace yw;
using namespace yw::test;

namespace
{

bool save(const QPixmap &picture, const QString &folder, const QString &name)
{
    const bool ok = picture.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "wrote" : "failed", qPrintable(name));
    return ok;
}

QPixmap screenShot()
{
    settle();
    return QGuiApplication::primaryScreen()->grabWindow(0);
}

// Pictures drawn here for the sample person: a sky over the sea, a cake with candles, a faded portrait frame.
QImage samplePicture(int which)
{
    QImage picture(which == 2 ? QSize(300, 400) : QSize(480, 320), QImage::Format_RGB32);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all = picture.rect();
    if (which == 0) {
        QLinearGradient sky(0, 0, 0, all.height());
        sky.setColorAt(0, QColor(0x7e, 0xc8, 0xf0));
        sky.setColorAt(0.6, QColor(0xd8, 0xee, 0xfa));
        sky.setColorAt(0.61, QColor(0x2f, 0x7f, 0xb5));
        sky.setColorAt(1, QColor(0x1d, 0x4f, 0x80));
        p.fillRect(all, sky);
        p.setBrush(QColor(0xff, 0xd2, 0x4a));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(all.width() * 0.72, all.height() * 0.3), 40, 40);
    } else if (which == 1) {
        p.fillRect(all, QColor(0xfb, 0xe3, 0xe8));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xf5, 0xf0, 0xe6));
        p.drawRoundedRect(QRectF(120, 170, 240, 110), 16, 16);
        p.setBrush(QColor(0xe0, 0x5a, 0x7a));
        p.drawRect(QRectF(120, 200, 240, 18));
        for (int i = 0; i < 5; ++i) {
            p.setBrush(QColor(0x6a, 0x9f, 0xd8));
            p.drawRect(QRectF(160 + i * 40, 120, 10, 50));
            p.setBrush(QColor(0xff, 0xa6, 0x2b));
            p.drawEllipse(QPointF(165 + i * 40, 110), 7, 11);
        }
    } else {
        p.fillRect(all, QColor(0xb9, 0x9b, 0x74));
        p.fillRect(all.adjusted(24, 24, -24, -24), QColor(0xe9, 0xdd, 0xc7));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x8c, 0x73, 0x58));
        p.drawEllipse(QPointF(150, 160), 55, 65);
        p.drawRoundedRect(QRectF(70, 240, 160, 120), 60, 60);
    }
    p.end();
    return picture;
}

// Documents and pictures for the root person, added through the page the way a user adds them.
void addSampleFiles(MainWindowHarness &h, MainWindow &w)
{
    const QString folder = h.run.filePath(QStringLiteral("样例资料"));
    QDir().mkpath(folder);
    QStringList documents;
    for (const char *name : {"年度总结.docx", "会议纪要.pdf", "通讯录.xlsx", "旅行计划.txt", "老同学名单.html"}) {
        const QString path = folder + u'/' + QString::fromUtf8(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(name) + '\n');
        documents << path;
    }
    QStringList pictures;
    const char *pictureNames[] = {"海边.png", "生日聚会.png", "老照片.png"};
    for (int i = 0; i < 3; ++i) {
        const QString path = folder + u'/' + QString::fromUtf8(pictureNames[i]);
        samplePicture(i).save(path);
        pictures << path;
    }
    auto *page = qobject_cast<RelatedFilesPage *>(w.page(Page::RelatedFiles));
    w.showPage(Page::RelatedFiles);
    settle();
    h.dialogs.fileLists.push_back(documents);
    page->addFiles(RelatedFilesPage::Documents);
    h.dialogs.fileLists.push_back(pictures);
    page->addFiles(RelatedFilesPage::Pictures);
    QListWidget *list = page->list(RelatedFilesPage::Pictures);
    waitFor([list] {
        for (int row = 0; row < list->count(); ++row) {
            if (!list->item(row)->data(Qt::UserRole + 1).toBool())
                return false;
        }
        return true;
    });
    w.showPage(Page::General);
    settle();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: yw_screenshots <output folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    MainWindowHarness h;
    h.shell.screen = QGuiApplication::primaryScreen()->size();
    h.shell.tray = false;
    MainWindow &w = h.start();
    w.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    waitFor([&] { return w.isVisible() && MainWindowHarness::topLevel(QStringLiteral("请选择一项操作")); });
    // Without a window manager nothing maximises the window before the chooser is placed.
    QWidget *chooser = MainWindowHarness::topLevel(QStringLiteral("请选择一项操作"));
    chooser->move(w.geometry().center() - chooser->rect().center());
    bool ok = save(screenShot(), out, QStringLiteral("chooser"));

    // A sample database, created the way a user creates one.
    h.dialogs.fileNames.push_back(h.dataPath(QStringLiteral("示例")));
    chooser->findChild<QPushButton *>(QStringLiteral("新建按钮"))->click();
    ok &= save(screenShot(), out, QStringLiteral("new-password"));
    if (QWidget *passwordWindow = MainWindowHarness::topLevel(QStringLiteral("是否为新数据库设置密码")))
        passwordWindow->close();
    addSampleFiles(h, w);

    for (int index = 0; index < Page::Count; ++index) {
        w.showPage(index);
        settle();
        const QString name =
            index == 0 ? QStringLiteral("main") : QStringLiteral("page-%1").arg(index, 2, 10, QLatin1Char('0'));
        ok &= save(w.grab(), out, name);
        if (index == Page::Settings)
            ok &= save(w.grab(), out, QStringLiteral("settings"));
    }

    // The related-files page once more, with its pictures.
    w.showPage(Page::RelatedFiles);
    qobject_cast<RelatedFilesPage *>(w.page(Page::RelatedFiles))->subTabs()->setCurrentIndex(1);
    ok &= save(w.grab(), out, QStringLiteral("related-files-pictures"));
    // The events page with a few events of "我", and the reminder window they raise.
    {
        auto *events = qobject_cast<EventsPage *>(w.page(Page::Events));
        w.showPage(Page::Events);
        const QDate today = h.clock.today();
        struct Sample {
            const char16_t *subject;
            const char16_t *content;
            const char16_t *strategy;
            int days;
            const char16_t *advance;
            const char16_t *overdue;
            int status;
            bool anniversary;
        };
        const Sample samples[] = {
            {u"拜访王经理", u"商谈下半年的供货合同", u"先电话预约，带上样品和报价单", 0, u"0", u"0", 0, false},
            {u"妈妈生日", u"订蛋糕，全家聚餐", u"提前一周订好饭店", 3, u"7", u"0", 0, true},
            {u"交季度报告", u"汇总三个部门的数据", u"周一上午交给主管", -2, u"0", u"3", 0, false},
            {u"同学聚会", u"高中毕业二十周年", u"联系班长确定名单", 24, u"5", u"0", 0, false},
            {u"还书", u"《红楼梦》上下册", u"", -10, u"0", u"0", 1, false},
        };
        for (const Sample &sample : samples) {
            events->clearEditor(EventsPage::Current);
            w.findChild<QLineEdit *>(QStringLiteral("当前事务主题编辑框"))->setText(QString::fromUtf16(sample.subject));
            w.findChild<QPlainTextEdit *>(QStringLiteral("当前事务内容编辑框"))
                ->setPlainText(QString::fromUtf16(sample.content));
            w.findChild<QPlainTextEdit *>(QStringLiteral("当前事务策略编辑框"))
                ->setPlainText(QString::fromUtf16(sample.strategy));
            // An anniversary keeps the date of its first year.
            const QDate date = today.addDays(sample.days).addYears(sample.anniversary ? -30 : 0);
            w.findChild<QDateEdit *>(QStringLiteral("当前事务日期框"))->setDate(date);
            w.findChild<QLineEdit *>(QStringLiteral("当前事务提前提醒编辑框"))
                ->setText(QString::fromUtf16(sample.advance));
            w.findChild<QLineEdit *>(QStringLiteral("当前事务延误提醒编辑框"))
                ->setText(QString::fromUtf16(sample.overdue));
            w.findChild<QComboBox *>(QStringLiteral("当前事务执行状况组合框"))->setCurrentIndex(sample.status);
            w.findChild<QCheckBox *>(QStringLiteral("当前纪念日选择框"))->setChecked(sample.anniversary);
            events->addEntry(EventsPage::Current);
        }
        events->listEditor(EventsPage::Current)->selectRow(1);
        settle();
        ok &= save(w.grab(), out, QStringLiteral("events"));

        w.showTodaysReminders();
        QWidget *reminders = MainWindowHarness::topLevel(QStringLiteral("事务提醒"));
        if (reminders) {
            waitFor([&] { return reminders->isVisible(); });
            ok &= save(reminders->grab(), out, QStringLiteral("reminders"));
            w.showPage(Page::General);
            ok &= save(screenShot(), out, QStringLiteral("reminders-over-window"));
            reminders->close();
        } else {
            std::fprintf(stderr, "failed reminders: no window\n");
            ok = false;
        }
    }

    // The search page with the rows of a few persons, one of them listed under two groups.
    {
        PersonStore &store = w.store();
        TreeStore tree(store);
        QList<int> groups;
        store.scan({Field::ItemNumber, Field::GenderField}, [&](const ScanRow &row) {
            if (row.text(1) == Gender::Group && groups.size() < 2)
                groups.append(row.integer(0));
            return true;
        });
        struct Sample {
            const char16_t *name;
            const char16_t *gender;
            int parents; // 1: the first group, 2: the second, 3: both
        };
        const Sample samples[] = {
            {u"张伟", u"男", 1}, {u"张秀英", u"女", 3}, {u"张明", u"未知", 2}, {u"张丽", u"女", 2}};
        std::vector<int> children[2];
        for (const Sample &sample : samples) {
            const int number = tree.allocateItemNumber();
            tree.addRecord(number, QString::fromUtf16(sample.name), QString::fromUtf16(sample.gender));
            store.write(Field::Name, QString::fromUtf16(sample.name));
            for (int g = 0; g < 2; ++g)
                if (sample.parents & (1 << g))
                    children[g].push_back(number);
        }
        for (int g = 0; g < groups.size(); ++g) {
            store.findRecord(groups[g]);
            std::vector<int> list = childlist::decode(store.read(Field::Children).toByteArray());
            list.insert(list.end(), children[g].begin(), children[g].end());
            tree.writeChildren(groups[g], childlist::encode(list));
        }
        w.showPage(Page::Search);
        w.findChild<QLineEdit *>(QStringLiteral("搜索编辑框"))->setText(QStringLiteral("张"));
        w.findChild<QPushButton *>(QStringLiteral("搜索按钮"))->click();
        auto *search = qobject_cast<SearchPage *>(w.page(Page::Search));
        waitFor([&] { return !search->isRunning(); });
        settle();
        ok &= save(w.grab(), out, QStringLiteral("search"));
    }

    AboutWindow about(&w);
    about.show();
    waitFor([&] { return about.isVisible(); });
    ok &= save(about.grab(), out, QStringLiteral("about"));
    about.close();
    return ok ? 0 : 1;
}
