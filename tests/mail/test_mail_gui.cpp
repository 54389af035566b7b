// The bulk-mail editor in the real main window: recipients from the secondary tree and typed in, attachments, the
// account window with its secret store, and sending to a real SMTP server with the failed-mail window.
#include "SmtpTestServer.h"
#include "support/DatabaseBuilder.h"
#include "support/MainWindowHarness.h"
#include "support/WaitFor.h"

#include "app/MainWindow.h"
#include "mail/MailPanel.h"
#include "platform/CurlSmtpClient.h"
#include "platform/SecretStore.h"
#include "store/PersonRecord.h"
#include "store/PersonStore.h"
#include "tools/ToolsPage.h"
#include "tree/RelationTreeWidget.h"
#include "tree/TreeModel.h"
#include "workspace/AppSettings.h"
#include "workspace/MainPage.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace yw;
using namespace yw::test;

namespace
{

struct Person {
    int number;
    const char *caption;
    const char *gender;
    int top;
    std::vector<int> children;
    const char *name;
    const char *mail1;
    const char *mail2;
    const char *work = "work@company.cn";
};

class MailGui : public ::testing::Test
{
protected:
    MainWindowHarness h;
    MemorySecretStore *secrets = nullptr;

    void SetUp() override
    {
        h.writeSetting(SettingKey::ShowStartChooser, QStringLiteral("假"));
        h.writeSetting(SettingKey::HideTools, QStringLiteral("假"));
        h.start();
        auto store = std::make_unique<MemorySecretStore>();
        secrets = store.get();
        panel()->setSecretStore(std::move(store));
    }

    MailPanel *panel() { return h.find<MailPanel>(QStringLiteral("邮件编辑外形框")); }
    template <typename T = QWidget> T *w(const char *name) { return h.find<T>(QString::fromUtf8(name)); }

    void openDatabase(const std::vector<Person> &people)
    {
        DatabaseBuilder db(h.dataPath(QStringLiteral("mail.edb")));
        for (const Person &p : people) {
            db.person(p.number, QString::fromUtf8(p.caption), QString::fromUtf8(p.gender), p.top)
                .children(p.children)
                .with({{F::姓名, QString::fromUtf8(p.name)},
                       {F::个人电邮, QString::fromUtf8(p.mail1)},
                       {F::个人电邮2, QString::fromUtf8(p.mail2)},
                       {F::单位电邮, QString::fromUtf8(p.work)}});
        }
        h.dialogs.fileNames.push_back(db.close());
        h.window().openDatabase();
        ASSERT_TRUE(h.window().state().databaseOpen) << h.dialogs.lastText().toStdString();
        ASSERT_TRUE(h.waitUntilActive());
    }

    void enterMailMode()
    {
        h.window().showPage(Page::Tools);
        MainWindowHarness::clickBox(w("邮件群发单选框"));
        ASSERT_TRUE(waitFor([&] { return panel()->isVisible() && w("次树型框")->isVisible(); }));
    }

    QTreeWidgetItem *secondaryItem(const QStringList &captions)
    {
        auto *tree = w<QTreeWidget>("次树型框");
        QTreeWidgetItem *found = nullptr;
        for (const QString &caption : captions) {
            QTreeWidgetItem *next = nullptr;
            const int count = found ? found->childCount() : tree->topLevelItemCount();
            for (int i = 0; i < count && !next; ++i) {
                QTreeWidgetItem *candidate = found ? found->child(i) : tree->topLevelItem(i);
                if (candidate->text(0) == caption)
                    next = candidate;
            }
            if (!next)
                return nullptr;
            found = next;
            if (TreeModel::stateOf(found) == TreeModel::ChildrenPending) {
                tree->expandItem(found);
                EXPECT_TRUE(waitFor([&] { return TreeModel::stateOf(found) == TreeModel::ChildrenLoaded; }));
            }
        }
        return found;
    }

