// Takes pictures of the main window, its pages and its small windows for the help page and the README. Run it
// under a display of the wanted size (scripts/screenshots.sh uses Xvfb); the pictures go into the folder given as
// the only argument.
#include "app/AboutWindow.h"
#include "app/MainWindow.h"
#include "duplicates/DuplicatesWindow.h"
#include "events/EventsPage.h"
#include "excel/ExportPage.h"
#include "excel/ImportPreviewWindow.h"
#include "excel/WorkbookBridge.h"
#include "files/RelatedFilesPage.h"
#include "mail/MailPanel.h"
#include "pages/ListEditor.h"
#include "platform/SecretStore.h"
#include "print/PrintPage.h"
#include "print/Printing.h"
#include "search/SearchPage.h"
#include "store/PersonStore.h"
#include "support/MainWindowHarness.h"
#include "support/WaitFor.h"
#include "tree/ChildList.h"
#include "tree/RelationTreeWidget.h"
#include "tree/TreeEditor.h"
#include "tree/TreeModel.h"
#include "tree/TreeStore.h"
#include "workspace/AppSettings.h"
#include "workspace/MainPage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

#include <cstdio>
#include <string_view>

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

// The print page with the sample person's data chosen, and the printed data and picture sheets as PDF files and as
// pictures of their first pages (pdftoppm).
bool printPictures(MainWindow &w, const QString &out)
{
    PersonStore &store = w.store();
    store.findRecord(w.currentPerson().itemNumber());
    QByteArray portrait;
    {
        QBuffer buffer(&portrait);
        buffer.open(QIODevice::WriteOnly);
        samplePicture(2).save(&buffer, "PNG");
    }
    store.write(std::vector<std::pair<QString, QVariant>>{
        {QStringLiteral("姓名"), QStringLiteral("王小明")},
        {QStringLiteral("头像"), portrait},
        {QStringLiteral("出生日"), QStringLiteral("1988年10月3日")},
        {QStringLiteral("婚姻"), QStringLiteral("已婚")},
        {QStringLiteral("昵称"), QStringLiteral("小明")},
        {QStringLiteral("居住地址"), QStringLiteral("杭州市西湖区文三路88号")},
        {QStringLiteral("一般备注"), QStringLiteral("喜欢喝龙井茶，周末常去爬山。孩子在读小学三年级。")},
        {QStringLiteral("个人电话"), QStringLiteral("13900000000")},
        {QStringLiteral("微信号"), QStringLiteral("xiaoming88")},
        {QStringLiteral("爱好"), QStringLiteral("登山、摄影")},
        {QStringLiteral("职业类型"), QStringLiteral("企业事业单位人员")},
        {QStringLiteral("单位名称"), QStringLiteral("杭州某某科技有限公司")},
        {QStringLiteral("单位邮编"), QStringLiteral("310012")},
        {QStringLiteral("职位"), QStringLiteral("工程师")},
        {QStringLiteral("职业备注"), QStringLiteral("负责公司的数据平台，出差较多。")},
    });
    auto *page = qobject_cast<PrintPage *>(w.page(Page::Print));
    page->clearFilled();
    w.showPage(Page::Print);
    settle();
    page->findChild<QCheckBox *>(QStringLiteral("资料全选选择框"))->click();
    QTableWidget *pictures = page->pictureGrid();
    if (pictures->rowCount() > 1 && pictures->columnCount() > 1)
        pictures->item(1, 1)->setCheckState(Qt::Checked);
    settle();
    bool ok = save(w.grab(), out, QStringLiteral("print"));

    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    for (const QString &name : {QStringLiteral("print-sheet"), QStringLiteral("print-pictures")}) {
        const QString pdf = QDir(out).filePath(name + QStringLiteral(".pdf"));
        page->setPrinting(std::make_unique<PdfPrinting>(pdf));
        if (name == QStringLiteral("print-sheet"))
            page->printData();
        else
            page->printPictures();
        const bool written = QFile::exists(pdf);
        std::fprintf(written ? stdout : stderr, "%s %s.pdf\n", written ? "wrote" : "failed", qPrintable(name));
        ok &= written;
        if (written && !pdftoppm.isEmpty())
            ok &= QProcess::execute(pdftoppm, {QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-png"),
                                               QStringLiteral("-singlefile"), pdf, QDir(out).filePath(name)}) == 0;
    }
    page->setPrinting(std::make_unique<QtPrinting>());
    return ok;
}

