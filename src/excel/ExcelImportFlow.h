#pragma once

#include "excel/ExcelImport.h"
#include "excel/ImportPlan.h"
#include "workspace/DialogFolders.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace yw
{

class Dialogs;
class TreeModel;
class Workspace;

// What an import reads and what it tells the user; the tree update and the one-transaction write are the flow's.
struct ImportSource {
    QString dialogTitle;   // of the open dialog
    QString filter;        // the open dialog's filter
    QString progressLabel; // "正在导入……"
    // The kind of file whose remembered folder the open dialog starts in.
    FileKind kind = FileKind::Table;
    // Reads the chosen file into rows, in a worker thread: no store, no widgets. Once cancel is set, the reading
    // should end soon; whatever it returns then is not imported.
    std::function<excelimport::ImportSheet(const QString &path, const QDate &today, const std::atomic<bool> &cancel)>
        read;
    // Tells why a sheet that is not Ready is not imported.
    std::function<void(Dialogs &, const excelimport::ImportSheet &)> refuse;
    // After the persons are written, with what was done with them; may be empty.
    std::function<void(Dialogs &, const excelimport::ImportSheet &, const excelimport::ImportCounts &)> done;
};

// "从Excel导入" of the tree menu: asks for a workbook, reads its people, compares each with the persons already in
// the database, and lets the user choose in the window "导入预览" whom to add, whom to update and whom to skip.
// The choices are written in one transaction: new people as children of the current item, as its siblings, or as
// top-level items when it is top-level; updated persons keep their places. The tree shows the new people with the
// current item kept. The progress dialog's cancel button stops the import at any moment before the commit, and
// "取消" in the preview before anything is written, with the database as it was.
class ExcelImportFlow : public QObject
{
    Q_OBJECT
public:
    ExcelImportFlow(Workspace &window, TreeModel &treeModel, QObject *parent = nullptr);

    void run(bool asChildren);
    // The same flow for another kind of file.
    void runWith(bool asChildren, const ImportSource &source);

    static QString openFilter();
    // The message after a cancelled import.
    static QString cancelledText();

private:
    // What the import needs once the preview is accepted.
    struct PendingImport {
        ImportSource source;
        excelimport::ImportSheet sheet; // as read, its rows handed to the plan
        std::shared_ptr<importplan::Plan> plan;
        bool asChildren = false;
        int current = 0; // the item the import was started on
        std::optional<int> parent;
        QString databasePath;
    };
    void write(const PendingImport &pending);

    Workspace &m_window;
    TreeModel &m_model;
};

} // namespace yw
