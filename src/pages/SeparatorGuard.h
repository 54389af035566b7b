#pragma once

#include <QPointer>
#include <QValidator>

class QLineEdit;
class QPlainTextEdit;
class QTextEdit;
class QWidget;

namespace yw
{

// Keeps the separators of the memo lists ("■", "◎", "◇", "□", "⊙", see common/ListSeparators.h) out of the text
// boxes of a list editor. A one-line box refuses any input that would bring one in, typed or pasted; a multi-line
// box drops them as they arrive, so a pasted paragraph keeps the rest of its text.
class SeparatorGuard
{
public:
    static void guard(QLineEdit *box);
    static void guard(QPlainTextEdit *box);
    static void guard(QTextEdit *box);
    // Every text box inside the widget, the line edits of editable combo boxes included (not those of spin and
    // date boxes).
    static void guardAll(QWidget *editor);
    // Whether a box is guarded (for tests and for editors that add boxes later).
    static bool isGuarded(const QWidget *box);
};

// The validator a guarded one-line box carries. A validator the box had before still applies after the
// separator check.
class SeparatorValidator : public QValidator
{
    Q_OBJECT
public:
    SeparatorValidator(const QValidator *inner, QObject *parent);
    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

private:
    QPointer<const QValidator> m_inner;
};

} // namespace yw
