#include "search/SearchPage.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "tree/TreeItems.h"
#include "workspace/AppState.h"
#include "workspace/WaitCursor.h"
#include "workspace/Workspace.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace yw
{

namespace
{

const QString NeedDatabase = QStringLiteral("请打开一个数据库或新建一个数据库再操作。");
const QString SearchCaption = QStringLiteral("搜索");
const QString StopCaption = QStringLiteral("停止");

struct ScopeOption {
    const char16_t *name;
    const char16_t *caption;
};
constexpr std::array<ScopeOption, SearchScopeCount> ScopeOptions = {{
    {u"搜人员姓名单选框", u"项名/姓名"},
    {u"搜一般信息单选框", u"一般信息"},
    {u"搜个人信息单选框", u"个人信息"},
    {u"搜职业信息单选框", u"职业信息"},
    {u"搜人际评估单选框", u"人际评估"},
    {u"搜客户评估单选框", u"客户评估"},
    {u"搜事务处理单选框", u"事务处理"},
    {u"搜有关资料单选框", u"有关资料"},
}};

constexpr std::array<int, 5> ColumnWidths = {110, 80, 50, 450, 450};

QIcon makeGenderIcon(int image)
{
    QIcon icon = TreeItems::image(image);
    const QIcon selected = TreeItems::image(image + 1);
    for (const QSize &size : selected.availableSizes())
        icon.addPixmap(selected.pixmap(size), QIcon::Selected);
    if (selected.availableSizes().isEmpty())
        icon.addPixmap(selected.pixmap(16, 16), QIcon::Selected);
    return icon;
}

const QIcon &genderIcon(const QString &gender)
{
    static const std::array<QIcon, 3> icons = {makeGenderIcon(0), makeGenderIcon(2), makeGenderIcon(4)};
    return icons[gender == QStringLiteral("男") ? 0 : gender == QStringLiteral("女") ? 1 : 2];
}

} // namespace

SearchPage::SearchPage(QWidget *parent) : MainPage(Page::Search, QStringLiteral("搜索"), parent)
{
    auto *layout = new QVBoxLayout(this);

    auto *caption = new QLabel(QStringLiteral("搜索相关人员"));
    caption->setObjectName(QStringLiteral("搜索透明标签"));
    QFont big = caption->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    caption->setFont(big);
    layout->addWidget(caption);

    auto *keywordRow = new QHBoxLayout;
    auto *keywordLabel = new QLabel(QStringLiteral("关键字："));
    keywordLabel->setObjectName(QStringLiteral("关键字标签"));
    m_keyword = new QLineEdit;
    m_keyword->setObjectName(QStringLiteral("搜索编辑框"));
    keywordLabel->setBuddy(m_keyword);
    m_searchButton = new QPushButton(SearchCaption);
    m_searchButton->setObjectName(QStringLiteral("搜索按钮"));
    keywordRow->addWidget(keywordLabel);
    keywordRow->addWidget(m_keyword, 1);
    keywordRow->addWidget(m_searchButton);
    layout->addLayout(keywordRow);

    auto *scopeRow = new QHBoxLayout;
    auto *scopeLabel = new QLabel(QStringLiteral("搜索范围："));
    scopeLabel->setObjectName(QStringLiteral("搜索范围标签"));
    scopeRow->addWidget(scopeLabel);
    auto *group = new QButtonGroup(this);
    for (int i = 0; i < SearchScopeCount; ++i) {
        auto *option = new QRadioButton(QString::fromUtf16(ScopeOptions[size_t(i)].caption));
        option->setObjectName(QString::fromUtf16(ScopeOptions[size_t(i)].name));
        group->addButton(option, i);
        scopeRow->addWidget(option);
        m_scopes[size_t(i)] = option;
    }
    m_scopes[0]->setChecked(true);
    scopeRow->addStretch(1);
    layout->addLayout(scopeRow);

    auto *resultLabel = new QLabel(QStringLiteral("搜索结果："));
    resultLabel->setObjectName(QStringLiteral("搜索结果标签"));
    layout->addWidget(resultLabel);

    m_results = new QTreeWidget;
    m_results->setObjectName(QStringLiteral("搜索超级列表框"));
    m_results->setRootIsDecorated(false);
    m_results->setUniformRowHeights(true);
    m_results->setAllColumnsShowFocus(true);
    m_results->setSelectionMode(QAbstractItemView::SingleSelection);
    m_results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_results->setIconSize(QSize(16, 16));
    m_results->header()->setStretchLastSection(false);
    m_results->setHeaderLabels({QStringLiteral("人际树项目名"), QStringLiteral("姓名"), QStringLiteral("性别"),
                                QStringLiteral("人际树路径"), QStringLiteral("编号路径")});
    for (int column = 0; column < int(ColumnWidths.size()); ++column)
        m_results->setColumnWidth(column, ColumnWidths[size_t(column)]);
    layout->addWidget(m_results, 1);
    // Said in the result area when a search ran to its end without a hit.
    m_nothingFound = new QLabel(QStringLiteral("没有找到符合条件的人员。"));
    m_nothingFound->setObjectName(QStringLiteral("搜索无结果标签"));
    m_nothingFound->setTextFormat(Qt::PlainText);
    m_nothingFound->setAlignment(Qt::AlignCenter);
    m_nothingFound->hide();
    layout->addWidget(m_nothingFound);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_clearButton = new QPushButton(QStringLiteral("清空搜索结果"));
    m_clearButton->setObjectName(QStringLiteral("清空搜索按钮"));
    bottom->addWidget(m_clearButton);
    layout->addLayout(bottom);

    m_slices = new QTimer(this);
    m_slices->setSingleShot(true);
    m_slices->setInterval(0);
    connect(m_slices, &QTimer::timeout, this, &SearchPage::runSlice);
    connect(m_searchButton, &QPushButton::clicked, this, &SearchPage::searchOrStop);
    connect(m_keyword, &QLineEdit::returnPressed, this, [this] {
        if (!isRunning())
            start();
    });
    connect(m_clearButton, &QPushButton::clicked, this, &SearchPage::clearResults);
    // A click selects the row and goes there; a double click on the selected row goes there again.
    connect(m_results, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) { goToRow(item); });
    connect(m_results, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { goToRow(item); });
}

