#pragma once

#include <QPointer>
#include <QValidator>

class QLineEdit;

namespace yw
{

// Keeps a one-line box within its field's length in GB18030 bytes, so that what the user sees is what the
// record can hold: input that would make the text longer than the field is refused as it is typed or pasted.
// A longer text the program put into the box (an older record) can still be shortened.
class ByteLengthValidator : public QValidator
{
    Q_OBJECT
public:
    ByteLengthValidator(QLineEdit *box, int maxBytes);

    int maxBytes() const { return m_maxBytes; }
    State validate(QString &input, int &pos) const override;

    // Gives the box a validator for the byte length of the record field.
    static void limitToField(QLineEdit *box, const QString &field);

private:
    QPointer<QLineEdit> m_box;
    int m_maxBytes;
};

} // namespace yw
