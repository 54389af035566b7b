#pragma once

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

// Names of the fields that many subsystems touch.
namespace Field
{
inline const QString ReminderStamp = QStringLiteral("提醒日期戳");
inline const QString ItemName = QStringLiteral("项目名称");
inline const QString ItemNumber = QStringLiteral("项目编号");
inline const QString TopPosition = QStringLiteral("顶层位置号");
inline const QString Children = QStringLiteral("子项编号数据");
inline const QString Portrait = QStringLiteral("头像");
inline const QString Name = QStringLiteral("姓名");
inline const QString GenderField = QStringLiteral("性别");
} // namespace Field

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

    PersonRecord(); // every field empty
    // The record a new file starts with: "我", number 1, top-level position 1, gender "男".
    static PersonRecord rootRecord();

    const QVariant &value(int index) const { return m_values[index]; }
    QVariant value(const QString &fieldName) const;
    void setValue(int index, const QVariant &value);
    bool setValue(const QString &fieldName, const QVariant &value);

    QString text(const QString &fieldName) const { return value(fieldName).toString(); }
    int integer(const QString &fieldName) const { return value(fieldName).toInt(); }
    bool logical(const QString &fieldName) const { return value(fieldName).toBool(); }
    QByteArray bytes(const QString &fieldName) const { return value(fieldName).toByteArray(); }

    bool operator==(const PersonRecord &other) const = default;

private:
    std::array<QVariant, FieldCount> m_values;
};

} // namespace yw
