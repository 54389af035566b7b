#include "excel/ImportPlanModel.h"

#include <algorithm>

namespace yw
{

using importplan::Action;
using importplan::UpdateMode;
using matching::FieldChange;
using matching::MatchKind;

namespace
{

// Of the differences or values shown in one cell; the details list them all.
constexpr int CellItems = 6;

const QString Nothing = QStringLiteral("—");

QString changeText(const FieldChange &change)
{
    return QStringLiteral("%1：%2 → %3")
        .arg(change.field.name(), importplan::valueText(change.stored), importplan::valueText(change.incoming));
}

bool written(const std::vector<FieldChange> &writes, FieldId field)
{
    return std::any_of(writes.begin(), writes.end(), [field](const FieldChange &c) { return c.field == field; });
}

} // namespace

ImportPlanModel::ImportPlanModel(importplan::Plan &plan, MatchKind kind, QObject *parent)
    : QAbstractTableModel(parent), m_plan(plan), m_kind(kind)
{
}

int ImportPlanModel::entryAt(int row) const
{
    const std::vector<int> &entries = m_plan.group(m_kind);
    return row >= 0 && row < int(entries.size()) ? entries[size_t(row)] : -1;
}

int ImportPlanModel::rowOf(int entry) const
{
    const std::vector<int> &entries = m_plan.group(m_kind);
    const auto found = std::lower_bound(entries.begin(), entries.end(), entry);
    return found != entries.end() && *found == entry ? int(found - entries.begin()) : -1;
}

int ImportPlanModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_plan.group(m_kind).size());
}

int ImportPlanModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

std::vector<Action> ImportPlanModel::actions() const
{
    if (m_kind == MatchKind::New)
        return {Action::Add, Action::Skip};
    return {Action::Add, Action::Update, Action::Skip};
}

QString ImportPlanModel::actionText(Action action)
{
    switch (action) {
    case Action::Add:
        return QStringLiteral("添加为新人员");
    case Action::Update:
        return QStringLiteral("更新已有人员");
    case Action::Skip:
        break;
    }
    return QStringLiteral("跳过");
}

QString ImportPlanModel::modeText(UpdateMode mode)
{
    return mode == UpdateMode::FillEmpty ? QStringLiteral("只填空白字段") : QStringLiteral("以导入值为准");
}

QStringList ImportPlanModel::modeTexts()
{
    return {modeText(UpdateMode::FillEmpty), modeText(UpdateMode::IncomingWins)};
}

QString ImportPlanModel::contentText(int entryIndex) const
{
    const importplan::Entry &entry = m_plan.entry(entryIndex);
    QStringList items;
    if (entry.kind == MatchKind::New) {
        for (const auto &[field, value] : importplan::suppliedValues(m_plan.rows()[size_t(entry.row)]))
            items << QStringLiteral("%1：%2").arg(field.name(), importplan::valueText(value, 60));
    } else if (entry.target < 0) {
        return QStringLiteral("同名的已有人员有%1位").arg(entry.candidates.size() + size_t(entry.moreCandidates));
    } else {
        const std::vector<FieldChange> changes = m_plan.differencesOf(entryIndex);
        if (changes.empty())
            return QStringLiteral("与已有人员相同");
        for (const FieldChange &change : changes)
            items << QStringLiteral("%1：%2 → %3")
                         .arg(change.field.name(), importplan::valueText(change.stored, 60),
                              importplan::valueText(change.incoming, 60));
    }
    if (items.size() > CellItems)
        items = items.mid(0, CellItems) << QStringLiteral("……");
    return items.join(QStringLiteral("；"));
}

QVariant ImportPlanModel::data(const QModelIndex &index, int role) const
{
    const int entryIndex = entryAt(index.row());
    if (!index.isValid() || entryIndex < 0)
        return {};
    const importplan::Entry &entry = m_plan.entry(entryIndex);
    const bool update = entry.action == Action::Update;
    const int column = index.column();

    if (role == ChoicesRole) {
        QStringList texts;
        if (column == ActionColumn) {
            for (Action action : actions())
                texts << actionText(action);
        } else if (column == ModeColumn) {
            texts = modeTexts();
        } else if (column == TargetColumn) {
            for (const importplan::Candidate &candidate : entry.candidates)
                texts << candidate.description;
        }
        return texts;
    }
    if (role == Qt::EditRole) {
        if (column == ActionColumn) {
            const std::vector<Action> offered = actions();
            return int(std::find(offered.begin(), offered.end(), entry.action) - offered.begin());
        }
        if (column == ModeColumn)
            return entry.mode == UpdateMode::FillEmpty ? 0 : 1;
        if (column == TargetColumn)
            return entry.target;
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};

    switch (column) {
    case NumberColumn:
        return entry.row + 1;
    case NameColumn:
        return m_plan.rows()[size_t(entry.row)].name;
    case ActionColumn:
        return actionText(entry.action);
    case ModeColumn:
        return update ? modeText(entry.mode) : Nothing;
    case TargetColumn:
        if (entry.candidates.empty())
            return Nothing;
        if (entry.target < 0)
            return update ? QStringLiteral("（请选择要更新的人员）")
                          : QStringLiteral("（同名%1位）").arg(entry.candidates.size() + size_t(entry.moreCandidates));
        return entry.candidates[size_t(entry.target)].description;
    case WritesColumn: {
        if (!update || entry.target < 0)
            return Nothing;
        QStringList fields;
        for (const FieldChange &change : m_plan.writesOf(entryIndex))
            fields << change.field.name();
        return fields.isEmpty() ? QStringLiteral("无") : fields.join(QStringLiteral("、"));
    }
    case ContentColumn:
        return contentText(entryIndex);
    default:
        return {};
    }
}

