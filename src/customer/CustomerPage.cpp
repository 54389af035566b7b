#include "customer/CustomerPage.h"

#include "customer/CustomerData.h"
#include "customer/EvaluationChart.h"
#include "customer/OrdersTab.h"
#include "customer/PersonCustomer.h"
#include "customer/ProductsTab.h"
#include "pages/CoverLabel.h"
#include "pages/EditSession.h"
#include "pages/EditSessions.h"
#include "pages/GeneralPage.h"
#include "pages/PageWidgets.h"
#include "pages/PersonPages.h"
#include "pages/SpinButtons.h"
#include "platform/Dialogs.h"
#include "tree/TreeModel.h"
#include "workspace/AppSettings.h"
#include "workspace/AppState.h"
#include "workspace/CurrentPerson.h"
#include "workspace/PersonValues.h"
#include "workspace/TabSwitchGuard.h"
#include "workspace/Workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace yw
{

namespace
{

const QStringList &profileFields()
{
    static const QStringList fields = {F::客户类别, F::客户评估, F::客户概况};
    return fields;
}

const QStringList &strategyFields()
{
    static const QStringList fields = {F::客户特点, F::我的策略};
    return fields;
}

} // namespace

CustomerPage::CustomerPage(QWidget *parent) : MainPage(Page::Customer, F::客户评估, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    m_subTabs = named(new QTabWidget, QStringLiteral("客户选择夹"));
    m_subTabs->addTab(buildProfile(), QStringLiteral("客户概况"));
    m_products = new ProductsTab;
    m_subTabs->addTab(m_products, QStringLiteral("商品信息"));
    m_orders = new OrdersTab;
    m_subTabs->addTab(m_orders, QStringLiteral("订单信息"));
    m_subTabs->addTab(buildStrategy(), QStringLiteral("商业策略"));
    layout->addWidget(m_subTabs);
    m_subGuard = new TabSwitchGuard(m_subTabs, this);
    connect(m_subGuard, &TabSwitchGuard::pageSelected, this, &CustomerPage::onSubPageSelected);
}

QWidget *CustomerPage::buildProfile()
{
    auto *page = named(new QWidget, F::客户概况);
    auto *layout = new QVBoxLayout(page);
    auto *area = named(new QWidget, QStringLiteral("客户信息区"));
    auto *inner = new QVBoxLayout(area);
    inner->setContentsMargins(0, 0, 0, 0);

    auto *frame = named(new QGroupBox(QStringLiteral("客户类别：")), QStringLiteral("客户类别外形框"));
    auto *grid = new QGridLayout(frame);
    const auto &table = customer::categories();
    for (int i = 0; i < int(table.size()); ++i) {
        auto *box = named(new QCheckBox(table[i].caption), table[i].boxName);
        // Demand, distribution, supply, competition, cooperation in columns; the potential ones below.
        grid->addWidget(box, i % 2, i / 2);
        m_categoryBoxes[i] = box;
        connect(box, &QCheckBox::clicked, this, [this, i](bool checked) { onCategoryClicked(i, checked); });
    }
    inner->addWidget(frame);

    auto *chartRow = new QHBoxLayout;
    m_chart = new EvaluationChart;
    chartRow->addWidget(m_chart, 1);
    // The chart is 140 pixels narrower than the page: the evaluation editor stands beside it.
    auto *editor = new QGridLayout;
    m_itemLabel = named(new QLabel(QStringLiteral("评估项目")), QStringLiteral("评估项目标签"));
    m_itemList = named(new QComboBox, QStringLiteral("客户评估项目组合框"));
    m_itemList->addItems(customer::evaluationItems());
    m_valueLabel = named(new QLabel(QStringLiteral("评估数值")), QStringLiteral("评估数值标签"));
    m_valueBox = named(new QLineEdit, QStringLiteral("客户评估数值编辑框"));
    m_valueBox->setMaximumWidth(60);
    m_valueSpin = new SpinButtons(QStringLiteral("客户评估数值微调钮"));
    m_valueConfirm = PageWidgets::sessionButton(QStringLiteral("客户评估确定按钮"), QStringLiteral("确定"));
    m_valueConfirm->setMinimumWidth(60);
    auto *valueRow = new QHBoxLayout;
    valueRow->setSpacing(2);
    valueRow->addWidget(m_valueBox);
    valueRow->addWidget(m_valueSpin);
    valueRow->addStretch(1);
    editor->addWidget(m_itemLabel, 0, 0);
    editor->addWidget(m_itemList, 1, 0);
    editor->addWidget(m_valueLabel, 2, 0);
    editor->addLayout(valueRow, 3, 0);
    editor->addWidget(m_valueConfirm, 4, 0, Qt::AlignLeft);
    editor->setRowStretch(5, 1);
    auto *editorBox = new QWidget;
    editorBox->setFixedWidth(128);
    editorBox->setLayout(editor);
    chartRow->addWidget(editorBox);
    inner->addLayout(chartRow);

    inner->addWidget(named(new QLabel(QStringLiteral("客户概况")), QStringLiteral("客户概况标签")));
    m_overview = named(new QPlainTextEdit, QStringLiteral("客户概况编辑框"));
    inner->addWidget(m_overview, 1);
    m_profileCover = new CoverLabel(area, QStringLiteral("客户信息掩盖透明标签"));
    // The colour swatch works at any time; bar clicks count only while the page is edited.
    m_profileCover->keepAbove({m_chart});
    layout->addWidget(area, 1);
    showEditor(false);

    connect(m_itemList, &QComboBox::activated, this, &CustomerPage::onItemChosen);
    connect(m_valueBox, &QLineEdit::textEdited, this, &CustomerPage::onValueTyped);
    connect(m_valueSpin, &SpinButtons::stepped, this, &CustomerPage::onValueStepped);
    connect(m_valueConfirm, &QPushButton::clicked, this, &CustomerPage::onValueConfirmed);
    connect(m_chart, &EvaluationChart::chartClicked, this, &CustomerPage::onChartClicked);
    connect(m_chart, &EvaluationChart::swatchClicked, this, &CustomerPage::onSwatchClicked);
    connect(m_overview, &QPlainTextEdit::textChanged, this, [this] {
        if (m_profileSession)
            m_profileSession->recordNote(F::客户概况, m_overview->toPlainText());
    });

    m_profileModify = PageWidgets::sessionButton(QStringLiteral("客户概况修改按钮"), QStringLiteral("开始修改"));
    m_profileCancel = PageWidgets::sessionButton(QStringLiteral("客户概况取消按钮"), QStringLiteral("取 消"));
    layout->addLayout(PageWidgets::buttonRow(m_profileModify, m_profileCancel));
    return page;
}

QWidget *CustomerPage::buildStrategy()
{
    auto *page = named(new QWidget, QStringLiteral("商业策略"));
    auto *layout = new QVBoxLayout(page);
    auto *area = named(new QWidget, QStringLiteral("商业策略区"));
    auto *boxes = new QVBoxLayout(area);
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->addWidget(named(new QLabel(QStringLiteral("客户特点")), QStringLiteral("客户特点标签")));
    m_traits = named(new QPlainTextEdit, QStringLiteral("客户特点编辑框"));
    boxes->addWidget(m_traits, 1);
    boxes->addWidget(named(new QLabel(QStringLiteral("我的策略")), QStringLiteral("我的策略标签")));
    m_strategy = named(new QPlainTextEdit, QStringLiteral("我的策略编辑框"));
    boxes->addWidget(m_strategy, 1);
    m_strategyCover = new CoverLabel(area, QStringLiteral("商业策略掩盖透明标签"));
    layout->addWidget(area, 1);
    connect(m_traits, &QPlainTextEdit::textChanged, this, [this] {
        if (m_strategySession)
            m_strategySession->recordNote(F::客户特点, m_traits->toPlainText());
    });
    connect(m_strategy, &QPlainTextEdit::textChanged, this, [this] {
        if (m_strategySession)
            m_strategySession->recordNote(F::我的策略, m_strategy->toPlainText());
    });
    m_strategyModify = PageWidgets::sessionButton(QStringLiteral("商业策略修改按钮"), QStringLiteral("开始修改"));
    m_strategyCancel = PageWidgets::sessionButton(QStringLiteral("商业策略取消按钮"), QStringLiteral("取 消"));
    layout->addLayout(PageWidgets::buttonRow(m_strategyModify, m_strategyCancel));
    return page;
}

void CustomerPage::attach(Workspace &window, EditSessions &sessions, PersonPages &pages, RelatedFiles &relatedFiles)
{
    if (m_window)
        return;
    m_window = &window;
    m_sessions = &sessions;
    m_pages = &pages;
    m_values = &sessions.personValues();
    joinSessions(sessions);
    m_products->attach(window, relatedFiles);
    m_orders->attach(window);
    m_subGuard->setPendingEdit([this] { return m_sessions->firstDirtySession() != nullptr; },
                               [this] { return m_sessions->settlePendingEdit(); });
    m_chart->setColour(QColor::fromRgb(customer::swapRedBlue(window.settings().readColour(SettingKey::ChartColour))));
    connect(&window.currentPerson(), &CurrentPerson::shown, this, &CustomerPage::onPersonShown);
    connect(&window.currentPerson(), &CurrentPerson::blanked, this, [this] { blank(); });
    connect(pages.general(), &GeneralPage::customerMarkerClicked, this, [this] { m_window->showPage(Page::Customer); });
}

void CustomerPage::showCustomerMarker()
{
    if (GeneralPage *general = m_pages ? m_pages->general() : nullptr)
        general->showCustomerMarker(m_values && !m_values->storedText(F::客户类别).isEmpty());
}

void CustomerPage::joinSessions(EditSessions &sessions)
{
    Workspace &window = *m_window;
    m_profileSession = new EditSession(window, sessions, EditSessions::CustomerProfile,
                                       {m_profileModify, m_profileCancel, m_profileCover}, *m_values, profileFields());
    m_profileSession->setHooks({
        .started =
            [this] {
                // The evaluation is saved in its full form of eight values, even when only read leniently.
                m_values->setEdited(F::客户评估, customer::writeEvaluation(
                                                     customer::readEvaluation(m_values->storedText(F::客户评估))));
                m_chart->setValues(customer::readEvaluation(m_values->storedText(F::客户评估)));
                m_itemList->setCurrentIndex(0);
                m_valueBox->setText(QString::number(m_chart->values()[0]));
                showEditor(true);
            },
        .saved = {},
        .ended =
            [this](bool saved) {
                showEditor(false);
                if (!saved)
                    showProfile();
                showCustomerMarker();
            },
    });

    m_strategySession =
        new EditSession(window, sessions, EditSessions::BusinessStrategy,
                        {m_strategyModify, m_strategyCancel, m_strategyCover}, *m_values, strategyFields());
    m_strategySession->setHooks({
        .started = {},
        .saved = {},
        .ended =
            [this](bool saved) {
                if (!saved)
                    showNotes();
            },
    });
}

void CustomerPage::onPersonShown(int)
{
    // A record that has gone meanwhile reads as empty.
    const int number = m_window->currentPerson().itemNumber();
    m_values->load(m_window->store(), number, profileFields() + strategyFields());
    const customer::CustomerLists lists = customer::PersonCustomer(m_window->store()).read(number);
    m_products->load(lists.products);
    m_orders->load(lists.orders);
    showCustomerMarker();
    m_subGuard->selectQuietly(Profile);
}

void CustomerPage::blank()
{
    if (m_values)
        m_values->clear(profileFields() + strategyFields());
    for (QCheckBox *box : m_categoryBoxes)
        box->setChecked(false);
    m_chart->setValues({});
    m_overview->clear();
    m_traits->clear();
    m_strategy->clear();
    m_products->blank();
    m_orders->blank();
    m_subGuard->selectQuietly(Profile);
    clearFilled();
}

void CustomerPage::fillWithCurrentPerson()
{
    if (!m_window || !m_window->state().databaseOpen || !m_window->currentPerson().isShown())
        return;
    showProfile();
    showNotes();
    m_products->showForPerson();
    m_orders->showForPerson();
}

void CustomerPage::showProfile()
{
    if (!m_values)
        return;
    const QString categories = customer::normalizedCategories(m_values->storedText(F::客户类别));
    const auto &table = customer::categories();
    for (int i = 0; i < int(table.size()); ++i)
        m_categoryBoxes[i]->setChecked(customer::hasCategory(categories, table[i].digit));
    m_chart->setValues(customer::readEvaluation(m_values->storedText(F::客户评估)));
    m_overview->setPlainText(m_values->storedText(F::客户概况));
}

void CustomerPage::showNotes()
{
    if (!m_values)
        return;
    m_traits->setPlainText(m_values->storedText(F::客户特点));
    m_strategy->setPlainText(m_values->storedText(F::我的策略));
}

void CustomerPage::showEditor(bool shown)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_itemLabel, m_valueLabel, m_itemList, m_valueBox, m_valueSpin,
                                                       m_valueConfirm})
        w->setVisible(shown);
}