    // Right-clicks the item of the secondary tree and returns the captions of the menu's visible entries.
    QStringList rightClick(QTreeWidgetItem *item)
    {
        auto *tree = w<QTreeWidget>("次树型框");
        tree->scrollToItem(item);
        const QRect r = tree->visualItemRect(item);
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, r.topLeft() + QPoint(30, r.height() / 2));
        QMenu *menu = panel()->recipientMenu();
        EXPECT_TRUE(waitFor([&] { return menu->isVisible(); }));
        QStringList visible;
        for (QAction *a : menu->actions())
            if (a->isVisible())
                visible << a->text();
        return visible;
    }

    void choose(const QString &entry)
    {
        QMenu *menu = panel()->recipientMenu();
        for (QAction *a : menu->actions())
            if (a->text() == entry)
                a->trigger();
        menu->close();
    }

    void configureAccount(int port)
    {
        h.settings().writeMailAccount({QStringLiteral("王小明"),
                                       SmtpTestServer::user(),
                                       QStringLiteral("127.0.0.1"),
                                       QString::number(port),
                                       {},
                                       {}});
        secrets->write(QStringLiteral("mail-password"), SmtpTestServer::password());
        panel()->sender().setClientFactory([] { return std::make_unique<CurlSmtpClient>(SmtpTestServer::caFile()); });
        panel()->sender().setWaiter([](int) {});
    }

    void compose(int recipients)
    {
        QList<MailPair> pairs;
        for (int i = 1; i <= recipients; ++i)
            pairs.append({QStringLiteral("友%1").arg(i), QStringLiteral("r%1@example.com").arg(i)});
        panel()->addRecipients(pairs);
        w<QLineEdit>("邮件主题超级编辑框")->setText(QStringLiteral("问候"));
        w<QPlainTextEdit>("邮件正文超级编辑框")->setPlainText(QStringLiteral("<自动替换为收件人>，您好！"));
    }

    bool sendAndWait()
    {
        auto *button = w<QPushButton>("发送邮件按钮");
        button->click();
        return waitFor([&] { return button->isEnabled(); }, 30000);
    }
};

const std::vector<Person> People = {
    {1, "我", "男", 1, {2, 7}, "本人", "me@x.cn", ""},
    {2, "朋友", "分组", 0, {3, 4, 5}, "", "", "", ""},
    {3, "张三", "男", 0, {}, "张三", "zhang@x.cn", "zhang2@x.cn"},
    {4, "无名", "未知", 0, {}, "", "first@y.cn", "second@y.cn"},
    {5, "子组", "分组", 0, {6}, "", "", "", ""},
    {6, "孙辈", "女", 0, {}, "孙辈", "grand@z.cn", ""},
    {7, "李四", "女", 0, {}, "李四", "", "li2@x.cn"},
};

} // namespace

