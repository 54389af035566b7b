#pragma once

#include "workspace/MainPage.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace yw
{

class CoverLabel;
class EditSession;
class EditSessions;
class EvaluationChart;
class PersonPages;
class PersonValues;
class OrdersTab;
class ProductsTab;
class RelatedFiles;
class SpinButtons;
class TabSwitchGuard;
class TreeModel;
class Workspace;

// Page 5 of the main tab: the customer file of the current person in the inner tab "客户选择夹". "客户概况" holds
// the category boxes, the evaluation chart and the overview; "商业策略" the characteristics and the strategy; both
// are edited in edit sessions; "商品信息" keeps three product lists.
class CustomerPage : public MainPage
{
    Q_OBJECT
public:
    enum SubPage : int { Profile = 0, Products = 1, Orders = 2, Strategy = 3 };

    explicit CustomerPage(QWidget *parent = nullptr);

    // Joins the window: the two edit sessions, the person changes and the chart colour "ZZTS".
    void attach(Workspace &window, EditSessions &sessions, PersonPages &pages, RelatedFiles &relatedFiles);

    QTabWidget *subTabs() const { return m_subTabs; }
    EvaluationChart *chart() const { return m_chart; }
    ProductsTab *products() const { return m_products; }
    OrdersTab *orders() const { return m_orders; }

protected:
    void fillWithCurrentPerson() override;

private:
    QWidget *buildProfile();
    QWidget *buildStrategy();
    void joinSessions(EditSessions &sessions);
    void onPersonShown(int number);
    void blank();
    void showProfile();
    // The general page's customer marker follows the stored categories.
    void showCustomerMarker();
    void showNotes();
    void showEditor(bool shown);
    void onCategoryClicked(int index, bool checked);
    void onItemChosen(int index);
    void onValueTyped(const QString &text);
    void onValueStepped(int step);
    void onValueConfirmed();
    void onChartClicked(int bar, int value);
    void onSwatchClicked();
    void recordEvaluation();
    void onSubPageSelected(int index, bool byUser);
    void setFocusSink();

    Workspace *m_window = nullptr;
    PersonPages *m_pages = nullptr;
    EditSessions *m_sessions = nullptr;
    PersonValues *m_values = nullptr;

    QTabWidget *m_subTabs = nullptr;
    ProductsTab *m_products = nullptr;
    OrdersTab *m_orders = nullptr;
    TabSwitchGuard *m_subGuard = nullptr;

    std::array<QCheckBox *, 10> m_categoryBoxes{};
    EvaluationChart *m_chart = nullptr;
    QPlainTextEdit *m_overview = nullptr;
    QLabel *m_itemLabel = nullptr;
    QLabel *m_valueLabel = nullptr;
    QComboBox *m_itemList = nullptr;
    QLineEdit *m_valueBox = nullptr;
    SpinButtons *m_valueSpin = nullptr;
    QPushButton *m_valueConfirm = nullptr;
    CoverLabel *m_profileCover = nullptr;
    QPushButton *m_profileModify = nullptr;
    QPushButton *m_profileCancel = nullptr;
    EditSession *m_profileSession = nullptr;

    QPlainTextEdit *m_traits = nullptr;
    QPlainTextEdit *m_strategy = nullptr;
    CoverLabel *m_strategyCover = nullptr;
    QPushButton *m_strategyModify = nullptr;
    QPushButton *m_strategyCancel = nullptr;
    EditSession *m_strategySession = nullptr;
};

} // namespace yw