void CustomerPage::onCategoryClicked(int index, bool checked)
{
    if (!m_profileSession || !m_profileSession->isEditing()) {
        // The cover keeps clicks away outside an edit; a click that gets through anyway changes nothing.
        m_categoryBoxes[index]->setChecked(!checked);
        return;
    }
    const QChar digit = customer::categories()[index].digit;
    const QString working = customer::normalizedCategories(m_values->editedText(F::客户类别));
    m_profileSession->recordChange(F::客户类别, checked ? customer::tickCategory(working, digit)
                                                        : customer::clearCategory(working, digit));
}

void CustomerPage::onItemChosen(int index)
{
    if (index >= 0)
        m_valueBox->setText(QString::number(m_chart->values()[index]));
    setFocusSink();
}

void CustomerPage::onValueTyped(const QString &text)
{
    if (!m_profileSession || !m_profileSession->isEditing())
        return;
    m_profileSession->markDirty();
    const QString kept = customer::clampTyped(text);
    if (kept != text)
        m_valueBox->setText(kept);
}

void CustomerPage::onValueStepped(int step)
{
    if (m_profileSession && m_profileSession->isEditing()) {
        m_valueBox->setText(QString::number(std::clamp(customer::readValue(m_valueBox->text()) + step, 0, 100)));
        m_profileSession->markDirty();
    }
    setFocusSink();
}

