#pragma once

#include "excel/ImportPlan.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace yw
{

// One group of an import plan (new, matching or possibly matching persons) as a table, for the preview: a view
// draws only the rows it shows, so a file of ten thousand persons stays quick. The choice columns are edited through
// their EditRole (the index of the choice in ChoicesRole); every change goes to the plan.
class ImportPlanModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        NumberColumn, // the person's place in the file's list, from 1
        NameColumn,
        ActionColumn,
        ModeColumn,
        TargetColumn,  // the existing person to update
        WritesColumn,  // the fields the update writes
        ContentColumn, // the differences old → new; for a new person the values it brings
        ColumnCount
    };
    // The texts a choice column offers (QStringList), in the order of its EditRole values.
    static constexpr int ChoicesRole = Qt::UserRole + 1;

    ImportPlanModel(importplan::Plan &plan, matching::MatchKind kind, QObject *parent = nullptr);

    matching::MatchKind kind() const { return m_kind; }
    // The plan entry of a row, and the row of an entry (-1 when it is in another group).
    int entryAt(int row) const;
    int rowOf(int entry) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The actions this group offers (a new person cannot update anyone), in the order of the action column's
    // choices.
    std::vector<importplan::Action> actions() const;
    static QString actionText(importplan::Action action);
    static QString modeText(importplan::UpdateMode mode);
    static QStringList modeTexts();

    // Every row of the group at once.
    void setGroupAction(importplan::Action action);
    void setGroupMode(importplan::UpdateMode mode);
    // Everything shown may have changed (another model of the same plan changed it).
    void refresh();

    // Everything about one row, one fact a line, for the details under the table.
    QString details(int row) const;

Q_SIGNALS:
    // A choice changed through this model.
    void choicesChanged();

private:
    QString contentText(int entry) const;

    importplan::Plan &m_plan;
    matching::MatchKind m_kind;
};

} // namespace yw