TEST_F(MailGui, RecipientMenuOnPersonsAndGroups)
{
    openDatabase(People);
    enterMailMode();
    const QStringList personEntries{"添加此人主邮箱",       "添加此人全部邮箱",         "添加子项人员主邮箱",
                                    "添加子项人员全部邮箱", "添加此人及子项人员主邮箱", "添加此人及子项人员全部邮箱"};
    const QStringList groupEntries{"添加子项人员主邮箱", "添加子项人员全部邮箱"};
    struct Case {
        QStringList path;
        QString entry;
        QList<MailPair> rows;
    };
    const Case cases[] = {
        {{"我", "朋友"}, "添加子项人员主邮箱", {{"张三", "zhang@x.cn"}, {"first", "first@y.cn"}}},
        {{"我", "朋友"},
         "添加子项人员全部邮箱",
         {{"张三", "zhang@x.cn"}, {"张三", "zhang2@x.cn"}, {"first", "first@y.cn"}, {"first", "second@y.cn"}}},
        {{"我", "朋友", "无名"}, "添加此人全部邮箱", {{"first", "first@y.cn"}, {"first", "second@y.cn"}}},
        {{"我", "朋友", "张三"}, "添加此人主邮箱", {{"张三", "zhang@x.cn"}}},
        {{"我"}, "添加此人及子项人员全部邮箱", {{"本人", "me@x.cn"}, {"李四", "li2@x.cn"}}},
        {{"我"}, "添加此人及子项人员主邮箱", {{"本人", "me@x.cn"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        QTreeWidgetItem *item = secondaryItem(c.path);
        ASSERT_NE(item, nullptr);
        const bool group = TreeModel::isGroupItem(item);
        EXPECT_EQ(rightClick(item), group ? groupEntries : personEntries);
        const QList<MailPair> before = panel()->recipients();
        choose(c.entry);
        EXPECT_EQ(panel()->recipients().mid(before.size()), c.rows);
    }
    EXPECT_EQ(h.window().statusText(0), QStringLiteral("当前人员路径：我")) << "the picker does not change the person";
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(w("发件配置按钮"), &enter);
    EXPECT_EQ(h.window().statusText(0), QStringLiteral(" 点击此按钮完成相应配置后，才能正常发送电子邮件。"));
    QApplication::sendEvent(w("邮件主题超级编辑框"), &enter);
    EXPECT_EQ(h.window().statusText(0), QString());
}

TEST_F(MailGui, TypedAddressesSelectionAndDeletion)
{
    enterMailMode();
    auto *salutation = w<QLineEdit>("添加收件人编辑框");
    auto *address = w<QLineEdit>("添加邮箱编辑框");
    auto *button = w<QPushButton>("增删邮箱按钮");
    struct Case {
        const char *address;
        const char *message; // empty when the row is added
        const char *kept;    // the address field afterwards
    };
    const Case cases[] = {
        {"  ", "请填写E-mail地址。", ""},
        {"@", "电子邮箱书写格式有误。", "@"},
        {"wang@", "电子邮箱书写格式有误。", "wang@"},
        {"wang.host.cn", "电子邮箱书写格式有误。", "wang.host.cn"},
        {"shown@x.cn<hidden@evil.example", "电子邮箱书写格式有误。", "shown@x.cn<hidden@evil.example"},
        {" wang@host.cn ", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        h.dialogs.clearRecords();
        salutation->setText(QStringLiteral("王老师"));
        address->setText(QString::fromUtf8(c.address));
        button->click();
        EXPECT_EQ(h.dialogs.texts(), c.message[0] ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        EXPECT_EQ(address->text(), QString::fromUtf8(c.kept));
    }
    EXPECT_TRUE(address->hasFocus()) << "the empty address sent the focus to its field";
    EXPECT_EQ(panel()->recipients(), (QList<MailPair>{{"王老师", "wang@host.cn"}}));
    EXPECT_EQ(salutation->text(), QString());

    panel()->addRecipients({{"甲", "a@x.cn"}, {"乙", "b@x.cn"}});
    auto *list = w<QTreeWidget>("收件人超级列表框");
    const QRect r = list->visualItemRect(list->topLevelItem(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("√"));
    EXPECT_EQ(list->topLevelItem(0)->text(0), QString());
    EXPECT_EQ(button->text(), QStringLiteral("删除邮箱"));
    button->click();
    EXPECT_EQ(panel()->recipients(), (QList<MailPair>{{"王老师", "wang@host.cn"}, {"乙", "b@x.cn"}}));
    EXPECT_EQ(button->text(), QStringLiteral("添加邮箱"));

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
    EXPECT_EQ(button->text(), QStringLiteral("删除邮箱"));
    address->setFocus();
    EXPECT_TRUE(waitFor([&] { return button->text() == QStringLiteral("添加邮箱"); }));
    EXPECT_EQ(list->topLevelItem(0)->text(0), QString());
}

// Addresses taken from persons pass the same check as typed ones: a field that would show one address and reach
// another is left out of the list, with the typed check's message, and the other addresses are added.
TEST_F(MailGui, PersonAddressesThatHideAnotherAreRefused)
{
    openDatabase({
        {1, "我", "男", 1, {2, 3}, "本人", "me@x.cn", ""},
        {2, "甲", "男", 0, {}, "甲", "shown@x.cn<hidden@evil.example", "jia@x.cn"},
        {3, "乙", "女", 0, {}, "乙", "yi@x.cn, other@evil.example", "yi2@x.cn"},
    });
    enterMailMode();
    h.dialogs.clearRecords();
    QTreeWidgetItem *item = secondaryItem({"我"});
    ASSERT_NE(item, nullptr);
    rightClick(item);
    choose(QStringLiteral("添加此人及子项人员全部邮箱"));
    EXPECT_EQ(panel()->recipients(), (QList<MailPair>{{"本人", "me@x.cn"}, {"甲", "jia@x.cn"}, {"乙", "yi2@x.cn"}}));
    EXPECT_EQ(h.dialogs.texts(), QStringList{QStringLiteral("电子邮箱书写格式有误。")});
}

TEST_F(MailGui, DeleteMenuOfTheRecipientList)
{
    enterMailMode();
    panel()->addRecipients({{"甲", "a@x.cn"}, {"乙", "b@x.cn"}, {"丙", "c@x.cn"}});
    auto *list = w<QTreeWidget>("收件人超级列表框");
    QMenu *menu = panel()->deleteMenu();
    auto entry = [&](const char *name) { return menu->findChild<QAction *>(QString::fromUtf8(name)); };
    // A right click as the window system delivers it: the press, then the context-menu event.
    auto rightClick = [&](const QPoint &pos) {
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, pos);
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, list->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(list->viewport(), &event);
    };

    rightClick(list->visualItemRect(list->topLevelItem(1)).center());
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }));
    EXPECT_TRUE(entry("删除此项")->isVisible());
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("√"));
    entry("删除此项")->trigger();
    menu->close();
    EXPECT_EQ(panel()->recipients(), (QList<MailPair>{{"甲", "a@x.cn"}, {"丙", "c@x.cn"}}));
    EXPECT_EQ(w<QPushButton>("增删邮箱按钮")->text(), QStringLiteral("添加邮箱"));

    rightClick(QPoint(20, list->viewport()->height() - 5));
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }));
    EXPECT_FALSE(entry("删除此项")->isVisible()) << "no row under the mouse, none selected";
    entry("删除全部")->trigger();
    menu->close();
    EXPECT_TRUE(panel()->recipients().isEmpty());
}

