#include "duplicates/DuplicatesWindow.h"

#include "pages/PageWidgets.h"
#include "platform/Dialogs.h"
#include "tree/ChildList.h"
#include "tree/TreeModel.h"
#include "workspace/AppState.h"
#include "workspace/CurrentPerson.h"
#include "workspace/WaitCursor.h"
#include "workspace/Workspace.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace yw
{

using namespace duplicates;

namespace
{
const QString Title = QStringLiteral("查找重复人员");
const QString NoneFound = QStringLiteral("没有发现重复人员。");
const QString RealMatch = QStringLiteral("电话或电邮相同");
const QString NameOnly = QStringLiteral("可能重复（仅姓名相同）");

QString mergeRefusal(MergeStatus status)
{
    switch (status) {
    case MergeStatus::Done:
        return {};
    case MergeStatus::Invalid:
        return QStringLiteral("请至少选两个不同的人员再合并。");
    case MergeStatus::Missing:
        return QStringLiteral("要合并的人员已不在数据库中，请点“重新查找”后再试。数据库未作任何改动。");
    case MergeStatus::Group:
        return QStringLiteral("分组不能合并，只能合并人员。数据库未作任何改动。");
    case MergeStatus::CutPending:
        return QStringLiteral("要合并的人员（或其上级）刚被剪切，正等待粘贴。请先粘贴或取消剪切，再合并。");
    case MergeStatus::Failed:
        break;
    }
    return QStringLiteral("合并失败：数据库读写出错，未作任何改动。");
}

QString undoRefusal(UndoStatus status)
{
    switch (status) {
    case UndoStatus::Done:
        return {};
    case UndoStatus::Nothing:
        return QStringLiteral("没有可以撤销的合并。");
    case UndoStatus::FileChanged:
        return QStringLiteral("合并之后数据库又有了改动，不能再撤销这次合并（撤销会丢掉这些改动）。");
    case UndoStatus::Failed:
        break;
    }
    return QStringLiteral("撤销合并失败：数据库读写出错，未作任何改动。");
}

QLabel *plainLabel(const QString &text, const QString &name)
{
    auto *label = named(new QLabel(text), name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A button's text takes "&" for a shortcut mark; data keeps its own.
QString buttonText(const QString &text)
{
    QString doubled = text;
    return doubled.replace(u'&', QStringLiteral("&&"));
}

// A tooltip guesses rich text on its own; data is always shown as typed.
QString plainTip(const QString &text)
{
    return QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>").arg(text.toHtmlEscaped());
}

// The item numbers from the top level down to the item.
QList<int> pathOfItem(const QTreeWidgetItem *item)
{
    QList<int> path;
    for (; item; item = item->parent())
        path.prepend(TreeModel::numberOf(item));
    return path;
}
} // namespace

DuplicatesWindow::DuplicatesWindow(Workspace &window, TreeModel &treeModel, LastMerge &last, int branch,
                                   QWidget *parent)
    : QDialog(parent), m_window(window), m_model(treeModel), m_last(last), m_branch(branch)
{
    setObjectName(QStringLiteral("查找重复人员窗口"));
    setWindowTitle(Title);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(760, 600);

    auto *layout = new QVBoxLayout(this);
    QString scope = QStringLiteral("查找范围：整个数据库");
    if (m_branch > 0) {
        const auto group = m_model.treeStore().record(m_branch);
        scope = QStringLiteral("查找范围：分组“%1”之下的人员").arg(group ? group->caption.trimmed() : QString());
    }
    m_scope = plainLabel(scope, QStringLiteral("查找范围标签"));
    layout->addWidget(m_scope);

    m_list = named(new QTreeWidget, QStringLiteral("重复人员列表框"));
    m_list->setHeaderLabels({F::姓名.name(), QStringLiteral("所在位置"), QStringLiteral("判断")});
    m_list->setColumnWidth(0, 170);
    m_list->setColumnWidth(1, 380);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!item)
            return;
        QTreeWidgetItem *top = item->parent() ? item->parent() : item;
        chooseGroup(m_list->indexOfTopLevelItem(top));
    });
    layout->addWidget(m_list, 2);
    m_none = plainLabel(NoneFound, QStringLiteral("无重复人员标签"));
    m_none->hide();
    layout->addWidget(m_none);

    m_mergeFrame = named(new QGroupBox(QStringLiteral("合并所选的一组")), QStringLiteral("合并外形框"));
    auto *merge = new QVBoxLayout(m_mergeFrame);
    m_survivorRow = new QHBoxLayout;
    m_survivorRow->addWidget(plainLabel(QStringLiteral("保留哪个记录："), QStringLiteral("保留记录标签")));
    m_survivorRow->addStretch(1);
    merge->addLayout(m_survivorRow);
    m_survivorButtons = new QButtonGroup(this);
    m_differLabel = plainLabel(QString(), QStringLiteral("不同字段标签"));
    merge->addWidget(m_differLabel);
    m_table = named(new QTableWidget, QStringLiteral("合并字段表格"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    merge->addWidget(m_table, 1);
    m_joinedLabel = plainLabel(
        QStringLiteral("备注和各种列表（事务、产品、订单、相关文件、客户类别）不必选择，合并时各人的内容都会保留、"
                       "合在一起；被合并的人员在人际树中的位置都由保留的记录接替。"),
        QStringLiteral("合并说明标签"));
    m_joinedLabel->setWordWrap(true);
    merge->addWidget(m_joinedLabel);
    layout->addWidget(m_mergeFrame, 3);

    m_result = plainLabel(QString(), QStringLiteral("合并结果标签"));
    m_result->setWordWrap(true);
    layout->addWidget(m_result);

    auto *buttons = new QHBoxLayout;
    m_merge = named(new QPushButton(QStringLiteral("合并")), QStringLiteral("合并按钮"));
    m_undo = named(new QPushButton(QStringLiteral("撤销合并")), QStringLiteral("撤销合并按钮"));
    m_searchAgain = named(new QPushButton(QStringLiteral("重新查找")), QStringLiteral("重新查找按钮"));
    m_close = named(new QPushButton(QStringLiteral("关闭")), QStringLiteral("查找重复关闭按钮"));
    buttons->addWidget(m_merge);
    buttons->addWidget(m_undo);
    buttons->addStretch(1);
    buttons->addWidget(m_searchAgain);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    m_merge->setAutoDefault(false);
    m_undo->setAutoDefault(false);
    m_searchAgain->setAutoDefault(false);
    connect(m_merge, &QPushButton::clicked, this, &DuplicatesWindow::mergeChosen);
    connect(m_undo, &QPushButton::clicked, this, &DuplicatesWindow::undoLastMerge);
    connect(m_searchAgain, &QPushButton::clicked, this, &DuplicatesWindow::search);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    updateButtons();
}

int DuplicatesWindow::survivor() const
{
    const int id = m_survivorButtons->checkedId();
    return id >= 0 && size_t(id) < m_members.size() ? m_members[id].number : 0;
}

bool DuplicatesWindow::hasUndo() const
{
    const AppState &state = m_window.state();
    return m_last.undo.valid && state.databaseOpen && state.databasePath == m_last.databasePath;
}

std::vector<int> DuplicatesWindow::branchNumbers() const
{
    // Every record reachable from the group, each once, whatever the number of places it is listed in.
    std::vector<int> found;
    QSet<int> seen{m_branch};
    std::vector<int> pending{m_branch};
    while (!pending.empty()) {
        const int number = pending.back();
        pending.pop_back();
        const auto record = m_model.treeStore().record(number);
        if (!record)
            continue;
        for (int child : childlist::decode(record->children)) {
            if (seen.contains(child))
                continue;
            seen.insert(child);
            found.push_back(child);
            pending.push_back(child);
        }
    }
    return found;
}

void DuplicatesWindow::search()
{
    m_result->clear();
    if (!m_window.state().databaseOpen) {
        m_groups.clear();
    } else {
        WaitCursor wait;
        m_groups = findDuplicateGroups(m_window.store(), true);
        if (m_branch > 0) {
            std::vector<int> numbers = branchNumbers();
            const QSet<int> inBranch(numbers.begin(), numbers.end());
            std::vector<DuplicateGroup> kept;
            for (DuplicateGroup &group : m_groups) {
                std::erase_if(group.members,
                              [&](const DuplicateMember &member) { return !inBranch.contains(member.number); });
                if (group.members.size() >= 2)
                    kept.push_back(std::move(group));
            }
            m_groups = std::move(kept);
        }
    }

    QHash<int, QString> captions;
    auto captionOf = [&](int number) {
        auto it = captions.find(number);
        if (it == captions.end()) {
            const auto record = m_model.treeStore().record(number);
            it = captions.insert(number, record ? record->caption.trimmed() : QStringLiteral("?"));
        }
        return *it;
    };
    m_list->clear();
    for (const DuplicateGroup &group : m_groups) {
        const QString name = group.members.front().name.trimmed();
        auto *top = new QTreeWidgetItem({QStringLiteral("%1（%2人）").arg(name).arg(group.members.size()), QString(),
                                         group.sharesContact() ? RealMatch : NameOnly});
        for (const DuplicateMember &member : group.members) {
            QStringList steps;
            for (int number : member.path)
                steps << captionOf(number);
            const QString place = steps.isEmpty() ? QStringLiteral("（不在人际树中）") : steps.join(u'/');
            new QTreeWidgetItem(top, {QStringLiteral("%1（编号%2）").arg(member.name.trimmed()).arg(member.number),
                                      place, member.sharesContact ? RealMatch : QStringLiteral("可能重复")});
        }
        m_list->addTopLevelItem(top);
        top->setExpanded(true);
    }
    m_none->setVisible(m_groups.empty());
    m_mergeFrame->setVisible(!m_groups.empty());
    m_group = -1;
    if (m_groups.empty()) {
        m_members.clear();
        fillMergeArea();
    } else {
        m_list->setCurrentItem(m_list->topLevelItem(0));
        chooseGroup(0);
    }
    updateButtons();
}

void DuplicatesWindow::chooseGroup(int index)
{
    if (index < 0 || size_t(index) >= m_groups.size() || index == m_group)
        return;
    m_group = index;
    m_members = m_groups[index].members;
    fillMergeArea();
    updateButtons();
}

void DuplicatesWindow::fillMergeArea()
{
    for (QAbstractButton *button : m_survivorButtons->buttons()) {
        m_survivorButtons->removeButton(button);
        delete button;
    }
    for (size_t i = 0; i < m_members.size(); ++i) {
        const DuplicateMember &member = m_members[i];
        auto *button = named(
            new QRadioButton(buttonText(QStringLiteral("%1（编号%2）").arg(member.name.trimmed()).arg(member.number))),
            QStringLiteral("保留记录单选框%1").arg(i + 1));
        m_survivorButtons->addButton(button, int(i));
        m_survivorRow->insertWidget(m_survivorRow->count() - 1, button);
        // At once, not at the next pass of the event loop as a layout would, so the row is whole when the group is.
        button->show();
        connect(button, &QRadioButton::toggled, this, [this, number = member.number](bool on) {
            if (on)
                chooseSurvivor(number);
        });
    }
    if (!m_members.empty())
        m_survivorButtons->button(0)->setChecked(true); // fills the table
    else
        fillFieldTable();
    m_mergeFrame->setEnabled(!m_members.empty());
}

void DuplicatesWindow::chooseSurvivor(int number)
{
    const auto it = std::find_if(m_members.begin(), m_members.end(),
                                 [number](const DuplicateMember &member) { return member.number == number; });
    if (it == m_members.end())
        return;
    if (QAbstractButton *button = m_survivorButtons->button(int(it - m_members.begin())); !button->isChecked()) {
        button->setChecked(true); // comes back here through the button
        return;
    }
    fillFieldTable();
    updateButtons();
}

void DuplicatesWindow::fillFieldTable()
{
    // The buttons of the rows before go at once, not later: nothing may find or click a stale one.
    for (int row = 0; row < m_table->rowCount(); ++row) {
        for (int column = 0; column < m_table->columnCount(); ++column)
            delete m_table->cellWidget(row, column);
    }
    qDeleteAll(m_rowGroups);
    m_rowGroups.clear();
    m_table->clear();
    m_conflicts.clear();
    m_chosen.clear();
    const int kept = survivor();
    if (kept > 0 && m_window.state().databaseOpen) {
        std::vector<int> others;
        for (const DuplicateMember &member : m_members) {
            if (member.number != kept)
                others.push_back(member.number);
        }
        WaitCursor wait;
        m_conflicts = PersonMerge(m_window.store()).conflicts(kept, others);
    }
    const int columns = int(m_members.size());
    m_table->setRowCount(int(m_conflicts.size()));
    m_table->setColumnCount(columns);
    QStringList heads;
    int keptColumn = 0;
    for (int c = 0; c < columns; ++c) {
        heads << QStringLiteral("%1（编号%2）").arg(m_members[c].name.trimmed()).arg(m_members[c].number);
        if (m_members[c].number == kept)
            keptColumn = c;
    }
    m_table->setHorizontalHeaderLabels(heads);
    QStringList rowHeads;
    for (int row = 0; row < int(m_conflicts.size()); ++row) {
        const FieldConflict &conflict = m_conflicts[row];
        rowHeads << conflict.field.name();
        auto *group = new QButtonGroup(m_table);
        m_rowGroups.push_back(group);
        for (int c = 0; c < columns; ++c) {
            QVariant value;
            for (const auto &[number, v] : conflict.values) {
                if (number == m_members[c].number)
                    value = v;
            }
            auto *button = named(new QRadioButton(buttonText(valueText(value))),
                                 QStringLiteral("保留值单选框%1_%2").arg(row + 1).arg(c + 1));
            button->setToolTip(plainTip(value.typeId() == QMetaType::QByteArray ? valueText(value) : value.toString()));
            group->addButton(button, c);
            m_table->setCellWidget(row, c, button);
        }
        group->button(keptColumn)->setChecked(true);
        m_chosen.push_back(keptColumn);
        connect(group, &QButtonGroup::idToggled, this, [this, row](int column, bool on) {
            if (on && size_t(row) < m_chosen.size())
                m_chosen[row] = column;
        });
    }
    m_table->setVerticalHeaderLabels(rowHeads);
    m_table->setVisible(!m_conflicts.empty());
    m_differLabel->setText(m_conflicts.empty() || m_members.empty()
                               ? QStringLiteral("这几个记录填写的内容没有不同，不必选择。")
                               : QStringLiteral("以下各项内容不同，请点选要保留的值（默认保留所选记录的）："));
}

void DuplicatesWindow::chooseValue(int row, int column)
{
    if (auto *button = qobject_cast<QRadioButton *>(m_table->cellWidget(row, column)))
        button->setChecked(true);
}

QString DuplicatesWindow::valueText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray().isEmpty() ? QStringLiteral("（无）") : QStringLiteral("（有图片）");
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return QStringLiteral("（空）");
    // One line per cell: a longer text is shown whole in the tooltip.
    return text.simplified();
}

void DuplicatesWindow::updateButtons()
{
    m_merge->setEnabled(m_window.state().databaseOpen && survivor() > 0 && m_members.size() >= 2);
    m_undo->setEnabled(hasUndo());
}

void DuplicatesWindow::mergeChosen()
{
    const int kept = survivor();
    if (kept <= 0 || m_members.size() < 2 || !m_window.state().databaseOpen)
        return;
    // An edit still open on the pages is saved or dropped first, so that nothing writes into a removed record.
    if (!m_window.settlePendingEdit())
        return;
    MergeRequest request;
    request.survivor = kept;
    QList<int> keptPath;
    for (const DuplicateMember &member : m_members) {
        if (member.number == kept)
            keptPath = member.path;
        else
            request.others.push_back(member.number);
    }
    for (size_t row = 0; row < m_conflicts.size() && row < m_chosen.size(); ++row) {
        const int from = m_members[m_chosen[row]].number;
        if (from != kept)
            request.choices.push_back({m_conflicts[row].field, from});
    }
    MergeOutcome outcome;
    {
        WaitCursor wait;
        outcome = PersonMerge(m_window.store()).merge(request);
    }
    if (outcome.status != MergeStatus::Done) {
        if (outcome.status == MergeStatus::Failed)
            m_window.dialogs().fail(mergeRefusal(outcome.status));
        else
            m_window.dialogs().inform(mergeRefusal(outcome.status));
        return;
    }
    m_last = LastMerge{std::move(outcome.undo), m_window.state().databasePath};
    const QString name = m_members.front().name.trimmed();
    refreshTree(request.others, kept, keptPath);
    search();
    m_result->setText(QStringLiteral("已将%1个重复的“%2”合并到编号%3的记录中。如合并有误，可点“撤销合并”。")
                          .arg(request.others.size())
                          .arg(name)
                          .arg(kept));
}

void DuplicatesWindow::undoLastMerge()
{
    if (!hasUndo()) {
        m_last = LastMerge{};
        updateButtons();
        m_window.dialogs().inform(undoRefusal(UndoStatus::Nothing));
        return;
    }
    if (!m_window.settlePendingEdit())
        return;
    UndoStatus status = UndoStatus::Failed;
    {
        WaitCursor wait;
        status = PersonMerge(m_window.store()).undo(m_last.undo);
    }
    if (status != UndoStatus::Done) {
        // A merge that cannot be put back now never can: the file only moves further away from it.
        if (status != UndoStatus::Failed)
            m_last = LastMerge{};
        updateButtons();
        if (status == UndoStatus::Failed)
            m_window.dialogs().fail(undoRefusal(status));
        else
            m_window.dialogs().inform(undoRefusal(status));
        return;
    }
    const int survivorNumber = m_last.undo.survivor;
    m_last = LastMerge{};
    refreshTree({}, survivorNumber, {});
    search();
    m_result->setText(QStringLiteral("已撤销上一次合并，被合并的人员都已恢复。"));
}

void DuplicatesWindow::refreshTree(const std::vector<int> &removed, int replacement, const QList<int> &replacementPath)
{
    CurrentPerson &current = m_window.currentPerson();
    const int shown = current.itemNumber();
    const bool gone = shown > 0 && std::find(removed.begin(), removed.end(), shown) != removed.end();
    const bool changed = gone || (shown > 0 && shown == replacement);
    QList<int> path;
    if (QTreeWidgetItem *item = m_window.mainTree()->currentItem();
        item && !TreeModel::isPlaceholder(item) && TreeModel::numberOf(item) == shown)
        path = pathOfItem(item);
    if (gone && !path.isEmpty())
        path.last() = replacement; // the survivor took each of its places
    if (changed) {
        current.forget();
        m_window.setStatusText(0, QString());
        if (gone)
            Q_EMIT shownPersonRemoved();
    }
    {
        WaitCursor wait;
        m_model.buildTree();
    }
    if (path.isEmpty() && gone)
        path = replacementPath;
    const bool shownAgain = !path.isEmpty() && m_window.goToPath(path);
    if (changed && !shownAgain && !gone)
        Q_EMIT shownPersonRemoved();
}

} // namespace yw