SearchPage::~SearchPage() = default;

void SearchPage::attach(Workspace &window, LiveDirectory &directory)
{
    m_window = &window;
    m_directory = &directory;
}

SearchScope SearchPage::scope() const
{
    for (int i = 0; i < SearchScopeCount; ++i) {
        if (m_scopes[size_t(i)]->isChecked())
            return SearchScope(i);
    }
    return SearchScope::Names;
}

void SearchPage::setScope(SearchScope scope)
{
    m_scopes[size_t(scope)]->setChecked(true);
}

void SearchPage::searchOrStop()
{
    if (isRunning())
        stop();
    else
        start();
}

void SearchPage::clearResults()
{
    const QSignalBlocker quiet(m_results);
    m_results->clear();
    m_nothingFound->hide();
}

void SearchPage::start()
{
    if (!m_window || !m_window->state().databaseOpen || !search::Runner::canSearch(m_window->store())) {
        if (m_window)
            m_window->dialogs().inform(NeedDatabase);
        return;
    }
    clearResults();
    m_run = std::make_unique<search::Runner>(m_window->store(), *m_directory, scope(),
                                             search::keyword(m_keyword->text()), m_window->clock().now().date());
    m_longestSlice = 0;
    m_waitCursor = std::make_unique<WaitCursor>();
    m_searchButton->setText(StopCaption);
    m_slices->start();
}

void SearchPage::stop()
{
    if (!m_run)
        return;
    m_slices->stop();
    m_run.reset();
    m_waitCursor.reset();
    m_searchButton->setText(SearchCaption);
    Q_EMIT searchEnded();
}

void SearchPage::databaseClosed()
{
    stop();
    if (m_directory)
        m_directory->clear();
}

void SearchPage::runSlice()
{
    if (!m_run)
        return;
    // The database may have been closed or replaced while the events were handled: the search ends there.
    if (!m_run->storeUnchanged()) {
        stop();
        return;
    }
    QElapsedTimer elapsed;
    elapsed.start();
    const QDeadlineTimer deadline(SliceMs);
    bool more = true;
    // One piece at a time (a few hundred records, or some dozens of hits), listing the rows of each at once, so
    // that the listing counts towards the slice as well.
    while (more && !deadline.hasExpired()) {
        more = m_run->proceed(QDeadlineTimer(0));
        addRows(m_run->takeRows());
    }
    m_longestSlice = std::max(m_longestSlice, elapsed.elapsed());
    if (more) {
        m_slices->start();
        return;
    }
    stop();
    m_nothingFound->setVisible(m_results->topLevelItemCount() == 0);
}

void SearchPage::addRows(const QList<search::ResultRow> &rows)
{
    if (rows.isEmpty())
        return;
    QList<QTreeWidgetItem *> items;
    items.reserve(rows.size());
    for (const search::ResultRow &row : rows) {
        auto *item = new QTreeWidgetItem({row.caption, row.name, row.gender, row.pathNames, row.pathNumbers});
        item->setIcon(0, genderIcon(row.gender));
        item->setData(0, Qt::UserRole, row.number);
        items.append(item);
    }
    const QSignalBlocker quiet(m_results);
    m_results->addTopLevelItems(items);
}

void SearchPage::goToRow(QTreeWidgetItem *item)
{
    if (!item || !m_window)
        return;
    QList<int> numbers;
    for (const QString &part : item->text(4).split(u'/'))
        numbers.append(part.toInt());
    m_window->goToPath(numbers);
}

void SearchPage::hideEvent(QHideEvent *event)
{
    // Leaving the page ends a running search: its rows could not be seen, and the tree is the user's again.
    stop();
    MainPage::hideEvent(event);
}

} // namespace yw
