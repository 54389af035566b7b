#include "events/ReminderWindow.h"

#include "common/DateText.h"
#include "events/DueRule.h"
#include "tree/TreeItems.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace yw
{

namespace
{

const QString Title = QStringLiteral("事务提醒");
const QString Mark = QStringLiteral("√");
constexpr int ClientHeight = 322;
const int ColumnWidths[] = {90, 28, 200, 80, 130, 60};
constexpr int NumberRole = Qt::UserRole;

// The person pictures of the tree: male 0, female 2, unknown 4.
QIcon genderIcon(const QString &gender)
{
    if (gender == QStringLiteral("男"))
        return TreeItems::image(TreeImage::Male);
    if (gender == QStringLiteral("女"))
        return TreeItems::image(TreeImage::Female);
    return TreeItems::image(TreeImage::Unknown);
}

} // namespace

ReminderWindow::ReminderWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(Title);
    setWindowTitle(Title);
    setAttribute(Qt::WA_DeleteOnClose);

    auto *layout = new QVBoxLayout(this);
    m_list = new QTreeWidget;
    m_list->setObjectName(QStringLiteral("提醒事务超级列表框"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setIconSize(QSize(16, 16));
    m_list->header()->setStretchLastSection(false);
    m_list->setHeaderLabels(columnTitles());
    int width = 0;
    for (int column = 0; column < 6; ++column) {
        m_list->setColumnWidth(column, ColumnWidths[column]);
        width += ColumnWidths[column];
    }
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { onCurrentItemChanged(item); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { onDoubleClicked(item); });
    layout->addWidget(m_list, 3);

    m_details = new QTextEdit;
    m_details->setObjectName(QStringLiteral("提醒事务超级编辑框"));
    m_details->setReadOnly(true);
    QFont font(QStringLiteral("宋体"), 12);
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                      QStringLiteral("WenQuanYi Micro Hei")});
    m_details->setFont(font);
    layout->addWidget(m_details, 2);

    auto *boxes = new QHBoxLayout;
    m_oncePerDay = new QCheckBox(QStringLiteral("一天只提醒一次"));
    m_oncePerDay->setObjectName(QStringLiteral("一天只提醒一次选择框"));
    m_noMore = new QCheckBox(QStringLiteral("不再自动提醒"));
    m_noMore->setObjectName(QStringLiteral("不再提醒选择框"));
    m_noMore->setToolTip(QStringLiteral("打开数据库时不再自动显示本窗口；仍可从“文件”菜单的“今日提醒”打开"));
    m_close = new QPushButton(QStringLiteral("关闭"));
    m_close->setObjectName(QStringLiteral("提醒关闭按钮"));
    boxes->addWidget(m_oncePerDay);
    boxes->addWidget(m_noMore);
    boxes->addStretch(1);
    boxes->addWidget(m_close);
    layout->addLayout(boxes);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_oncePerDay, &QCheckBox::clicked, this, &ReminderWindow::oncePerDayClicked);
    connect(m_noMore, &QCheckBox::clicked, this, &ReminderWindow::noMoreClicked);

    const QMargins margins = layout->contentsMargins();
    resize(width + margins.left() + margins.right() + 24, ClientHeight);
}

QStringList ReminderWindow::columnTitles()
{
    return {QStringLiteral("姓名"), QString(),
            QStringLiteral("主题"), QStringLiteral("提醒类别"),
            QStringLiteral("日期"), QStringLiteral("纪念日")};
}

QString ReminderWindow::detailsOf(const ReminderEntry &entry)
{
    return entry.isBirthday() ? birthday::detailsText(entry.birthday) : detailsOf(entry.event);
}

QString ReminderWindow::detailsOf(const EventEntry &event)
{
    return QStringLiteral("【事务主题】：") + event.subject + QStringLiteral("\r\n【事务内容】：") + event.content +
           QStringLiteral("\r\n【策略方法】：") + event.strategy;
}

QString ReminderWindow::dateCell(const ReminderEntry &entry, const QDate &today)
{
    if (!entry.event.isAnniversary() || !today.isValid())
        return entry.event.setDate;
    const QDate due = due::dueDate(entry.event, today);
    if (!due.isValid() || due == text::parseDateText(entry.event.setDate))
        return entry.event.setDate;
    const int offset = due.year() - today.year();
    const QString when = offset == 0  ? QStringLiteral("今年")
                         : offset > 0 ? QStringLiteral("明年")
                                      : QStringLiteral("去年");
    return entry.event.setDate + QStringLiteral("（%1：%2）").arg(when, text::dateText(due));
}

void ReminderWindow::fill(const QList<ReminderEntry> &entries, const QDate &today)
{
    m_entries = entries;
    {
        const QSignalBlocker blocker(m_list);
        m_list->clear();
        QList<QTreeWidgetItem *> items;
        for (const ReminderEntry &e : entries) {
            auto *item =
                new QTreeWidgetItem(QStringList{e.name, QString(), e.event.subject, e.kindText(), dateCell(e, today),
                                                e.event.isAnniversary() ? QStringLiteral("是") : QString()});
            item->setIcon(0, genderIcon(e.gender));
            item->setData(0, NumberRole, e.itemNumber);
            items.append(item);
        }
        m_list->addTopLevelItems(items);
    }
    select(entries.isEmpty() ? 0 : 1);
}

void ReminderWindow::select(int current)
{
    {
        const QSignalBlocker blocker(m_list);
        QTreeWidgetItem *item = current >= 1 ? m_list->topLevelItem(current - 1) : nullptr;
        m_list->setCurrentItem(item);
        if (item)
            item->setSelected(true);
        else
            m_list->clearSelection();
    }
    m_current = current >= 1 && current <= m_entries.size() ? current : 0;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row)
        m_list->topLevelItem(row)->setText(1, row + 1 == m_current ? Mark : QString());
    // Plain text keeps the line breaks of the details as they are.
    m_details->setPlainText(m_current ? detailsOf(m_entries[m_current - 1]) : QString());
}

void ReminderWindow::clearSelection()
{
    select(0);
}

void ReminderWindow::onCurrentItemChanged(QTreeWidgetItem *item)
{
    select(item ? m_list->indexOfTopLevelItem(item) + 1 : 0);
}

void ReminderWindow::onDoubleClicked(QTreeWidgetItem *item)
{
    if (!item)
        return;
    select(m_list->indexOfTopLevelItem(item) + 1);
    if (m_current)
        Q_EMIT personRequested(m_entries[m_current - 1].itemNumber);
}

void ReminderWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ReminderWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A click on an empty part of the list lets go of the row.
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_list->itemAt(mouse->position().toPoint())) {
            clearSelection();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace yw
