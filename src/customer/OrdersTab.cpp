#include "customer/OrdersTab.h"

#include "common/DateText.h"
#include "common/TextRules.h"
#include "customer/PersonCustomer.h"
#include "pages/ListEditor.h"
#include "pages/PageWidgets.h"
#include "pages/SeparatorGuard.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "workspace/AppState.h"
#include "workspace/CurrentPerson.h"
#include "workspace/Workspace.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace yw
{

namespace
{

const QString NeedDatabase = QStringLiteral("请打开一个数据库或新建一个数据库再操作。");
const QString NoOrderToSave = QStringLiteral("只能修改被勾选的订单，当前无订单被勾选。");
const QString NoOrderToDelete = QStringLiteral("只能删除被勾选的订单，当前无订单被勾选。");
const QString NoOrderForLines = QStringLiteral("只能对勾选的订单进行商品编辑，当前无订单被勾选。");

// Moving the mouse over a list gives it the keyboard focus.
class FocusOnHover : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Enter) {
            if (auto *widget = qobject_cast<QWidget *>(watched->parent()))
                widget->setFocus(Qt::MouseFocusReason);
        }
        return false;
    }
};

// A page of the editor tab: the labelled fields in a grid, and below them the row of the page's buttons, which
// the caller fills through `buttons`.
QWidget *editorPage(const QList<std::pair<QString, QWidget *>> &fields, int columns, QHBoxLayout *&buttons)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *grid = new QGridLayout;
    for (int i = 0; i < fields.size(); ++i) {
        grid->addWidget(new QLabel(fields[i].first), i / columns, (i % columns) * 2);
        grid->addWidget(fields[i].second, i / columns, (i % columns) * 2 + 1);
    }
    layout->addLayout(grid);
    layout->addStretch(1);
    buttons = new QHBoxLayout;
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return page;
}

QPushButton *addButton(QHBoxLayout *row, const QString &name, const QString &caption)
{
    auto *button = named(new QPushButton(caption), name);
    row->addWidget(button);
    return button;
}

} // namespace