// A message the scripted dialogs recorded, drawn as the program's message boxes draw it.
QPixmap messageBox(const ScriptedDialogs::Message &message)
{
    const QMessageBox::Icon icon = message.icon == MessageIcon::Question  ? QMessageBox::Question
                                   : message.icon == MessageIcon::Stop    ? QMessageBox::Critical
                                   : message.icon == MessageIcon::Warning ? QMessageBox::Warning
                                   : message.icon == MessageIcon::None    ? QMessageBox::NoIcon
                                                                          : QMessageBox::Information;
    const bool question = message.buttons != MessageButtons::Ok;
    QMessageBox box(icon, message.title, message.text, question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    if (question) {
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否"));
        if (message.buttons == MessageButtons::YesNoDefaultNo)
            box.setDefaultButton(QMessageBox::No);
    } else {
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    }
    box.show();
    waitFor([&] { return box.isVisible(); });
    settle();
    return box.grab();
}

// The class list imported again into the group: two classmates match (one with a new WeChat and another unit), one
// shares only the name, two are new. The preview with the first match chosen; then cancelled.
bool importPreviewPicture(MainWindowHarness &h, MainWindow &w, QTreeWidgetItem *group, const QString &out)
{
    const QString list = h.dataPath(QStringLiteral("同学名单.xlsx"));
    const std::vector<QStringList> rows = {
        {QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("手机"), QStringLiteral("微信"),
         QStringLiteral("单位名称"), QStringLiteral("住址")},
        {QStringLiteral("李雷"), QStringLiteral("男"), QStringLiteral("13800001111"), QStringLiteral("lilei_88"),
         QStringLiteral("北京某某设计院"), QString()},
        {QStringLiteral("韩梅梅"), QStringLiteral("女"), QStringLiteral("13900002222"), QString(), QString(),
         QStringLiteral("上海市徐汇区漕溪北路")},
        {QStringLiteral("林涛"), QStringLiteral("男"), QStringLiteral("13500005555"), QString(),
         QStringLiteral("广州某某贸易公司"), QString()},
        {QStringLiteral("赵小华"), QStringLiteral("女"), QStringLiteral("13600006666"), QString(), QString(),
         QString()},
        {QStringLiteral("钱多多"), QStringLiteral("男"), QStringLiteral("13300007777"), QString(), QString(),
         QString()},
    };
    auto book = WorkbookBridge::standard().create(BookFormat::Xlsx);
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[size_t(r)].size(); ++c)
            book->writeText(r, c, rows[size_t(r)].at(c));
    if (!book->save(list))
        return false;
    w.treeModel()->mainTree()->setCurrentItem(group);
    w.treeEditor()->updateMenuState();
    QAction *entry = w.treeEditor()->action(QStringLiteral("添加子级项目/从Excel导入"));
    if (!entry)
        return false;
    h.dialogs.fileNames.push_back(list);
    entry->trigger();
    ImportPreviewWindow *preview = nullptr;
    waitFor([&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *shown = qobject_cast<ImportPreviewWindow *>(widget); shown && shown->isVisible())
                preview = shown;
        return preview != nullptr;
    });
    if (!preview)
        return false;
    preview->tabs()->setCurrentIndex(int(matching::MatchKind::Match));
    QTableView *table = preview->table(matching::MatchKind::Match);
    table->setCurrentIndex(table->model()->index(0, 1));
    settle();
    const bool saved = save(preview->grab(), out, QStringLiteral("import-preview"));
    preview->reject();
    settle();
    return saved;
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
    ok &= printPictures(w, out);
    w.showPage(Page::RelatedFiles);
    qobject_cast<RelatedFilesPage *>(w.page(Page::RelatedFiles))->subTabs()->setCurrentIndex(1);
    ok &= save(w.grab(), out, QStringLiteral("related-files-pictures"));
    // The export page for "我", with a few columns ticked.
    {
        auto *page = qobject_cast<ExportPage *>(w.page(Page::Export));
        page->chooseFor(w.currentPerson().itemNumber(), excelexport::Choice::ThisPerson);
        QListWidget *list = page->list();
        for (int row : {0, 1, 2, 5, 6})
            if (row < list->count())
                list->item(row)->setCheckState(Qt::Checked);
        settle();
        ok &= save(w.grab(), out, QStringLiteral("export"));
    }
    // The tools page with each reference page.
    {
        w.showPage(Page::Tools);
        const char16_t *options[][2] = {{u"各国首都单选框", u"tools-capitals"},
                                        {u"国际区号单选框", u"tools-dialling"},
                                        {u"省巿简称单选框", u"tools-provinces"},
                                        {u"求助电话单选框", u"tools-helpnumbers"},
                                        {u"邮编区号单选框", u"tools-areacodes"}};
        for (const auto &option : options) {
            w.findChild<QRadioButton *>(QString::fromUtf16(option[0]))->click();
            // A long page is laid out in steps; the picture waits for the last one.
            auto *browser = w.findChild<QTextBrowser *>(QStringLiteral("工具超文本浏览框"));
            if (!waitFor([&] { return browser->horizontalScrollBar()->maximum() == 0; }, 3000))
                std::fprintf(stderr, "tools page %s: wider than the browser\n",
                             qPrintable(QString::fromUtf16(option[1])));
            settle();
            ok &= save(w.grab(), out, QString::fromUtf16(option[1]));
        }
        w.showPage(Page::General);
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

    // The customer page of "我" with categories, an evaluation set on the chart and an overview.
    {
        w.showPage(Page::Customer);
        settle();
        w.findChild<QPushButton *>(QStringLiteral("客户概况修改按钮"))->click();
        for (const char *box : {"经销选择框", "潜在合作选择框"})
            w.findChild<QCheckBox *>(QString::fromUtf8(box))->click();
        auto *chart = w.findChild<QWidget *>(QStringLiteral("客户评估柱状图控件"));
        const int values[] = {80, 65, 40, 70, 30, 55, 90, 20};
        const double slot = (chart->width() - 66) / 8.0;
        for (int bar = 0; bar < 8; ++bar) {
            const int y = int(154 - values[bar] * 1.38 + 0.5);
            QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(int(36 + (bar + 0.5) * slot), y));
        }
        w.findChild<QPlainTextEdit *>(QStringLiteral("客户概况编辑框"))
            ->setPlainText(QStringLiteral("本地最大的文具经销商之一，付款及时，每季度进货一次。"));
        w.findChild<QPushButton *>(QStringLiteral("客户概况修改按钮"))->click();
        settle();
        ok &= save(w.grab(), out, QStringLiteral("customer"));

        // Products, one with a picture.
        auto *tabs = w.findChild<QTabWidget *>(QStringLiteral("客户选择夹"));
        tabs->setCurrentIndex(1);
        settle();
        const QString picture = h.run.filePath(QStringLiteral("样品.png"));
        samplePicture(1).scaled(260, 208).save(picture);
        struct Product {
            const char16_t *number, *name, *spec, *unit, *price, *cost, *description;
        };
        const Product products[] = {
            {u"A-01", u"中性笔", u"0.5毫米 黑色", u"盒", u"24", u"15", u"每盒十二支，走量最大的一款"},
            {u"A-02", u"笔记本", u"A5 80页", u"本", u"6", u"3.2", u"学生和办公都常用"},
            {u"B-11", u"文件夹", u"A4 蓝色", u"个", u"4.5", u"2", u"可印公司标志"},
        };
        const QString boxes[] = {QStringLiteral("商品编号编辑框"), QStringLiteral("商品名称编辑框"),
                                 QStringLiteral("商品规格编辑框"), QStringLiteral("商品单位编辑框"),
                                 QStringLiteral("商品报价编辑框"), QStringLiteral("商品成本编辑框")};
        for (const Product &product : products) {
            const char16_t *texts[] = {product.number, product.name,  product.spec,
                                       product.unit,   product.price, product.cost};
            for (int i = 0; i < 6; ++i)
                w.findChild<QLineEdit *>(boxes[i])->setText(QString::fromUtf16(texts[i]));
            w.findChild<QPlainTextEdit *>(QStringLiteral("商品简介编辑框"))
                ->setPlainText(QString::fromUtf16(product.description));
            w.findChild<QComboBox *>(QStringLiteral("商品类别组合框"))->setCurrentIndex(1);
            if (product.number == std::u16string_view(u"A-01")) {
                h.dialogs.fileNames.push_back(picture);
                w.findChild<QPushButton *>(QStringLiteral("商品图片按钮"))->click();
            }
            w.findChild<QPushButton *>(QStringLiteral("商品加入按钮"))->click();
            settle();
        }
        w.findChild<QTreeWidget *>(QStringLiteral("商品信息超级列表框"))
            ->setCurrentItem(w.findChild<QTreeWidget *>(QStringLiteral("商品信息超级列表框"))->topLevelItem(0));
        settle();
        ok &= save(w.grab(), out, QStringLiteral("products"));

        // Orders, one with goods lines.
        tabs->setCurrentIndex(2);
        settle();
        struct Order {
            const char16_t *number, *title, *seller, *buyer, *payable, *paid;
            QDate date;
            int list;
        };
        const Order orders[] = {
            {u"D-2024-07", u"秋季文具补货", u"我", u"王经理", u"3600", u"1800", h.clock.today().addDays(-20), 0},
            {u"D-2024-03", u"开学季大单", u"我", u"王经理", u"12800", u"12800", h.clock.today().addDays(-180), 1},
            {u"D-2024-09", u"办公用纸", u"我", u"李会计", u"960", u"0", h.clock.today().addDays(-3), 0},
        };
        const QString orderBoxes[] = {QStringLiteral("订单编号编辑框"), QStringLiteral("订单标题编辑框"),
                                      QStringLiteral("订单卖方编辑框"), QStringLiteral("订单买方编辑框"),
                                      QStringLiteral("订单应付编辑框"), QStringLiteral("订单实付编辑框")};
        for (const Order &order : orders) {
            w.findChild<QPushButton *>(QStringLiteral("订单清空按钮"))->click();
            const char16_t *texts[] = {order.number, order.title, order.seller, order.buyer, order.payable, order.paid};
            for (int i = 0; i < 6; ++i)
                w.findChild<QLineEdit *>(orderBoxes[i])->setText(QString::fromUtf16(texts[i]));
            w.findChild<QDateEdit *>(QStringLiteral("订单时间日期框"))->setDate(order.date);
            w.findChild<QComboBox *>(QStringLiteral("订单类别组合框"))->setCurrentIndex(order.list);
            w.findChild<QPushButton *>(QStringLiteral("订单加入按钮"))->click();
            settle();
        }
        w.findChild<QRadioButton *>(QStringLiteral("未结订单单选框"))->click();
        auto *orderList = w.findChild<QTreeWidget *>(QStringLiteral("订单超级列表框"));
        orderList->setCurrentItem(orderList->topLevelItem(0));
        settle();
        const char16_t *lines[][7] = {
            {u"A-01", u"中性笔", u"0.5毫米 黑色", u"盒", u"24", u"100", u"2400"},
            {u"A-02", u"笔记本", u"A5 80页", u"本", u"6", u"200", u"1200"},
        };
        const QString lineBoxes[] = {QStringLiteral("订商编号编辑框"), QStringLiteral("订商名称编辑框"),
                                     QStringLiteral("订商规格编辑框"), QStringLiteral("订商单位编辑框"),
                                     QStringLiteral("订商价格编辑框"), QStringLiteral("订商数量编辑框"),
                                     QStringLiteral("订商总额编辑框")};
        for (const auto &line : lines) {
            for (int i = 0; i < 7; ++i)
                w.findChild<QLineEdit *>(lineBoxes[i])->setText(QString::fromUtf16(line[i]));
            w.findChild<QPushButton *>(QStringLiteral("订商加入按钮"))->click();
            settle();
        }
        ok &= save(w.grab(), out, QStringLiteral("orders"));
        tabs->setCurrentIndex(0);
    }

    // The search page with the rows of a few persons, one of them listed under two groups.
    {
        PersonStore &store = w.store();
        TreeStore tree(store);
        QList<int> groups;
        store.scan({F::项目编号, F::性别}, [&](const ScanRow &row) {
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
            store.write(F::姓名, QString::fromUtf16(sample.name));
            for (int g = 0; g < 2; ++g)
                if (sample.parents & (1 << g))
                    children[g].push_back(number);
        }
        for (int g = 0; g < groups.size(); ++g) {
            store.findRecord(groups[g]);
            std::vector<int> list = childlist::decode(store.read(F::子项编号数据).toByteArray());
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
        // The filter box over the tree, with pinyin initials typed; the tree first shows the persons added above.
        w.treeModel()->buildTree();
        auto *filter = w.findChild<QLineEdit *>(QStringLiteral("树筛选框"));
        filter->setFocus();
        filter->setText(QStringLiteral("zx"));
        settle();
        ok &= save(w.grab(), out, QStringLiteral("tree-filter"));
        filter->clear();
        settle();

        // The same 张伟 entered a second time, with the same mobile number: the window that finds and merges them.
        int first = 0;
        store.scan({F::项目编号, F::姓名}, [&](const ScanRow &row) {
            if (row.text(1) == QStringLiteral("张伟") && first == 0)
                first = row.integer(0);
            return true;
        });
        store.findRecord(first);
        store.write(F::个人电话, QStringLiteral("13912345678"));
        store.write(F::单位名称, QStringLiteral("华联公司"));
        const int second = tree.allocateItemNumber();
        tree.addRecord(second, QStringLiteral("张伟"), Gender::Male);
        store.write(F::姓名, QStringLiteral("张伟"));
        store.write(F::个人电话, QStringLiteral("+86 139 1234 5678"));
        store.write(F::单位名称, QStringLiteral("华联商厦"));
        store.findRecord(groups[1]);
        tree.writeChildren(groups[1], childlist::append(store.read(F::子项编号数据).toByteArray(), second));
        w.treeModel()->buildTree();
        w.findDuplicates();
        settle();
        if (DuplicatesWindow *duplicates = w.duplicatesWindow()) {
            if (duplicates->list()->topLevelItemCount() > 0)
                duplicates->list()->setCurrentItem(duplicates->list()->topLevelItem(0));
            settle();
            ok &= save(duplicates->grab(), out, QStringLiteral("duplicates"));
            duplicates->close();
            settle();
        } else {
            ok = false;
        }
    }

    // The bulk-mail editor with a few recipients, the bulk letter and an attachment, and the account window.
    {
        w.showPage(Page::Tools);
        if (auto *option = w.findChild<QRadioButton *>(QStringLiteral("邮件群发单选框")))
            MainWindowHarness::clickBox(option);
        auto *panel = w.findChild<MailPanel *>(QStringLiteral("邮件编辑外形框"));
        panel->setSecretStore(std::make_unique<MemorySecretStore>());
        h.settings().writeMailAccount(
            {QStringLiteral("王小明"), QStringLiteral("wangxm@163.com"), QStringLiteral("smtp.163.com"),
             QStringLiteral("465"), QStringLiteral("wangxm@163.com"), QStringLiteral("/home/wangxm/公司根证书.pem")});
        panel->addRecipients({{QStringLiteral("张伟"), QStringLiteral("zhangwei@qq.com")},
                              {QStringLiteral("李娜"), QStringLiteral("lina@126.com")},
                              {QStringLiteral("老同学"), QStringLiteral("classmate@sina.com")}});
        w.findChild<QLineEdit *>(QStringLiteral("邮件主题超级编辑框"))->setText(QStringLiteral("新年问候"));
        auto *body = w.findChild<QPlainTextEdit *>(QStringLiteral("邮件正文超级编辑框"));
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10), body->viewport()->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(body->viewport(), &menu);
        const QString attachment = h.run.filePath(QStringLiteral("聚会照片.jpg"));
        samplePicture(1).save(attachment, "JPG");
        panel->addAttachment(attachment);
        settle();
        ok &= save(w.grab(), out, QStringLiteral("mail"));
        w.findChild<QPushButton *>(QStringLiteral("发件配置按钮"))->click();
        if (QWidget *account = MainWindowHarness::topLevel(QStringLiteral("发件箱配置"))) {
            waitFor([&] { return account->isVisible(); });
            settle();
            ok &= save(account->grab(), out, QStringLiteral("mail-account"));
            account->close();
        }
        w.showPage(Page::General);
    }

    // The personal page while a birthday known by its lunar date is entered, and the help window, opened with F1
    // over that page, at the page's section.
    w.showPage(Page::Personal);
    if (auto *modify = w.findChild<QPushButton *>(QStringLiteral("个人信息修改按钮"))) {
        modify->click();
        if (auto *birthday = w.findChild<QDateEdit *>(QStringLiteral("生日日期框")))
            birthday->setDate(QDate(1990, 10, 3));
        settle();
        ok &= save(w.grab(), out, QStringLiteral("personal-lunar"));
        // Saved: the birthday shown with its Chinese lunar form and the labelled 公历/农历 choice.
        modify->click();
        settle();
        ok &= save(w.grab(), out, QStringLiteral("personal-birthday"));
    }
    w.openPageHelp();
    if (QWidget *help = MainWindowHarness::topLevel(QStringLiteral("我的缘网簿使用帮助"))) {
        waitFor([&] { return help->isVisible(); });
        settle();
        ok &= save(help->grab(), out, QStringLiteral("help"));
        help->close();
    } else {
        ok = false;
    }

    // The question before a branch of several items goes, and the words of a database that will not open, as
    // the message boxes show them.
    {
        // A group of three classmates under "我", the file opened again so that the tree shows it.
        {
            PersonStore &store = w.store();
            TreeStore records(store);
            const int first = records.allocateItemNumber();
            records.addRecord(first, QStringLiteral("同学"), Gender::Group);
            const char16_t *names[] = {u"李雷", u"韩梅梅", u"林涛"};
            const std::vector<std::pair<QString, QVariant>> details[] = {
                {{QStringLiteral("个人电话"), QStringLiteral("13800001111")},
                 {QStringLiteral("单位名称"), QStringLiteral("北京第一中学")}},
                {{QStringLiteral("个人电话"), QStringLiteral("13900002222")},
                 {QStringLiteral("居住地址"), QStringLiteral("北京市海淀区学院路")}},
                {{QStringLiteral("个人电话"), QStringLiteral("13700003333")}}};
            std::vector<int> classmates;
            for (int i = 0; i < 3; ++i) {
                records.addRecord(first + 1 + i, QString::fromUtf16(names[i]), i == 1 ? Gender::Female : Gender::Male);
                if (store.findRecord(first + 1 + i)) {
                    store.write(QStringLiteral("姓名"), QString::fromUtf16(names[i]));
                    store.write(details[i]);
                }
                classmates.push_back(first + 1 + i);
            }
            records.writeChildren(first, childlist::encode(classmates));
            if (const auto me = records.record(1))
                records.writeChildren(1, childlist::append(me->children, first));
            h.dialogs.fileNames.push_back(w.state().databasePath);
            w.openDatabase();
            waitFor([&] { return w.state().databaseOpen; });
            settle();
        }
        w.showPage(Page::General);
        RelationTreeWidget *tree = w.treeModel()->mainTree();
        QTreeWidgetItem *me = tree->topLevelItem(0);
        QTreeWidgetItem *group = nullptr;
        if (me) {
            me->setExpanded(true);
            settle();
        }
        for (int i = 0; me && i < me->childCount() && !group; ++i)
            if (me->child(i)->text(0) == QStringLiteral("同学"))
                group = me->child(i);
        if (group) {
            tree->setCurrentItem(group);
            h.dialogs.clearRecords();
            h.dialogs.messageAnswers.push_back(MessageAnswer::No);
            w.treeEditor()->deleteBranch();
            if (!h.dialogs.messages.empty())
                ok &= save(messageBox(h.dialogs.messages.back()), out, QStringLiteral("delete-question"));
            ok &= importPreviewPicture(h, w, group, out);
        }
        const QString damaged = h.dataPath(QStringLiteral("损坏的示例.edb"));
        QFile::copy(w.state().databasePath, damaged);
        QFile cut(damaged);
        cut.resize(cut.size() - 1000);
        h.dialogs.clearRecords();
        h.dialogs.fileNames.push_back(damaged);
        w.openDatabase();
        if (!h.dialogs.messages.empty())
            ok &= save(messageBox(h.dialogs.messages.back()), out, QStringLiteral("open-damaged"));
    }

    AboutWindow about(&w);
    about.show();
    waitFor([&] { return about.isVisible(); });
    ok &= save(about.grab(), out, QStringLiteral("about"));
    about.close();
    return ok ? 0 : 1;
}
