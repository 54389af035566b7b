#include "pages/SeparatorGuard.h"

#include "common/ListSeparators.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace yw
{

namespace
{

const char *const GuardedProperty = "ywSeparatorGuard";

// Removes the separators among the characters just added to a document. Runs again for its own removals, which
// add nothing.
void dropSeparators(QTextDocument *document, int position, int added)
{
    if (added <= 0)
        return;
    const int end = std::min(position + added, document->characterCount() - 1);
    QTextCursor cursor(document);
    cursor.setPosition(position);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    const QString text = cursor.selectedText();
    if (!listsep::containsSeparator(text))
        return;
    // Last to first, so that the earlier positions stay valid; joined to the edit that brought them in.
    cursor.joinPreviousEditBlock();
    for (int i = int(text.size()) - 1; i >= 0; --i) {
        if (!listsep::isSeparator(text.at(i)))
            continue;
        cursor.setPosition(position + i);
        cursor.setPosition(position + i + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.endEditBlock();
}

void guardDocument(QWidget *box, QTextDocument *document)
{
    if (SeparatorGuard::isGuarded(box))
        return;
    box->setProperty(GuardedProperty, true);
    QObject::connect(document, &QTextDocument::contentsChange, box,
                     [document](int position, int, int added) { dropSeparators(document, position, added); });
}

} // namespace

SeparatorValidator::SeparatorValidator(const QValidator *inner, QObject *parent) : QValidator(parent), m_inner(inner) {}

QValidator::State SeparatorValidator::validate(QString &input, int &pos) const
{
    if (listsep::containsSeparator(input))
        return Invalid;
    return m_inner ? m_inner->validate(input, pos) : Acceptable;
}

void SeparatorValidator::fixup(QString &input) const
{
    input = listsep::removeSeparators(input);
    if (m_inner)
        m_inner->fixup(input);
}

void SeparatorGuard::guard(QLineEdit *box)
{
    if (!box || isGuarded(box))
        return;
    box->setProperty(GuardedProperty, true);
    box->setValidator(new SeparatorValidator(box->validator(), box));
}

void SeparatorGuard::guard(QPlainTextEdit *box)
{
    if (box)
        guardDocument(box, box->document());
}

void SeparatorGuard::guard(QTextEdit *box)
{
    if (box)
        guardDocument(box, box->document());
}

void SeparatorGuard::guardAll(QWidget *editor)
{
    if (!editor)
        return;
    for (QLineEdit *box : editor->findChildren<QLineEdit *>()) {
        // The box inside a spin or date box belongs to it, validator and all.
        if (!qobject_cast<QAbstractSpinBox *>(box->parentWidget()))
            guard(box);
    }
    for (QPlainTextEdit *box : editor->findChildren<QPlainTextEdit *>())
        guard(box);
    for (QTextEdit *box : editor->findChildren<QTextEdit *>())
        guard(box);
}

bool SeparatorGuard::isGuarded(const QWidget *box)
{
    return box && box->property(GuardedProperty).toBool();
}

} // namespace yw
