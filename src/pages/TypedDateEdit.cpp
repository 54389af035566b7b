#include "pages/TypedDateEdit.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace yw
{

TypedDateEdit::TypedDateEdit(QWidget *parent) : QDateEdit(parent) {}

void TypedDateEdit::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    const bool digit = text.size() == 1 && text.at(0).isDigit() && !(event->modifiers() & Qt::ControlModifier);
    if (!digit) {
        m_typing = NoSection;
        QDateEdit::keyPressEvent(event);
        return;
    }
    // The first digit into a section starts it over; the following ones extend what was typed.
    const Section section = currentSection();
    if (section != m_typing && !lineEdit()->hasSelectedText())
        setSelectedSection(section);
    QDateEdit::keyPressEvent(event);
    // A section that is complete hands the next digit to the section the box moved on to, started over.
    m_typing = currentSection() == section ? section : NoSection;
}

void TypedDateEdit::focusInEvent(QFocusEvent *event)
{
    m_typing = NoSection;
    QDateEdit::focusInEvent(event);
}

void TypedDateEdit::mousePressEvent(QMouseEvent *event)
{
    m_typing = NoSection;
    QDateEdit::mousePressEvent(event);
}

} // namespace yw
