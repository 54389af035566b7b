#include "store/PersonRecord.h"

#include <QHash>

namespace yw
{

const QString PersonRecord::TableName = QStringLiteral("缘网簿");

std::span<const FieldSpec> PersonRecord::schema()
{
#define YW_FIELD_SPEC(name, type, length, owner) {QStringLiteral(#name), FieldType::type, length, FieldOwner::owner},
    static const std::array<FieldSpec, FieldCount> fields = {{YW_PERSON_FIELDS(YW_FIELD_SPEC)}};
#undef YW_FIELD_SPEC
    return fields;
}

const QString &FieldId::name() const
{
    return PersonRecord::schema()[index].name;
}

const FieldSpec &FieldId::spec() const
{
    return PersonRecord::schema()[index];
}

int PersonRecord::indexOf(const QString &fieldName)
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        const auto fields = schema();
        for (int i = 0; i < int(fields.size()); ++i)
            h.insert(fields[i].name, i);
        return h;
    }();
    return index.value(fieldName, -1);
}

QVariant PersonRecord::emptyValue(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
        return QVariant(0);
    case FieldType::Logical:
        return QVariant(false);
    case FieldType::Bytes:
        return QVariant(QByteArray(""));
    case FieldType::Text:
    case FieldType::Memo:
        break;
    }
    return QVariant(QString(""));
}

PersonRecord::PersonRecord()
{
    const auto fields = schema();
    for (int i = 0; i < FieldCount; ++i)
        m_values[i] = emptyValue(fields[i].type);
}

PersonRecord PersonRecord::rootRecord()
{
    PersonRecord r;
    r.setValue(F::项目编号, 1);
    r.setValue(F::顶层位置号, 1);
    r.setValue(F::项目名称, QStringLiteral("我"));
    r.setValue(F::性别, Gender::Male);
    return r;
}

bool PersonRecord::sameValue(FieldType type, const QVariant &a, const QVariant &b)
{
    switch (type) {
    case FieldType::Integer:
        return a.toLongLong() == b.toLongLong();
    case FieldType::Logical:
        return a.toBool() == b.toBool();
    case FieldType::Bytes:
        return a.toByteArray() == b.toByteArray();
    case FieldType::Text:
    case FieldType::Memo:
        break;
    }
    return a.toString() == b.toString();
}

QVariant PersonRecord::value(const QString &fieldName) const
{
    const int i = indexOf(fieldName);
    return i < 0 ? QVariant() : m_values[i];
}

// Values are kept in the field's own type, so that records compare equal whatever the caller passed in.
void PersonRecord::setValue(int index, const QVariant &value)
{
    if (index < 0 || index >= FieldCount)
        return;
    switch (schema()[index].type) {
    case FieldType::Integer:
        m_values[index] = QVariant(value.toInt());
        break;
    case FieldType::Logical:
        m_values[index] = QVariant(value.toBool());
        break;
    case FieldType::Bytes:
        m_values[index] = QVariant(value.isNull() ? QByteArray("") : value.toByteArray());
        break;
    case FieldType::Text:
    case FieldType::Memo:
        m_values[index] = QVariant(value.isNull() ? QString("") : value.toString());
        break;
    }
}

bool PersonRecord::setValue(const QString &fieldName, const QVariant &value)
{
    const int i = indexOf(fieldName);
    if (i < 0)
        return false;
    setValue(i, value);
    return true;
}

} // namespace yw