void CustomerPage::onValueConfirmed()
{
    if (!m_profileSession || !m_profileSession->isEditing())
        return;
    const int value = customer::readValue(m_valueBox->text());
    m_valueBox->setText(QString::number(value));
    m_chart->setValue(m_itemList->currentIndex() + 1, value);
    recordEvaluation();
}

void CustomerPage::onChartClicked(int bar, int value)
{
    if (!m_profileSession || !m_profileSession->isEditing())
        return;
    m_profileSession->markDirty();
    if (bar < 1)
        return;
    m_chart->setValue(bar, value);
    if (m_itemList->currentIndex() == bar - 1)
        m_valueBox->setText(QString::number(value));
    recordEvaluation();
}

void CustomerPage::recordEvaluation()
{
    m_profileSession->recordChange(F::客户评估, customer::writeEvaluation(m_chart->values()));
}

void CustomerPage::onSwatchClicked()
{
    if (!m_window)
        return;
    const std::optional<quint32> picked = m_window->dialogs().colour(m_chart->colour().rgb() & 0xFFFFFFu);
    if (!picked)
        return;
    m_window->settings().writeColour(SettingKey::ChartColour, customer::swapRedBlue(*picked));
    m_chart->setColour(QColor::fromRgb(*picked));
}

void CustomerPage::onSubPageSelected(int, bool byUser)
{
    if (m_sessions)
        m_sessions->settlePendingEdit();
    if (byUser)
        setFocusSink();
}

void CustomerPage::setFocusSink()
{
    if (m_window)
        m_window->setFocusSink();
}

} // namespace yw
