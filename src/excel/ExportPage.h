#pragma once

#include "excel/ExcelExport.h"
#include "workspace/MainPage.h"

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace yw
{

class ExcelImportFlow;
class TreeEditor;
class TreeModel;
class Workspace;

// Page 11 of the main tab, "导出", hidden until the tree menu "导出Excel名单" chooses whom to export. The check list
// "导出选择列表框" offers the fields under the captions of the people's career category; "导出EXCEL" writes one
// row per person with the ticked columns. The page also joins the tree menu's "从Excel导入" to the import.
class ExportPage : public MainPage
{
    Q_OBJECT
public:
    explicit ExportPage(QWidget *parent = nullptr);
    ~ExportPage() override;

    // Joins the workspace: the tree menu's export and import entries act through this page.
    void attach(Workspace &window, TreeModel &treeModel, TreeEditor &editor);

    // "导出Excel名单": the people of a menu choice on an item, then the page with their columns; for the children
    // of an item without person children only the message "此项没有子项人员。".
    void chooseFor(int number, excelexport::Choice choice);
    // Takes the export list, shows and selects the page and offers the columns of its career category.
    void prepare(std::vector<excelexport::Entry> entries);
    // "导出EXCEL": asks for the file and writes the ticked columns.
    void exportTicked();

    const std::vector<excelexport::Entry> &entries() const { return m_entries; }
    QListWidget *list() const { return m_list; }
    QCheckBox *allBox() const { return m_all; }
    QCheckBox *noneBox() const { return m_none; }
    QPushButton *exportButton() const { return m_button; }
    ExcelImportFlow *importFlow() const { return m_import; }

    // The save dialog's filter (Qt form): .xls first, the default, then the added table formats.
    QString saveFilter() const;

    // Another format for the table, offered after the workbook formats and chosen by the file name's extension.
    struct TableFormat {
        QString filter;    // "CSV(*.csv)"
        QString extension; // "csv", compared without case
        std::function<excelexport::Outcome(const excelexport::Table &, const QString &path)> write;
    };
    void addTableFormat(TableFormat format);

private:
    void onItemChanged(QListWidgetItem *item);
    void onAllClicked(bool ticked);
    void onNoneClicked(bool ticked);
    void setAllEntries(Qt::CheckState state);

    Workspace *m_window = nullptr;
    ExcelImportFlow *m_import = nullptr;
    std::vector<excelexport::Entry> m_entries;
    QString m_groupName; // of the item whose people are exported: the proposed file name
    std::vector<TableFormat> m_formats;
    QLabel *m_label = nullptr;
    QListWidget *m_list = nullptr;
    QCheckBox *m_all = nullptr;
    QCheckBox *m_none = nullptr;
    QPushButton *m_button = nullptr;
    bool m_syncing = false; // a change made by the tick rules does not start them again
};

} // namespace yw
