// Takes pictures of the main window, its pages and its small windows for the help page and the README. Run it
// under a display of the wanted size (scripts/screenshots.sh uses Xvfb); the pictures go into the folder given as
// the only argument.
#include "app/AboutWindow.h"
#include "app/MainWindow.h"
#include "events/EventsPage.h"
#include "pages/ListEditor.h"
#include "support/MainWindowHarness.h"
#include "support/WaitFor.h"
#include "workspace/MainPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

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

    for (int index = 0; index < Page::Count; ++index) {
        w.showPage(index);
        settle();
        const QString name =
            index == 0 ? QStringLiteral("main") : QStringLiteral("page-%1").arg(index, 2, 10, QLatin1Char('0'));
        ok &= save(w.grab(), out, name);
        if (index == Page::Settings)
            ok &= save(w.grab(), out, QStringLiteral("settings"));
    }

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

    AboutWindow about(&w);
    about.show();
    waitFor([&] { return about.isVisible(); });
    ok &= save(about.grab(), out, QStringLiteral("about"));
    about.close();
    return ok ? 0 : 1;
}