TEST_F(MailGui, AttachmentsShowSizesAndCanBeRemoved)
{
    enterMailMode();
    const std::pair<const char *, qint64> files[] = {
        {"短信.txt", 600}, {"表格.zip", 1536}, {"影片.mp4", 5 * 1024 * 1024}};
    for (const auto &[name, size] : files) {
        const QString path = h.run.filePath(QString::fromUtf8(name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(size));
        file.close();
        h.dialogs.fileNames.push_back(path);
        w<QPushButton>("增删附件按钮")->click();
    }
    ASSERT_FALSE(h.dialogs.fileDialogs.empty());
    EXPECT_EQ(h.dialogs.fileDialogs[0].title, QStringLiteral("添加附件"));
    EXPECT_EQ(h.dialogs.fileDialogs[0].folder, h.shell.documents);
    auto *list = w<QListWidget>("附件超级列表框");
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("短信.txt  600字节"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("表格.zip  1KB"));
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("影片.mp4  5MB"));

    list->setCurrentRow(1);
    auto *button = w<QPushButton>("增删附件按钮");
    EXPECT_EQ(button->text(), QStringLiteral("删除附件"));
    button->click();
    EXPECT_EQ(panel()->attachmentPaths(),
              (QStringList{h.run.filePath(QStringLiteral("短信.txt")), h.run.filePath(QStringLiteral("影片.mp4"))}));
    EXPECT_EQ(button->text(), QStringLiteral("添加附件"));

    w<QLineEdit>("邮件主题超级编辑框")->setText(QStringLiteral("主题"));
    panel()->addRecipients({{"甲", "a@x.cn"}});
    w<QPushButton>("邮件清空按钮")->click();
    EXPECT_TRUE(panel()->attachmentPaths().isEmpty());
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(panel()->recipients().isEmpty());
    EXPECT_EQ(w<QLineEdit>("邮件主题超级编辑框")->text(), QString());
}

