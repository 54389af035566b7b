#pragma once

#include "excel/ImportPlan.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace yw
{

class Dialogs;
class ImportPlanModel;

// The window "导入预览", shown by every import after the file was read and before anything is written: the incoming
// persons in three groups (新增, 匹配, 可能匹配), each a table of its own, with the choice for the whole group above
// it and the choice for one person in its row (添加为新人员 / 更新已有人员 / 跳过; for an update 只填空白字段 or
// 以导入值为准, and which existing person when there are several). The details of the chosen row are shown under the
// tables. "导入" accepts the choices (refused while an update has no person chosen); "取消" or Esc writes nothing.
// The window only changes the plan; the import writes it.
class ImportPreviewWindow : public QDialog
{
    Q_OBJECT
public:
    // placeText: where new persons go, in the user's words.
    ImportPreviewWindow(std::shared_ptr<importplan::Plan> plan, const QString &placeText, Dialogs &dialogs,
                        QWidget *parent = nullptr);
    ~ImportPreviewWindow() override;

    const importplan::Plan &plan() const { return *m_plan; }
    QTabWidget *tabs() const { return m_tabs; }
    QTableView *table(matching::MatchKind kind) const { return m_groups[int(kind)].table; }
    ImportPlanModel *model(matching::MatchKind kind) const { return m_groups[int(kind)].model; }
    QComboBox *groupAction(matching::MatchKind kind) const { return m_groups[int(kind)].action; }
    QComboBox *groupMode(matching::MatchKind kind) const { return m_groups[int(kind)].mode; }
    QPlainTextEdit *detailsBox() const { return m_details; }
    QLabel *countsLabel() const { return m_counts; }
    QPushButton *importButton() const { return m_import; }
    QPushButton *cancelButton() const { return m_cancel; }

    // "导入": accepted only when every update knows whom it updates; otherwise the user is told and shown the row.
    void accept() override;

private:
    struct Group {
        QTableView *table = nullptr;
        ImportPlanModel *model = nullptr;
        QComboBox *action = nullptr;
        QComboBox *mode = nullptr;
    };

    QWidget *makeGroupPage(matching::MatchKind kind);
    void updateCounts();
    void showDetails();
    // Every table shows the plan again after a change made through one of them.
    void choicesChanged(ImportPlanModel *source);

    std::shared_ptr<importplan::Plan> m_plan;
    Dialogs &m_dialogs;
    Group m_groups[3];
    QTabWidget *m_tabs = nullptr;
    QPlainTextEdit *m_details = nullptr;
    QLabel *m_counts = nullptr;
    QPushButton *m_import = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace yw
