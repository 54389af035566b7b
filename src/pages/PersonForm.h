#pragma once

#include "pages/ContactSelectors.h"
#include "store/PersonRecord.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

class QGridLayout;
class QLabel;
class QLayout;
class QWidget;

namespace yw
{

class EditSession;
class PersonValues;

// A cell of an information page's grid.
struct FormCell {
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    Qt::Alignment alignment = {};
};

// One control of an information page as the page's table describes it. The caption stands in the cell left of
// the control, a note's caption on the row above it across two columns.
struct FormControl {
    enum Kind {
        Line,    // a one-line box of a text field, refusing more than the field's bytes; trimmed at both ends
        Note,    // a multi-line box of a memo field; trimmed at the end only
        List,    // a combo box of fixed items; the field holds the chosen item's text
        Contact, // a one-line box of the contact selectors; its selector stands where a caption would
        Shown,   // a read-only one-line box the page fills, of no field of its own
        Own,     // a control the page builds itself (PersonForm::provide) and the table places
    };
    // Who moves the field between the control and the page's values.
    enum Binding {
        Form,   // the form: a counted change is recorded, fill shows the stored value
        Shared, // the form records; the control has a partner on another page, into which a counted change is
                // echoed, and PersonPages fills both
        Page,   // the page itself (a list whose items stand for other values, for example)
    };

    Kind kind;
    std::optional<FieldId> field; // Contact: the field its selector names at first
    QStringView name;             // the control's objectName
    FormCell cell;
    QStringView caption = {};     // the caption's text, none when empty; Contact: the name of the selector's menu
    QStringView captionName = {}; // the caption's objectName, its text when empty; Contact: the selector's objectName
    Binding binding = Form;
    // List: the items; Contact: the fields of the menu this box offers (all of them when empty).
    QStringList items = {};
    // List: the item an empty value shows; none (no selection) when empty.
    QStringView whenEmpty = {};
};

// The controls of one information page made from its table: built and placed in the page's grid, bound to the
// page's edit session and filled from the person's stored values. The table's order is the order of the Tab key.
class PersonForm : public QObject
{
    Q_OBJECT
public:
    using Table = std::vector<FormControl>;

    // The table outlives the form (a page's tables are static).
    PersonForm(const Table &table, QObject *parent);

    // A control the page builds itself, for the table's Own row of that name; given before build.
    void provide(QStringView name, QWidget *control);
    void provide(QStringView name, QLayout *control);
    // Lays the area out as a grid of the table's controls and captions, placed row after row of the table. A note
    // takes the spare height, the two columns of controls share the spare width.
    void build(QWidget *area);

    // A control by its objectName; null when the table has none of that name.
    QWidget *control(QStringView name) const;
    template <typename T> T *control(QStringView name) const { return qobject_cast<T *>(control(name)); }
    // The control of a field, null when there is none; a contact box belongs to no one field.
    QWidget *control(FieldId field) const;
    // The caption of a control, by the control's objectName or its field.
    QLabel *caption(QStringView name) const;
    QLabel *caption(FieldId field) const;
    // The contact boxes in table order, as the contact selectors take them.
    const QList<ContactBoxSpec> &contactBoxes() const { return m_contacts; }
    QList<QWidget *> selectors() const;

    // Every Form and Shared control of a field records its changes into the session (counted only while editing);
    // a counted change of a Shared one also shows in the partner form's control of the same field. The contact
    // boxes are bound by the contact selectors, the Page rows by the page.
    void bind(EditSession &session, const PersonForm *partner);
    // The Form controls show their fields' stored values.
    void fill(const PersonValues &values) const;
    // The Form controls empty: boxes cleared, lists without a selection.
    void clear() const;

private:
    struct Made {
        const FormControl *row = nullptr;
        QWidget *control = nullptr;
        QLabel *caption = nullptr;
    };
    const Made *made(FieldId field) const;
    void bindRow(const Made &made, EditSession &session, const PersonForm *partner);

    const Table &m_table;
    QHash<QString, QWidget *> m_ownWidgets;
    QHash<QString, QLayout *> m_ownLayouts;
    std::vector<Made> m_made;
    QList<ContactBoxSpec> m_contacts;
};

} // namespace yw