TEST_F(MailGui, BodyTemplatesComeFromDoubleAndRightClick)
{
    h.settings().writeMailAccount({QStringLiteral("王小明"), QStringLiteral("wang@x.cn"), {}, {}, {}, {}});
    enterMailMode();
    auto *body = w<QPlainTextEdit>("邮件正文超级编辑框");
    QTest::mouseDClick(body->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(body->toPlainText().startsWith(QStringLiteral("      ，您好！\n")));
    EXPECT_TRUE(body->toPlainText().contains(QStringLiteral("王小明\n　　　　　　　　   wang@x.cn")));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(20, 20), body->viewport()->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(body->viewport(), &menu);
    EXPECT_TRUE(body->toPlainText().startsWith(QStringLiteral("<自动替换为收件人>，您好！\n")));
}

TEST_F(MailGui, AccountWindowFillsPresetsKeepsThePasswordOutOfTheSettingsFile)
{
    enterMailMode();
    w<QPushButton>("发件配置按钮")->click();
    QWidget *window = nullptr;
    ASSERT_TRUE(waitFor([&] { return (window = MainWindowHarness::topLevel(QStringLiteral("发件箱配置"))); }));
    ASSERT_TRUE(MainWindowHarness::activate(window));
    auto field = [&](const char *name) { return window->findChild<QLineEdit *>(QString::fromUtf8(name)); };
    EXPECT_TRUE(waitFor([&] { return field("称谓编辑框")->hasFocus(); }));
    EXPECT_TRUE(
        window->findChild<QLabel *>(QStringLiteral("发件安全说明标签"))->text().contains(QStringLiteral("程序退出")));

    field("称谓编辑框")->setText(QStringLiteral(" 王小明 "));
    field("邮箱编辑框")->setText(QStringLiteral("Someone@qq.com"));
    field("邮服编辑框")->setText(QStringLiteral("old.server"));
    field("邮密编辑框")->setFocus();
    EXPECT_TRUE(waitFor([&] { return field("邮服编辑框")->text() == QStringLiteral("smtp.qq.com"); }));

    field("称谓编辑框")->setFocus();
    field("邮箱编辑框")->setText(QStringLiteral("me@example.org"));
    field("邮服编辑框")->setText(QStringLiteral("mail.example.org"));
    field("邮密编辑框")->setFocus();
    EXPECT_TRUE(waitFor([&] { return field("邮密编辑框")->hasFocus(); }));
    EXPECT_EQ(field("邮服编辑框")->text(), QStringLiteral("mail.example.org"));

    field("邮密编辑框")->setText(QStringLiteral("Pass Word9"));
    field("端口编辑框")->setText(QString());
    window->findChild<QPushButton *>(QStringLiteral("发件配置确定按钮"))->click();
    EXPECT_TRUE(waitFor([&] { return !MainWindowHarness::topLevel(QStringLiteral("发件箱配置")); }));

    const MailAccount account = h.settings().readMailAccount();
    EXPECT_EQ(account.name, QStringLiteral("王小明"));
    EXPECT_EQ(account.mail, QStringLiteral("me@example.org"));
    EXPECT_EQ(account.server, QStringLiteral("mail.example.org"));
    EXPECT_EQ(account.port, QStringLiteral("25"));
    EXPECT_EQ(secrets->read(QStringLiteral("mail-password")), QStringLiteral("PassWord9"));
    QFile file(h.settings().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains("PassWord9"));
    EXPECT_FALSE(bytes.toLower().contains("password9"));
    EXPECT_FALSE(bytes.contains("pssword"));
}

TEST_F(MailGui, StartChecks)
{
    enterMailMode();
    struct Case {
        const char *subject;
        const char *body;
        int recipients;
        const char *message;
    };
    const Case cases[] = {
        {"", "正文", 1, "请填写邮件主题。"},
        {"主题", " ", 1, "请填写邮件正文。"},
        {" ", "", 1, "请填写邮件主题和邮件正文。"},
        {"主题", "正文", 0, "请添加收件人电子邮箱。"},
        {"主题", "正文", 1, "您尚未完成发件配置，请点击配置按钮做好相关配置。"},
    };
    for (const Case &c : cases) {
        h.dialogs.clearRecords();
        w<QPushButton>("邮件清空按钮")->click();
        w<QLineEdit>("邮件主题超级编辑框")->setText(QString::fromUtf8(c.subject));
        w<QPlainTextEdit>("邮件正文超级编辑框")->setPlainText(QString::fromUtf8(c.body));
        if (c.recipients)
            panel()->addRecipients({{"甲", "a@x.cn"}});
        w<QPushButton>("发送邮件按钮")->click();
        ASSERT_EQ(h.dialogs.messages.size(), 1u) << c.message;
        EXPECT_EQ(h.dialogs.messages[0].text, QString::fromUtf8(c.message));
        EXPECT_TRUE(w<QPushButton>("发送邮件按钮")->isEnabled());
    }
}

TEST_F(MailGui, FailedRecipientsCanBeDeletedAndSentAgain)
{
    SmtpTestServer server;
    server.reject({QStringLiteral("r2@example.com"), QStringLiteral("r3@example.com")});
    enterMailMode();
    configureAccount(server.port());
    compose(4);
    ASSERT_TRUE(sendAndWait());
    QWidget *window = nullptr;
    ASSERT_TRUE(waitFor([&] { return (window = MainWindowHarness::topLevel(QStringLiteral("提示："))); }));
    EXPECT_TRUE(h.dialogs.messages.empty());
    auto *list = window->findChild<QTreeWidget *>(QStringLiteral("失败邮件超级列表框"));
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("r2@example.com"));
    EXPECT_EQ(list->topLevelItem(1)->text(2), QStringLiteral("r3@example.com"));
    EXPECT_EQ(server.recipients(), (QStringList{"r1@example.com", "r4@example.com"}));

    list->setCurrentItem(list->topLevelItem(1));
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("√"));
    window->findChild<QMenu *>(QStringLiteral("删除失败邮箱"))->actions().first()->trigger();
    ASSERT_EQ(list->topLevelItemCount(), 1);

    server.reject({});
    window->findChild<QPushButton *>(QStringLiteral("再次发送按钮"))->click();
    ASSERT_TRUE(waitFor([&] { return !MainWindowHarness::topLevel(QStringLiteral("提示：")); }, 30000));
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_EQ(h.dialogs.messages[0].title, QStringLiteral("发送完毕"));
    EXPECT_EQ(h.dialogs.messages[0].text, QStringLiteral("邮件已全部发送完毕"));
    EXPECT_EQ(server.recipients(), (QStringList{"r1@example.com", "r4@example.com", "r2@example.com"}));
    EXPECT_EQ(server.messages().last().value("body").toString(), QStringLiteral("友2，您好！"));
}