OrdersTab::OrdersTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("订单信息"));
    auto *layout = new QVBoxLayout(this);
    auto *radios = new QHBoxLayout;
    m_radios[0] = named(new QRadioButton(F::未结订单), QStringLiteral("未结订单单选框"));
    m_radios[1] = named(new QRadioButton(F::已结订单), QStringLiteral("已结订单单选框"));
    m_radios[0]->setChecked(true);
    for (int i = 0; i < 2; ++i) {
        radios->addWidget(m_radios[i]);
        connect(m_radios[i], &QRadioButton::clicked, this, [this, i] {
            m_displayed = i;
            drawOrders();
            drawGoods();
        });
    }
    radios->addStretch(1);
    layout->addLayout(radios);

    const QList<int> ow = customer::orderColumnWidths(0);
    m_orders = new ListEditor(QStringLiteral("订单超级列表框"), ow[0],
                              {{QStringLiteral("订单编号"), ow[1]},
                               {QStringLiteral("订单标题"), ow[2]},
                               {QStringLiteral("时间"), ow[3]},
                               {QStringLiteral("卖方"), ow[4]},
                               {QStringLiteral("买方"), ow[5]},
                               {QStringLiteral("应付"), ow[6]},
                               {QStringLiteral("实付"), ow[7]}});
    m_orders->editorArea()->hide();
    layout->addWidget(m_orders, 1);
    layout->addWidget(named(new QLabel(QStringLiteral("选中订单所含商品：")), QStringLiteral("订单商品标签")));
    const QList<int> gw = customer::goodsColumnWidths(0);
    m_goods = new ListEditor(QStringLiteral("订单商品超级列表框"), gw[0],
                             {{QStringLiteral("编号"), gw[1]},
                              {QStringLiteral("商品名称"), gw[2]},
                              {QStringLiteral("规格"), gw[3]},
                              {QStringLiteral("单位"), gw[4]},
                              {QStringLiteral("价格"), gw[5]},
                              {QStringLiteral("数量"), gw[6]},
                              {QStringLiteral("总额"), gw[7]}});
    m_goods->editorArea()->hide();
    layout->addWidget(m_goods, 1);
    for (ListEditor *editor : {m_orders, m_goods})
        editor->list()->viewport()->installEventFilter(new FocusOnHover(editor->list()->viewport()));

    m_editors = named(new QTabWidget, QStringLiteral("订单编辑高级选择夹"));
    m_category = named(new QComboBox, QStringLiteral("订单类别组合框"));
    m_category->addItems(customer::orderCategories());
    m_category->setCurrentIndex(-1);
    m_date = named(new QDateEdit, QStringLiteral("订单时间日期框"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    const QString orderNames[] = {QStringLiteral("订单编号编辑框"), QStringLiteral("订单标题编辑框"),
                                  QStringLiteral("订单卖方编辑框"), QStringLiteral("订单买方编辑框"),
                                  QStringLiteral("订单应付编辑框"), QStringLiteral("订单实付编辑框")};
    for (int i = 0; i < 6; ++i)
        m_orderTexts[i] = named(new QLineEdit, orderNames[i]);
    QHBoxLayout *orderButtonRow = nullptr;
    QHBoxLayout *lineButtonRow = nullptr;
    m_editors->addTab(editorPage({{QStringLiteral("类别"), m_category},
                                  {QStringLiteral("编号"), m_orderTexts[0]},
                                  {QStringLiteral("订单标题"), m_orderTexts[1]},
                                  {QStringLiteral("时间"), m_date},
                                  {QStringLiteral("卖方"), m_orderTexts[2]},
                                  {QStringLiteral("买方"), m_orderTexts[3]},
                                  {QStringLiteral("应付"), m_orderTexts[4]},
                                  {QStringLiteral("实付"), m_orderTexts[5]}},
                                 4, orderButtonRow),
                      QStringLiteral("订单概要编辑"));
    const QString lineNames[] = {QStringLiteral("订商编号编辑框"), QStringLiteral("订商名称编辑框"),
                                 QStringLiteral("订商规格编辑框"), QStringLiteral("订商单位编辑框"),
                                 QStringLiteral("订商价格编辑框"), QStringLiteral("订商数量编辑框"),
                                 QStringLiteral("订商总额编辑框")};
    const QString lineLabels[] = {QStringLiteral("编号"), QStringLiteral("商品名称"), QStringLiteral("规格"),
                                  QStringLiteral("单位"), QStringLiteral("价格"),     QStringLiteral("数量"),
                                  QStringLiteral("总额")};
    QList<std::pair<QString, QWidget *>> lineFields;
    for (int i = 0; i < 7; ++i) {
        m_lineTexts[i] = named(new QLineEdit, lineNames[i]);
        lineFields.append({lineLabels[i], m_lineTexts[i]});
    }
    m_editors->addTab(editorPage(lineFields, 4, lineButtonRow), QStringLiteral("订单商品编辑"));
    lineButtonRow->insertWidget(
        0, named(new QLabel(QStringLiteral("注：只对勾选的订单进行商品编辑")), QStringLiteral("订单商品注释标签")));
    SeparatorGuard::guardAll(m_editors);
    layout->addWidget(m_editors);

    const std::pair<const char16_t *, void (OrdersTab::*)()> orderButtons[] = {
        {u"加入订单", &OrdersTab::addOrder},
        {u"保存修改", &OrdersTab::saveOrder},
        {u"删除订单", &OrdersTab::deleteOrder},
        {u"清空内容", &OrdersTab::clearOrder},
    };
    const QString orderButtonNames[] = {QStringLiteral("订单加入按钮"), QStringLiteral("订单保存按钮"),
                                        QStringLiteral("订单删除按钮"), QStringLiteral("订单清空按钮")};
    for (int i = 0; i < 4; ++i)
        connect(addButton(orderButtonRow, orderButtonNames[i], QString::fromUtf16(orderButtons[i].first)),
                &QAbstractButton::clicked, this, [this, slot = orderButtons[i].second] { (this->*slot)(); });
    const std::pair<const char16_t *, void (OrdersTab::*)()> lineButtons[] = {
        {u"加入商品", &OrdersTab::addLine},
        {u"保存修改", &OrdersTab::saveLine},
        {u"删除商品", &OrdersTab::deleteLine},
        {u"清空内容", &OrdersTab::clearLine},
    };
    const QString lineButtonNames[] = {QStringLiteral("订商加入按钮"), QStringLiteral("订商保存按钮"),
                                       QStringLiteral("订商删除按钮"), QStringLiteral("订商清空按钮")};
    for (int i = 0; i < 4; ++i)
        connect(addButton(lineButtonRow, lineButtonNames[i], QString::fromUtf16(lineButtons[i].first)),
                &QAbstractButton::clicked, this, [this, slot = lineButtons[i].second] { (this->*slot)(); });

    connect(m_orders, &ListEditor::entrySelected, this, &OrdersTab::onOrderSelected);
    connect(m_goods, &ListEditor::entrySelected, this, &OrdersTab::onLineSelected);
    connect(m_editors, &QTabWidget::currentChanged, this, [this] { setFocusSink(); });
    connect(m_category, &QComboBox::activated, this, [this] { setFocusSink(); });
}

void OrdersTab::attach(Workspace &window)
{
    m_window = &window;
}

void OrdersTab::load(const std::array<QList<customer::OrderEntry>, 2> &lists)
{
    for (int i = 0; i < 2; ++i) {
        OrderState &s = m_lists[i];
        s.orders = lists[size_t(i)];
        s.current = s.orders.isEmpty() ? 0 : 1;
        s.lines = s.orders.isEmpty() ? QList<customer::OrderLine>{} : customer::decodeLines(s.orders.first().goods);
        s.currentLine = s.lines.isEmpty() ? 0 : 1;
    }
}

void OrdersTab::blank()
{
    m_lists = {};
    m_displayed = 0;
    m_radios[0]->setChecked(true);
    drawOrders();
    drawGoods();
}

void OrdersTab::showForPerson()
{
    m_displayed = m_lists[0].orders.isEmpty() && !m_lists[1].orders.isEmpty() ? 1 : 0;
    m_radios[m_displayed]->setChecked(true);
    drawOrders();
    drawGoods();
}

void OrdersTab::switchTo(int list)
{
    m_displayed = list;
    m_radios[list]->setChecked(true);
}

void OrdersTab::drawOrders()
{
    const OrderState &s = m_lists[m_displayed];
    QList<QStringList> rows;
    for (const customer::OrderEntry &o : s.orders)
        rows << o.row();
    m_orders->setRows(rows, s.current);
    if (s.current < 1 || s.current > s.orders.size()) {
        resetOrderEditor();
        return;
    }
    const customer::OrderEntry &o = s.orders.at(s.current - 1);
    m_category->setCurrentIndex(m_displayed);
    const QDate date = text::parseDateText(o.date);
    m_date->setDate(date.isValid() ? date : (m_window ? m_window->clock().today() : QDate::currentDate()));
    const QString *values[] = {&o.number, &o.title, &o.seller, &o.buyer, &o.payable, &o.paid};
    for (int i = 0; i < 6; ++i)
        m_orderTexts[i]->setText(*values[i]);
}

void OrdersTab::drawGoods()
{
    const OrderState &s = m_lists[m_displayed];
    QList<QStringList> rows;
    for (const customer::OrderLine &l : s.lines)
        rows << l.fields();
    m_goods->setRows(rows, s.currentLine);
    if (s.currentLine < 1 || s.currentLine > s.lines.size()) {
        clearLineEditor();
        return;
    }
    const QStringList fields = s.lines.at(s.currentLine - 1).fields();
    for (int i = 0; i < 7; ++i)
        m_lineTexts[i]->setText(fields.at(i));
}

void OrdersTab::resetOrderEditor()
{
    m_category->setCurrentIndex(-1);
    m_date->setDate(m_window ? m_window->clock().today() : QDate::currentDate());
    for (QLineEdit *box : m_orderTexts)
        box->clear();
}

void OrdersTab::clearLineEditor()
{
    for (QLineEdit *box : m_lineTexts)
        box->clear();
}

void OrdersTab::onOrderSelected(int current)
{
    OrderState &s = m_lists[m_displayed];
    if (current > 0 && current <= s.orders.size()) {
        if (current != s.current) {
            s.current = current;
            s.lines = customer::decodeLines(s.orders.at(current - 1).goods);
            s.currentLine = s.lines.isEmpty() ? 0 : 1;
        }
    } else {
        s.current = 0;
        s.currentLine = 0;
        s.lines.clear();
    }
    drawOrders();
    drawGoods();
}

void OrdersTab::onLineSelected(int current)
{
    OrderState &s = m_lists[m_displayed];
    s.currentLine = current > 0 && current <= s.lines.size() ? current : 0;
    if (s.currentLine == 0) {
        clearLineEditor();
        return;
    }
    const QStringList fields = s.lines.at(s.currentLine - 1).fields();
    for (int i = 0; i < 7; ++i)
        m_lineTexts[i]->setText(fields.at(i));
}

customer::OrderEntry OrdersTab::orderFromEditor() const
{
    customer::OrderEntry o;
    QString *targets[] = {&o.number, &o.title, &o.seller, &o.buyer, &o.payable, &o.paid};
    for (int i = 0; i < 6; ++i)
        *targets[i] = text::trimLine(m_orderTexts[i]->text());
    o.date = text::dateText(m_date->date());
    return o;
}

customer::OrderLine OrdersTab::lineFromEditor() const
{
    QStringList fields;
    for (QLineEdit *box : m_lineTexts)
        fields << text::trimLine(box->text());
    return customer::OrderLine::fromFields(fields);
}

void OrdersTab::writeBack(int list)
{
    // A person whose record has gone keeps the change on screen; nothing is written.
    if (customer::PersonCustomer(m_window->store())
            .writeOrders(m_window->currentPerson().itemNumber(), list, m_lists[list].orders) == WriteResult::Failed)
        m_window->dialogs().fail(QStringLiteral("数据保存失败，所做的修改尚未写入数据库。"));
}

void OrdersTab::addOrder()
{
    if (!m_window)
        return;
    if (!m_window->state().databaseOpen) {
        m_window->dialogs().inform(NeedDatabase);
        return;
    }
    const int list = m_category->currentIndex();
    if (list < 0) {
        m_window->dialogs().message(QString(), QStringLiteral("请在订单概要编辑中选择一种订单类别。"),
                                    MessageIcon::None, MessageButtons::Ok);
        return;
    }
    OrderState &s = m_lists[list];
    s.orders.append(orderFromEditor());
    int tracked = int(s.orders.size());
    customer::sortOrders(s.orders, customer::OrderList(list), tracked);
    s.current = tracked;
    s.lines.clear();
    s.currentLine = 0;
    writeBack(list);
    switchTo(list);
    drawOrders();
    drawGoods();
}

void OrdersTab::saveOrder()
{
    if (!m_window || !m_window->state().databaseOpen)
        return;
    OrderState &shown = m_lists[m_displayed];
    if (shown.current < 1 || shown.current > shown.orders.size()) {
        m_window->dialogs().fail(NoOrderToSave);
        return;
    }
    const int list = m_category->currentIndex();
    if (list < 0)
        return;
    customer::OrderEntry order = orderFromEditor();
    order.goods = shown.orders.at(shown.current - 1).goods;
    if (list == m_displayed) {
        shown.orders[shown.current - 1] = order;
        writeBack(list);
    } else {
        OrderState &other = m_lists[list];
        other.orders.append(order);
        int tracked = int(other.orders.size());
        customer::sortOrders(other.orders, customer::OrderList(list), tracked);
        other.current = tracked;
        other.lines = shown.lines;
        other.currentLine = shown.currentLine;
        shown.orders.removeAt(shown.current - 1);
        shown.lines.clear();
        shown.current = 0;
        shown.currentLine = 0;
        writeBack(0);
        writeBack(1);
        switchTo(list);
    }
    drawOrders();
    drawGoods();
}

void OrdersTab::deleteOrder()
{
    if (!m_window || !m_window->state().databaseOpen)
        return;
    OrderState &s = m_lists[m_displayed];
    if (s.current < 1 || s.current > s.orders.size()) {
        m_window->dialogs().fail(NoOrderToDelete);
        return;
    }
    s.orders.removeAt(s.current - 1);
    s.lines.clear();
    s.current = 0;
    s.currentLine = 0;
    writeBack(m_displayed);
    drawOrders();
    drawGoods();
}

void OrdersTab::clearOrder()
{
    m_orders->clearSelection();
    m_goods->setRows({}, 0);
    OrderState &s = m_lists[m_displayed];
    s.current = 0;
    s.currentLine = 0;
    s.lines.clear();
    resetOrderEditor();
    clearLineEditor();
}

bool OrdersTab::canEditLines()
{
    if (!m_window || !m_window->state().databaseOpen)
        return false;
    const OrderState &s = m_lists[m_displayed];
    if (s.current < 1 || s.current > s.orders.size()) {
        m_window->dialogs().fail(NoOrderForLines);
        return false;
    }
    return true;
}

void OrdersTab::storeLines()
{
    OrderState &s = m_lists[m_displayed];
    s.orders[s.current - 1].goods = customer::encodeLines(s.lines);
    writeBack(m_displayed);
    drawGoods();
}

void OrdersTab::addLine()
{
    if (!canEditLines())
        return;
    OrderState &s = m_lists[m_displayed];
    s.lines.append(lineFromEditor());
    s.currentLine = int(s.lines.size());
    storeLines();
}

void OrdersTab::saveLine()
{
    if (!canEditLines())
        return;
    OrderState &s = m_lists[m_displayed];
    if (s.currentLine < 1 || s.currentLine > s.lines.size())
        return;
    s.lines[s.currentLine - 1] = lineFromEditor();
    storeLines();
}

void OrdersTab::deleteLine()
{
    if (!canEditLines())
        return;
    OrderState &s = m_lists[m_displayed];
    if (s.currentLine >= 1 && s.currentLine <= s.lines.size())
        s.lines.removeAt(s.currentLine - 1);
    s.currentLine = 0;
    storeLines();
}

void OrdersTab::clearLine()
{
    m_goods->clearSelection();
    m_lists[m_displayed].currentLine = 0;
    clearLineEditor();
}

void OrdersTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_orders->setColumnWidths(customer::orderColumnWidths(width()));
    m_goods->setColumnWidths(customer::goodsColumnWidths(width()));
    // The two lists share the page's height; the rest belongs to the radio buttons, the editors and the buttons.
    const int listHeight = std::max(customer::orderListHeight(height()), 60);
    m_orders->list()->setFixedHeight(listHeight);
    m_goods->list()->setFixedHeight(listHeight);
}

void OrdersTab::setFocusSink()
{
    if (m_window)
        m_window->setFocusSink();
}

} // namespace yw
