#include "excel/ImportPreviewWindow.h"

#include "excel/ImportPlanModel.h"
#include "pages/PageWidgets.h"
#include "platform/Dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace yw
{

using importplan::Action;
using importplan::UpdateMode;
using matching::MatchKind;

namespace
{

const MatchKind Kinds[] = {MatchKind::New, MatchKind::Match, MatchKind::Possible};

QString groupName(MatchKind kind)
{
    switch (kind) {
    case MatchKind::New:
        return QStringLiteral("新增");
    case MatchKind::Match:
        return QStringLiteral("匹配");
    case MatchKind::Possible:
        break;
    }
    return QStringLiteral("可能匹配");
}

QString groupHint(MatchKind kind)
{
    switch (kind) {
    case MatchKind::New:
        return QStringLiteral("数据库中没有同名的人员，默认添加为新人员。");
    case MatchKind::Match:
        return QStringLiteral(
            "姓名相同，并且至少有一个电话或电子邮箱相同，多半是同一个人：默认更新已有人员，只填写他空白的栏目。");
    case MatchKind::Possible:
        break;
    }
    return QStringLiteral("只有姓名相同，也可能是同名的另一个人：默认添加为新人员，不改动已有人员"
                          "（确是同一人的，以后可以用“查找重复人员”合并）。");
}

QLabel *plainLabel(const QString &text, const QString &name)
{
    auto *label = named(new QLabel(text), name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// The choice columns are edited in a list of their choices; a choice takes effect as soon as it is picked.
class ChoiceDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("导入预览选择框"));
        box->addItems(index.data(ImportPlanModel::ChoicesRole).toStringList());
        connect(box, &QComboBox::activated, this, [this, box] {
            auto *self = const_cast<ChoiceDelegate *>(this);
            Q_EMIT self->commitData(box);
            Q_EMIT self->closeEditor(box);
        });
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<QComboBox *>(editor)->setCurrentIndex(index.data(Qt::EditRole).toInt());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const int chosen = static_cast<QComboBox *>(editor)->currentIndex();
        if (chosen >= 0)
            model->setData(index, chosen, Qt::EditRole);
    }
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        editor->setGeometry(option.rect);
    }
};

} // namespace

ImportPreviewWindow::ImportPreviewWindow(std::shared_ptr<importplan::Plan> plan, const QString &placeText,
                                         Dialogs &dialogs, QWidget *parent)
    : QDialog(parent), m_plan(std::move(plan)), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("导入预览窗口"));
    setWindowTitle(QStringLiteral("导入预览"));
    resize(940, 620);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(plainLabel(QStringLiteral("请确认每个人怎样导入。到现在为止数据库还没有任何改动：点“导入”才写入，"
                                                "点“取消”什么也不写。") +
                                     u'\n' + placeText +
                                     QStringLiteral("已有人员更新后仍在原来的位置，他的事务、资料和评估都不变。"),
                                 QStringLiteral("导入预览说明标签")));

    m_tabs = named(new QTabWidget, QStringLiteral("导入预览选择夹"));
    for (MatchKind kind : Kinds)
        m_tabs->addTab(makeGroupPage(kind),
                       QStringLiteral("%1（%2）").arg(groupName(kind)).arg(m_plan->group(kind).size()));
    // The first group that has someone in it.
    for (MatchKind kind : Kinds)
        if (!m_plan->group(kind).empty()) {
            m_tabs->setCurrentIndex(int(kind));
            break;
        }
    connect(m_tabs, &QTabWidget::currentChanged, this, &ImportPreviewWindow::showDetails);

    m_details = named(new QPlainTextEdit, QStringLiteral("导入预览详情框"));
    m_details->setReadOnly(true);
    m_details->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(m_tabs);
    splitter->addWidget(m_details);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({360, 170});
    splitter->setChildrenCollapsible(false);
    layout->addWidget(splitter, 1);

    auto *bottom = new QHBoxLayout;
    m_counts = plainLabel(QString(), QStringLiteral("导入预览统计标签"));
    bottom->addWidget(m_counts, 1);
    m_import = named(new QPushButton(QStringLiteral("导入")), QStringLiteral("导入预览导入按钮"));
    m_cancel = named(new QPushButton(QStringLiteral("取消")), QStringLiteral("导入预览取消按钮"));
    // Enter in a table must not start the writing by accident.
    m_import->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    connect(m_import, &QPushButton::clicked, this, &ImportPreviewWindow::accept);
    connect(m_cancel, &QPushButton::clicked, this, &ImportPreviewWindow::reject);
    bottom->addWidget(m_import);
    bottom->addWidget(m_cancel);
    layout->addLayout(bottom);

    updateCounts();
    showDetails();
}

ImportPreviewWindow::~ImportPreviewWindow() = default;