// A failed connection names its cause before the outcome; "%1" in a message stands for the port used.
TEST_F(MailGui, NothingSentGivesMessagesAndNoFailedWindow)
{
    struct Case {
        const char *what;
        bool listening;
        const char *cert;
        const char *password;
        const char *connectMessage; // empty: the connection succeeds
    };
    const Case cases[] = {
        {"every recipient refused", true, "good", "s3cret-pw", ""},
        {"closed port", false, "good", "s3cret-pw",
         "发信服务器“127.0.0.1”的 %1 端口没有应答。请检查端口号是否正确（常用 465 或 587），"
         "以及网络或防火墙是否拦截了这个端口。"},
        {"login refused", true, "good", "wrong-pw",
         "发信服务器拒绝了登录（登录名：sender@example.com）。请检查邮箱地址、登录名和密码。"
         "QQ、163 等邮箱须先在邮箱网页的设置中开启 SMTP 服务，并用服务商为邮件程序生成的“授权码”代替网页登录密码。"},
        {"certificate of an unknown authority", true, "rogue", "s3cret-pw",
         "发信服务器“127.0.0.1”出示的证书不受信任（证书签发给：CN=rogue）。为保护您的密码，程序没有登录。"
         "如果这是公司自己的邮件服务器，请向管理员索取公司的根证书文件，在发件箱配置的“证书文件”一栏选择它。"},
    };
    enterMailMode();
    compose(3);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SmtpTestServer server(SmtpTestServer::Mode::StartTls, QString::fromUtf8(c.cert));
        server.reject({"r1@example.com", "r2@example.com", "r3@example.com"});
        const int port = c.listening ? server.port() : SmtpTestServer::closedPort();
        configureAccount(port);
        secrets->write(QStringLiteral("mail-password"), QString::fromUtf8(c.password));
        QStringList expected;
        const QString connectMessage = QString::fromUtf8(c.connectMessage);
        if (!connectMessage.isEmpty())
            expected << (connectMessage.contains(QStringLiteral("%1")) ? connectMessage.arg(port) : connectMessage);
        expected << QStringLiteral("所有邮件均未发送成功，请通过其他方式联系收件人。");
        h.dialogs.clearRecords();
        ASSERT_TRUE(sendAndWait());
        EXPECT_TRUE(waitFor([&] { return h.dialogs.texts() == expected; }))
            << h.dialogs.texts().join('|').toStdString();
        settle();
        EXPECT_EQ(MainWindowHarness::topLevel(QStringLiteral("提示：")), nullptr);
        EXPECT_EQ(w<QLabel>("邮件发送过程标签")->text(), QString());
    }
}