QVariant ImportPlanModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NumberColumn:
        return QStringLiteral("序号");
    case NameColumn:
        return F::姓名.name();
    case ActionColumn:
        return QStringLiteral("处理");
    case ModeColumn:
        return QStringLiteral("更新方式");
    case TargetColumn:
        return QStringLiteral("已有人员");
    case WritesColumn:
        return QStringLiteral("将更改");
    case ContentColumn:
        return m_kind == MatchKind::New ? QStringLiteral("导入的内容") : QStringLiteral("不同之处（原值 → 导入值）");
    default:
        return {};
    }
}

Qt::ItemFlags ImportPlanModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    const int entryIndex = entryAt(index.row());
    if (!index.isValid() || entryIndex < 0)
        return flags;
    const importplan::Entry &entry = m_plan.entry(entryIndex);
    const bool update = entry.action == Action::Update;
    if (index.column() == ActionColumn || (index.column() == ModeColumn && update) ||
        (index.column() == TargetColumn && update && entry.candidates.size() > 1))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool ImportPlanModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int entryIndex = entryAt(index.row());
    if (!index.isValid() || entryIndex < 0 || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    bool ok = false;
    const int choice = value.toInt(&ok);
    if (!ok)
        return false;
    bool changed = false;
    switch (index.column()) {
    case ActionColumn: {
        const std::vector<Action> offered = actions();
        changed = choice >= 0 && choice < int(offered.size()) && m_plan.setAction(entryIndex, offered[size_t(choice)]);
        break;
    }
    case ModeColumn:
        if (choice == 0 || choice == 1) {
            m_plan.setMode(entryIndex, choice == 0 ? UpdateMode::FillEmpty : UpdateMode::IncomingWins);
            changed = true;
        }
        break;
    case TargetColumn:
        changed = m_plan.setTarget(entryIndex, choice);
        break;
    default:
        break;
    }
    if (!changed)
        return false;
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    Q_EMIT choicesChanged();
    return true;
}

void ImportPlanModel::setGroupAction(Action action)
{
    m_plan.setGroupAction(m_kind, action);
    refresh();
    Q_EMIT choicesChanged();
}

void ImportPlanModel::setGroupMode(UpdateMode mode)
{
    m_plan.setGroupMode(m_kind, mode);
    refresh();
    Q_EMIT choicesChanged();
}

void ImportPlanModel::refresh()
{
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

QString ImportPlanModel::details(int row) const
{
    const int entryIndex = entryAt(row);
    if (entryIndex < 0)
        return {};
    const importplan::Entry &entry = m_plan.entry(entryIndex);
    const excelimport::ImportRow &incoming = m_plan.rows()[size_t(entry.row)];
    QStringList lines;
    lines << QStringLiteral("第%1人：%2，%3").arg(entry.row + 1).arg(incoming.name, actionText(entry.action));
    if (entry.kind == MatchKind::New) {
        lines << QStringLiteral("数据库中没有同名的人员。导入的内容：");
        for (const auto &[field, value] : importplan::suppliedValues(incoming))
            lines << QStringLiteral("  %1：%2").arg(field.name(), importplan::valueText(value, 2000));
        return lines.join(u'\n');
    }
    lines << (entry.kind == MatchKind::Match
                  ? QStringLiteral("姓名相同，并且有相同的电话或电子邮箱：")
                  : QStringLiteral("只有姓名相同（电话和电子邮箱都不同），也可能是另一个人："));
    for (size_t c = 0; c < entry.candidates.size(); ++c)
        lines << QStringLiteral("  %1%2").arg(entry.candidates[c].description,
                                              int(c) == entry.target ? QStringLiteral("（将更新此人）") : QString());
    if (entry.moreCandidates > 0)
        lines << QStringLiteral("  另有%1位同名人员未列出。").arg(entry.moreCandidates);
    if (entry.target < 0) {
        if (entry.action == Action::Update)
            lines << QStringLiteral("请在“已有人员”一栏中选择要更新哪一位。");
        return lines.join(u'\n');
    }
    const std::vector<FieldChange> changes = m_plan.differencesOf(entryIndex);
    if (changes.empty()) {
        lines << QStringLiteral("导入的内容与此人已有的相同，不需要更改。");
        return lines.join(u'\n');
    }
    lines << QStringLiteral("不同之处（原值 → 导入值）：");
    const std::vector<FieldChange> writes = importplan::writesOf(changes, entry.mode);
    for (const FieldChange &change : changes) {
        QString line = QStringLiteral("  ") + changeText(change);
        if (entry.action == Action::Update) {
            if (!written(writes, change.field))
                line += QStringLiteral("（保留原值）");
            else if (change.field.spec().type == FieldType::Memo && !importplan::isBlank(change.field, change.stored))
                line += QStringLiteral("（导入的文字接在原有内容之后）");
        }
        lines << line;
    }
    return lines.join(u'\n');
}

} // namespace yw