QWidget *ImportPreviewWindow::makeGroupPage(MatchKind kind)
{
    Group &group = m_groups[int(kind)];
    const QString name = groupName(kind);
    auto *page = new QWidget;
    page->setObjectName(name + QStringLiteral("子夹"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(plainLabel(groupHint(kind), name + QStringLiteral("说明标签")));

    group.model = new ImportPlanModel(*m_plan, kind, this);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("本组全部：")));
    group.action = named(new QComboBox, name + QStringLiteral("处理方式框"));
    const std::vector<Action> actions = group.model->actions();
    for (Action action : actions)
        group.action->addItem(ImportPlanModel::actionText(action));
    group.action->setCurrentIndex(kind == MatchKind::Match ? 1 : 0);
    bar->addWidget(group.action);
    connect(group.action, &QComboBox::activated, this, [this, kind, actions](int chosen) {
        if (chosen >= 0 && chosen < int(actions.size()))
            m_groups[int(kind)].model->setGroupAction(actions[size_t(chosen)]);
    });
    if (kind != MatchKind::New) {
        bar->addSpacing(16);
        bar->addWidget(new QLabel(QStringLiteral("更新方式：")));
        group.mode = named(new QComboBox, name + QStringLiteral("更新方式框"));
        group.mode->addItems(ImportPlanModel::modeTexts());
        bar->addWidget(group.mode);
        connect(group.mode, &QComboBox::activated, this, [this, kind](int chosen) {
            m_groups[int(kind)].model->setGroupMode(chosen == 1 ? UpdateMode::IncomingWins : UpdateMode::FillEmpty);
        });
    }
    bar->addStretch(1);
    layout->addLayout(bar);

    // A table of any length: only the rows in sight are drawn, all of one height.
    group.table = named(new QTableView, name + QStringLiteral("人员列表"));
    group.table->setModel(group.model);
    group.table->setItemDelegate(new ChoiceDelegate(group.table));
    group.table->setSelectionBehavior(QAbstractItemView::SelectRows);
    group.table->setSelectionMode(QAbstractItemView::SingleSelection);
    group.table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                 QAbstractItemView::EditKeyPressed);
    group.table->setWordWrap(false);
    group.table->setTextElideMode(Qt::ElideRight);
    group.table->verticalHeader()->hide();
    group.table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    group.table->verticalHeader()->setDefaultSectionSize(group.table->fontMetrics().height() + 8);
    QHeaderView *header = group.table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    const int widths[] = {48, 90, 110, 100, 220, 120};
    for (int column = 0; column < int(std::size(widths)); ++column)
        group.table->setColumnWidth(column, widths[column]);
    if (kind == MatchKind::New)
        for (int column : {ImportPlanModel::ModeColumn, ImportPlanModel::TargetColumn, ImportPlanModel::WritesColumn})
            group.table->setColumnHidden(column, true);
    layout->addWidget(group.table, 1);

    ImportPlanModel *model = group.model;
    connect(model, &ImportPlanModel::choicesChanged, this, [this, model] { choicesChanged(model); });
    connect(group.table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ImportPreviewWindow::showDetails);
    if (model->rowCount() > 0)
        group.table->setCurrentIndex(model->index(0, ImportPlanModel::NameColumn));
    return page;
}

void ImportPreviewWindow::choicesChanged(ImportPlanModel *source)
{
    // A choice only changes its own group's rows, but the counts and the details follow every change.
    Q_UNUSED(source);
    updateCounts();
    showDetails();
}

void ImportPreviewWindow::updateCounts()
{
    const excelimport::ImportCounts counts = m_plan->planned();
    QString text = QStringLiteral("将新增%1人、更新%2人、跳过%3人")
                       .arg(counts.added)
                       .arg(counts.updated - m_plan->unresolvedCount())
                       .arg(counts.skipped);
    if (counts.unchanged > 0)
        text += QStringLiteral("；%1人没有需要填写或更改的内容").arg(counts.unchanged);
    if (const int unresolved = m_plan->unresolvedCount(); unresolved > 0)
        text += QStringLiteral("；%1人还没有选定要更新哪一位已有人员").arg(unresolved);
    m_counts->setText(text + QStringLiteral("。"));
}

void ImportPreviewWindow::showDetails()
{
    if (!m_details || !m_tabs)
        return;
    const Group &group = m_groups[m_tabs->currentIndex()];
    const QModelIndex current = group.table->currentIndex();
    m_details->setPlainText(current.isValid() ? group.model->details(current.row()) : QString());
}

void ImportPreviewWindow::accept()
{
    const int unresolved = m_plan->firstUnresolved();
    if (unresolved < 0) {
        QDialog::accept();
        return;
    }
    m_dialogs.inform(QStringLiteral("有%1人选了“更新已有人员”，但同名的已有人员不止一位，还没有选定要更新哪一位。"
                                    "请在“已有人员”一栏中选择，或者改为添加为新人员或跳过。")
                         .arg(m_plan->unresolvedCount()));
    const MatchKind kind = m_plan->entry(unresolved).kind;
    const Group &group = m_groups[int(kind)];
    m_tabs->setCurrentIndex(int(kind));
    const QModelIndex target = group.model->index(group.model->rowOf(unresolved), ImportPlanModel::TargetColumn);
    group.table->setCurrentIndex(target);
    group.table->scrollTo(target);
}

} // namespace yw