// The login name and the company's CA file are chosen in the account window, kept with the account and shown
// again; with them the program reaches a server that wants a short login and shows a certificate of that CA.
TEST_F(MailGui, AccountWindowKeepsTheLoginNameAndTheCaFile)
{
    SmtpTestServer server(SmtpTestServer::Mode::StartTls, QStringLiteral("rogue"), 0, QStringLiteral("sender"));
    QTemporaryDir dir;
    const QString junk = dir.filePath(QStringLiteral("说明.txt"));
    {
        QFile file(junk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("no certificate here\n");
    }
    enterMailMode();
    panel()->sender().setWaiter([](int) {}); // the program's own client factory: system CAs plus the account's file

    auto openWindow = [&]() -> QWidget * {
        w<QPushButton>("发件配置按钮")->click();
        QWidget *window = nullptr;
        EXPECT_TRUE(waitFor([&] { return (window = MainWindowHarness::topLevel(QStringLiteral("发件箱配置"))); }));
        if (window) {
            EXPECT_TRUE(MainWindowHarness::activate(window));
        }
        return window;
    };
    QWidget *window = openWindow();
    ASSERT_TRUE(window);
    auto field = [&](const char *name) { return window->findChild<QLineEdit *>(QString::fromUtf8(name)); };
    auto *choose = window->findChild<QPushButton *>(QStringLiteral("选择证书按钮"));
    ASSERT_TRUE(choose && field("登录名编辑框") && field("证书文件编辑框"));

    // A provider whose accounts log in without the domain fills the login name.
    field("邮箱编辑框")->setText(QStringLiteral("13800000000@139.com"));
    field("邮密编辑框")->setFocus();
    EXPECT_TRUE(waitFor([&] { return field("登录名编辑框")->text() == QStringLiteral("13800000000"); }));

    field("称谓编辑框")->setText(QStringLiteral("王小明"));
    field("邮箱编辑框")->setText(SmtpTestServer::user());
    field("登录名编辑框")->setText(QStringLiteral("sender"));
    field("邮密编辑框")->setText(SmtpTestServer::password());
    field("邮服编辑框")->setText(QStringLiteral("127.0.0.1"));
    field("端口编辑框")->setText(QString::number(server.port()));

    // A file without a certificate is refused with a message; the CA file is then chosen.
    h.dialogs.fileNames.push_back(junk);
    choose->click();
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_TRUE(h.dialogs.messages[0].text.contains(QStringLiteral("不是可用的证书文件")));
    EXPECT_EQ(field("证书文件编辑框")->text(), QString());
    h.dialogs.fileNames.push_back(SmtpTestServer::rogueCaFile());
    choose->click();
    EXPECT_EQ(field("证书文件编辑框")->text(), SmtpTestServer::rogueCaFile());
    ASSERT_EQ(h.dialogs.fileDialogs.size(), 2u);
    EXPECT_EQ(h.dialogs.fileDialogs[0].kind, QStringLiteral("open"));

    // A typed name of a file that is not there keeps the window open.
    field("证书文件编辑框")->setText(dir.filePath(QStringLiteral("missing.pem")));
    auto *ok = window->findChild<QPushButton *>(QStringLiteral("发件配置确定按钮"));
    ok->click();
    ASSERT_EQ(h.dialogs.messages.size(), 2u);
    EXPECT_TRUE(h.dialogs.messages[1].text.contains(QStringLiteral("找不到证书文件")));
    EXPECT_TRUE(window->isVisible());
    field("证书文件编辑框")->setText(SmtpTestServer::rogueCaFile());
    ok->click();
    EXPECT_TRUE(waitFor([&] { return !MainWindowHarness::topLevel(QStringLiteral("发件箱配置")); }));

    const MailAccount account = h.settings().readMailAccount();
    EXPECT_EQ(account.login, QStringLiteral("sender"));
    EXPECT_EQ(account.caFile, SmtpTestServer::rogueCaFile());

    window = openWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(field("登录名编辑框")->text(), QStringLiteral("sender"));
    EXPECT_EQ(field("证书文件编辑框")->text(), SmtpTestServer::rogueCaFile());
    window->findChild<QPushButton *>(QStringLiteral("发件配置取消按钮"))->click();
    EXPECT_TRUE(waitFor([&] { return !MainWindowHarness::topLevel(QStringLiteral("发件箱配置")); }));

    h.dialogs.clearRecords();
    compose(1);
    ASSERT_TRUE(sendAndWait());
    EXPECT_TRUE(waitFor([&] { return h.dialogs.texts() == QStringList{"邮件已全部发送完毕"}; }))
        << h.dialogs.texts().join('|').toStdString();
    EXPECT_EQ(server.recipients(), QStringList{"r1@example.com"});
    ASSERT_EQ(server.events("auth").size(), 1);
    EXPECT_EQ(server.events("auth")[0].value("user").toString(), QStringLiteral("sender"));
}

TEST_F(MailGui, WithoutAKeychainThePasswordIsAskedOncePerRun)
{
    SmtpTestServer server;
    enterMailMode();
    configureAccount(server.port());
    secrets->remove(QStringLiteral("mail-password")); // a new run: the account is configured, the password is gone
    compose(1);
    h.dialogs.passwords.push_back(SmtpTestServer::password());
    ASSERT_TRUE(sendAndWait());
    EXPECT_EQ(h.dialogs.passwordPrompts.size(), 1u);
    EXPECT_TRUE(waitFor([&] { return h.dialogs.texts() == QStringList{"邮件已全部发送完毕"}; }));
    ASSERT_TRUE(sendAndWait());
    EXPECT_EQ(h.dialogs.passwordPrompts.size(), 1u) << "asked once per run";
    EXPECT_TRUE(waitFor([&] { return server.messages().size() == 2; }));
    EXPECT_EQ(h.dialogs.unexpected, 0);
}
