#pragma once

#include <QObject>

namespace yw
{

class ExportPage;
class TreeEditor;
class TreeModel;
class Workspace;

// The tree menu's contact-file entries and the export page's CSV format. "从vCard/CSV导入" reads a .vcf or .csv
// file and imports its people through the Excel import's flow (the same preview of new, matching and possibly
// matching persons, the same places, the same tree update, one transaction), then tells how many were added,
// updated and skipped. "导出vCard名单" writes the people of the menu's choice
// as vCard 3.0 cards.
class ContactsExchange : public QObject
{
    Q_OBJECT
public:
    ContactsExchange(Workspace &window, TreeModel &treeModel, TreeEditor &editor, ExportPage &exportPage,
                     QObject *parent = nullptr);

    void importFile(bool asChildren);
    void exportCards(int choice);

    static QString openFilter();
    static QString saveFilter();

private:
    Workspace &m_window;
    TreeModel &m_model;
    ExportPage &m_exportPage;
};

} // namespace yw
