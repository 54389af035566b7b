#pragma once

#include <QObject>

namespace yw
{

class TreeModel;
class Workspace;

// "从Excel导入" of the tree menu: asks for a workbook, reads its people, adds them in one transaction as children
// of the current item, as its siblings, or as top-level items when it is top-level, and shows them in the tree
// with the current item kept.
class ExcelImportFlow : public QObject
{
    Q_OBJECT
public:
    ExcelImportFlow(Workspace &window, TreeModel &treeModel, QObject *parent = nullptr);

    void run(bool asChildren);

    static QString openFilter();

private:
    Workspace &m_window;
    TreeModel &m_model;
};

} // namespace yw
