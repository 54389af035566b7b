#pragma once

#include "store/FieldList.h"
#include <QByteArray>

#include <QString>
#include <QVariant>

#include <array>
#include <span>

namespace yw
{

// Type codes of the record store; they are also how a field's kind is written into a new table.
enum class FieldType : int { Integer = 3, Logical = 7, Text = 10, Bytes = 11, Memo = 12 };

// The subsystem that writes and reads a field's content.
enum class FieldOwner { None, Tree, Pages, Evaluation, Customer, Events, Files };

struct FieldSpec {
    QString name;
    FieldType type;
    int length; // bytes for Text (GB18030), 0 otherwise
    FieldOwner owner;
};

// Values of "性别"; a record whose gender is "分组" is a group, every other value a person.
namespace Gender
{
inline const QString Male = QStringLiteral("男");
inline const QString Female = QStringLiteral("女");
inline const QString Unknown = QStringLiteral("未知");
inline const QString Group = QStringLiteral("分组");
} // namespace Gender

namespace fieldindex
{
#define YW_FIELD_INDEX(name, type, length, owner) name,
enum : int { YW_PERSON_FIELDS(YW_FIELD_INDEX) Count };
#undef YW_FIELD_INDEX
} // namespace fieldindex

// One field of the person record, by its position in the stored order. It reads as the field's stored name where a
// name is wanted (SQL column lists, search rules, file headers).
struct FieldId {
    int index;

    const QString &name() const;
    const FieldSpec &spec() const;
    operator const QString &() const { return name(); }
    friend constexpr bool operator==(FieldId a, FieldId b) { return a.index == b.index; }
};

// Every field by its stored name: F::姓名, F::出生日, F::子项编号数据.
namespace F
{
#define YW_FIELD_CONSTANT(name, type, length, owner) inline constexpr FieldId name{fieldindex::name};
YW_PERSON_FIELDS(YW_FIELD_CONSTANT)
#undef YW_FIELD_CONSTANT
} // namespace F

// One record of the table "缘网簿": 90 fields in a fixed order. Positions are 0-based here; the
// store's field-name-by-position operation counts from 1.
class PersonRecord
{
public:
    static constexpr int FieldCount = 90;
    static const QString TableName; // "缘网簿"

    static std::span<const FieldSpec> schema();
    static int indexOf(const QString &fieldName); // -1 when there is no such field
    static QVariant emptyValue(FieldType type);   // "", 0, false or an empty byte block; never null
    // Whether two values of a field of this type are the same: texts exactly (case-sensitive), integers and logicals
    // by value, byte blocks by length and bytes.
    static bool sameValue(FieldType type, const QVariant &a, const QVariant &b);

    PersonRecord(); // every field empty
    // The record a new file starts with: "我", number 1, top-level position 1, gender "男".
    static PersonRecord rootRecord();

    const QVariant &value(int index) const { return m_values[index]; }
    const QVariant &value(FieldId field) const { return m_values[field.index]; }
    QVariant value(const QString &fieldName) const;
    void setValue(int index, const QVariant &value);
    void setValue(FieldId field, const QVariant &value) { setValue(field.index, value); }
    bool setValue(const QString &fieldName, const QVariant &value);

    QString text(const QString &fieldName) const { return value(fieldName).toString(); }
    int integer(const QString &fieldName) const { return value(fieldName).toInt(); }
    bool logical(const QString &fieldName) const { return value(fieldName).toBool(); }
    QByteArray bytes(const QString &fieldName) const { return value(fieldName).toByteArray(); }
    QString text(FieldId field) const { return value(field).toString(); }
    int integer(FieldId field) const { return value(field).toInt(); }
    bool logical(FieldId field) const { return value(field).toBool(); }
    QByteArray bytes(FieldId field) const { return value(field).toByteArray(); }

    bool operator==(const PersonRecord &other) const = default;

private:
    std::array<QVariant, FieldCount> m_values;
};

static_assert(fieldindex::Count == PersonRecord::FieldCount, "the field list holds every field of the record");

} // namespace yw
