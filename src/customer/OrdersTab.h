#pragma once

#include "customer/CustomerData.h"

#include <QWidget>

#include <array>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace yw
{

class ListEditor;
class Workspace;

// Page "订单信息" of the customer page: the open and the closed orders of the current person, each order with its
// goods lines. Every button that changes an order or a goods line writes the whole order list back at once.
class OrdersTab : public QWidget
{
    Q_OBJECT
public:
    explicit OrdersTab(QWidget *parent = nullptr);
    void attach(Workspace &window);

    void load(const std::array<QList<customer::OrderEntry>, 2> &lists);
    void blank();
    void showForPerson();

    int displayed() const { return m_displayed; }
    const QList<customer::OrderEntry> &orders(int list) const { return m_lists[list].orders; }
    int current(int list) const { return m_lists[list].current; }
    const QList<customer::OrderLine> &lines(int list) const { return m_lists[list].lines; }
    int currentLine(int list) const { return m_lists[list].currentLine; }
    ListEditor *orderList() const { return m_orders; }
    ListEditor *goodsList() const { return m_goods; }

    void addOrder();
    void saveOrder();
    void deleteOrder();
    void clearOrder();
    void addLine();
    void saveLine();
    void deleteLine();
    void clearLine();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct OrderState {
        QList<customer::OrderEntry> orders;
        int current = 0;
        QList<customer::OrderLine> lines;
        int currentLine = 0;
    };

    void drawOrders();
    void drawGoods();
    void resetOrderEditor();
    void clearLineEditor();
    void onOrderSelected(int current);
    void onLineSelected(int current);
    void switchTo(int list);
    customer::OrderEntry orderFromEditor() const;
    customer::OrderLine lineFromEditor() const;
    // False, after the stop box, when no order is marked (or no database is open, silently).
    bool canEditLines();
    void storeLines();
    void writeBack(int list);
    void setFocusSink();

    Workspace *m_window = nullptr;
    std::array<OrderState, 2> m_lists;
    int m_displayed = 0;

    std::array<QRadioButton *, 2> m_radios{};
    ListEditor *m_orders = nullptr;
    ListEditor *m_goods = nullptr;
    QTabWidget *m_editors = nullptr;
    QComboBox *m_category = nullptr;
    QDateEdit *m_date = nullptr;
    std::array<QLineEdit *, 6> m_orderTexts{}; // number, title, seller, buyer, payable, paid
    std::array<QLineEdit *, 7> m_lineTexts{};
};

} // namespace yw
