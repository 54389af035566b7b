#include "pages/ByteLengthValidator.h"

#include "common/TextRules.h"
#include "store/PersonRecord.h"

#include <QLineEdit>

namespace yw
{

ByteLengthValidator::ByteLengthValidator(QLineEdit *box, int maxBytes)
    : QValidator(box), m_box(box), m_maxBytes(maxBytes)
{
}

QValidator::State ByteLengthValidator::validate(QString &input, int &) const
{
    const int length = text::gbByteLength(input);
    if (length <= m_maxBytes)
        return Acceptable;
    // The box's text is still the one before the change: shortening an over-long text is allowed.
    if (m_box && length < text::gbByteLength(m_box->text()))
        return Intermediate;
    return Invalid;
}

void ByteLengthValidator::limitToField(QLineEdit *box, const QString &field)
{
    const int index = PersonRecord::indexOf(field);
    if (index < 0)
        return;
    const FieldSpec &spec = PersonRecord::schema()[index];
    if (spec.type == FieldType::Text && spec.length > 0)
        box->setValidator(new ByteLengthValidator(box, spec.length));
}

} // namespace yw
