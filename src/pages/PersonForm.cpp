#include "pages/PersonForm.h"

#include "common/TextRules.h"
#include "pages/EditSession.h"
#include "pages/PageWidgets.h"
#include "workspace/PersonValues.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace yw
{

PersonForm::PersonForm(const Table &table, QObject *parent) : QObject(parent), m_table(table) {}

void PersonForm::provide(QStringView name, QWidget *control)
{
    m_ownWidgets.insert(name.toString(), control);
}

void PersonForm::provide(QStringView name, QLayout *control)
{
    m_ownLayouts.insert(name.toString(), control);
}

void PersonForm::build(QWidget *area)
{
    auto *grid = new QGridLayout(area);
    grid->setHorizontalSpacing(8);
    m_made.reserve(m_table.size());
    for (const FormControl &row : m_table) {
        const QString name = row.name.toString();
        const FormCell &cell = row.cell;
        Made made{&row};
        QLayout *ownLayout = nullptr;
        switch (row.kind) {
        case FormControl::Line:
            made.control = PageWidgets::lineBox(name, row.field ? QString(*row.field) : QString());
            break;
        case FormControl::Note:
            made.control = PageWidgets::noteBox(name);
            break;
        case FormControl::List:
            made.control = PageWidgets::list(name, row.items);
            break;
        case FormControl::Contact: {
            ContactBoxSpec spec;
            spec.box = PageWidgets::lineBox(name, {});
            spec.selector = PageWidgets::selector(row.captionName.toString());
            spec.defaultCaption = *row.field;
            spec.menu = row.caption.toString();
            spec.offered = row.items;
            spec.selector->setText(spec.defaultCaption);
            grid->addWidget(spec.selector, cell.row, cell.column - 1);
            m_contacts.append(spec);
            made.control = spec.box;
            break;
        }
        case FormControl::Shown: {
            QLineEdit *box = PageWidgets::lineBox(name, {});
            box->setReadOnly(true);
            made.control = box;
            break;
        }
        case FormControl::Own:
            made.control = m_ownWidgets.value(name);
            ownLayout = m_ownLayouts.value(name);
            Q_ASSERT(made.control || ownLayout);
            break;
        }

        if (row.kind != FormControl::Contact && !row.caption.isEmpty()) {
            const QString caption = row.caption.toString();
            made.caption =
                PageWidgets::label(caption, row.captionName.isEmpty() ? caption : row.captionName.toString());
            if (row.kind == FormControl::Note)
                grid->addWidget(made.caption, cell.row - 1, cell.column, 1, 2);
            else
                grid->addWidget(made.caption, cell.row, cell.column - 1);
        }
        if (ownLayout)
            grid->addLayout(ownLayout, cell.row, cell.column, cell.rowSpan, cell.columnSpan, cell.alignment);
        else
            grid->addWidget(made.control, cell.row, cell.column, cell.rowSpan, cell.columnSpan, cell.alignment);
        if (row.kind == FormControl::Note)
            grid->setRowStretch(cell.row, 1);
        m_made.push_back(made);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

QWidget *PersonForm::control(QStringView name) const
{
    for (const Made &made : m_made) {
        if (made.row->name == name)
            return made.control;
    }
    return nullptr;
}

const PersonForm::Made *PersonForm::made(FieldId field) const
{
    for (const Made &made : m_made) {
        if (made.row->field == field && made.row->kind != FormControl::Contact)
            return &made;
    }
    return nullptr;
}

QWidget *PersonForm::control(FieldId field) const
{
    const Made *found = made(field);
    return found ? found->control : nullptr;
}

QLabel *PersonForm::caption(QStringView name) const
{
    for (const Made &made : m_made) {
        if (made.row->name == name)
            return made.caption;
    }
    return nullptr;
}

QLabel *PersonForm::caption(FieldId field) const
{
    const Made *found = made(field);
    return found ? found->caption : nullptr;
}

QList<QWidget *> PersonForm::selectors() const
{
    QList<QWidget *> buttons;
    for (const ContactBoxSpec &spec : m_contacts)
        buttons.append(spec.selector);
    return buttons;
}

void PersonForm::bind(EditSession &session, const PersonForm *partner)
{
    for (const Made &made : m_made) {
        if (made.row->field && made.row->binding != FormControl::Page)
            bindRow(made, session, partner);
    }
}

void PersonForm::bindRow(const Made &made, EditSession &session, const PersonForm *partner)
{
    const FieldId field = *made.row->field;
    // The partner's control of the same field, which shows what this one records.
    QWidget *echo = made.row->binding == FormControl::Shared && partner ? partner->control(field) : nullptr;
    switch (made.row->kind) {
    case FormControl::Line: {
        auto *box = static_cast<QLineEdit *>(made.control);
        auto *partnerBox = qobject_cast<QLineEdit *>(echo);
        connect(box, &QLineEdit::textChanged, this, [&session, field, partnerBox](const QString &text) {
            if (session.recordLine(field, text) && partnerBox)
                partnerBox->setText(text::trimLine(text));
        });
        break;
    }
    case FormControl::Note: {
        auto *box = static_cast<QPlainTextEdit *>(made.control);
        connect(box, &QPlainTextEdit::textChanged, this,
                [&session, field, box] { session.recordNote(field, box->toPlainText()); });
        break;
    }
    case FormControl::List: {
        auto *list = static_cast<QComboBox *>(made.control);
        auto *partnerList = qobject_cast<QComboBox *>(echo);
        connect(list, &QComboBox::currentIndexChanged, this, [&session, field, list, partnerList](int item) {
            if (item >= 0 && session.recordChange(field, list->itemText(item)) && partnerList)
                partnerList->setCurrentIndex(item);
        });
        break;
    }
    case FormControl::Contact:
    case FormControl::Shown:
    case FormControl::Own:
        break;
    }
}

void PersonForm::fill(const PersonValues &values) const
{
    for (const Made &made : m_made) {
        const FormControl &row = *made.row;
        if (!row.field || row.binding != FormControl::Form)
            continue;
        const QString text = values.storedText(*row.field);
        switch (row.kind) {
        case FormControl::Line:
            static_cast<QLineEdit *>(made.control)->setText(text);
            break;
        case FormControl::Note:
            static_cast<QPlainTextEdit *>(made.control)->setPlainText(text);
            break;
        case FormControl::List:
            // A value outside the list shows no selection rather than another person's.
            static_cast<QComboBox *>(made.control)
                ->setCurrentIndex(int(row.items.indexOf(text.isEmpty() ? row.whenEmpty.toString() : text)));
            break;
        case FormControl::Contact:
        case FormControl::Shown:
        case FormControl::Own:
            break;
        }
    }
}

void PersonForm::clear() const
{
    for (const Made &made : m_made) {
        const FormControl &row = *made.row;
        if (!row.field || row.binding != FormControl::Form)
            continue;
        switch (row.kind) {
        case FormControl::Line:
            static_cast<QLineEdit *>(made.control)->clear();
            break;
        case FormControl::Note:
            static_cast<QPlainTextEdit *>(made.control)->clear();
            break;
        case FormControl::List:
            static_cast<QComboBox *>(made.control)->setCurrentIndex(-1);
            break;
        case FormControl::Contact:
        case FormControl::Shown:
        case FormControl::Own:
            break;
        }
    }
}

} // namespace yw
