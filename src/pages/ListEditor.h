#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace yw
{

// A list of entries above an editor for one entry, with a row of buttons: the common shape of the list pages
// (events, products, orders). The component keeps the list's current entry (1-based, 0 for none) with its mark
// "√" in the first column, tells when the user selects a row, and guards the editor's text boxes against the
// list separators. What adding, saving, deleting and clearing mean is the page's business: it connects the
// buttons it adds and redraws the list with setRows().
class ListEditor : public QWidget
{
    Q_OBJECT
public:
    struct Column {
        QString title;
        int width;
    };

    // `listName` names the list control; `columns` are the data columns, after the untitled mark column.
    ListEditor(const QString &listName, int markWidth, const QList<Column> &columns, QWidget *parent = nullptr);

    QTreeWidget *list() const { return m_list; }
    // The page builds its editor controls inside this widget and then calls guardEditor().
    QWidget *editorArea() const { return m_editor; }
    // Puts the separator guard on every text box of the editor area.
    void guardEditor();

    // A button at the end of the button row.
    QPushButton *addButton(const QString &name, const QString &caption);
    // A note at the start of the button row.
    QLabel *addNote(const QString &name, const QString &text);
    QHBoxLayout *buttonRow() const { return m_buttons; }

    // Redraws the list: one row of texts per entry (the data columns in order), the mark on the current entry and
    // that row selected, or no selection for 0. Tells nothing: the editor keeps what it shows.
    void setRows(const QList<QStringList> &rows, int current);
    int rowCount() const;
    int current() const { return m_current; }
    // The selected row, 0-based; -1 when none is selected.
    int selectedRow() const;
    // Deselects the list, clears every mark and makes the current entry 0. Tells nothing.
    void clearSelection();
    // Selects a row as a click would, telling entrySelected.
    void selectRow(int row);

    // Column widths, the mark column first.
    void setColumnWidths(const QList<int> &widths);
    QList<int> columnWidths() const;
    // The common widening rule: up to `threshold` pixels of page width the base widths; beyond, every column
    // m = floor((width - 708) / 8) pixels wider, the mark column at most 46.
    static QList<int> widenedWidths(const QList<int> &base, int pageWidth, int threshold);

Q_SIGNALS:
    // The user made another row current (current is row + 1), or none (0): the page shows it in the editor.
    void entrySelected(int current);

private:
    void onCurrentItemChanged(QTreeWidgetItem *item);
    void mark(int current);

    QTreeWidget *m_list = nullptr;
    QWidget *m_editor = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    int m_current = 0;
};

} // namespace yw
