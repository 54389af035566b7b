#include "pages/PersonValues.h"

#include "store/PersonRecord.h"
#include "store/PersonStore.h"

namespace yw
{

namespace
{

FieldType typeOf(const QString &field)
{
    const int index = PersonRecord::indexOf(field);
    return index < 0 ? FieldType::Text : PersonRecord::schema()[index].type;
}

} // namespace

const QStringList &PersonValues::informationFields()
{
    static const QStringList fields = {
        QStringLiteral("职业类型"),  QStringLiteral("头像"),      QStringLiteral("星级"),
        QStringLiteral("姓名"),      QStringLiteral("性别"),      QStringLiteral("出生日"),
        QStringLiteral("生日准确"),  QStringLiteral("显示农历"),  QStringLiteral("婚姻"),
        QStringLiteral("个人电话"),  QStringLiteral("个人电话2"), QStringLiteral("QQ号"),
        QStringLiteral("微信号"),    QStringLiteral("个人电邮"),  QStringLiteral("个人电邮2"),
        QStringLiteral("个人主页"),  QStringLiteral("个人主页2"), QStringLiteral("家庭电话"),
        QStringLiteral("家庭电话2"), QStringLiteral("单位电话"),  QStringLiteral("单位电话2"),
        QStringLiteral("客服微信"),  QStringLiteral("客服QQ"),    QStringLiteral("单位电邮"),
        QStringLiteral("单位电邮2"), QStringLiteral("单位主页"),  QStringLiteral("单位主页2"),
        QStringLiteral("称呼称谓"),  QStringLiteral("与己关系"),  QStringLiteral("居住地址"),
        QStringLiteral("工作地址"),  QStringLiteral("通讯地址"),  QStringLiteral("一般备注"),
        QStringLiteral("配偶"),      QStringLiteral("家庭成员"),  QStringLiteral("英文名"),
        QStringLiteral("网名"),      QStringLiteral("昵称"),      QStringLiteral("身高体重"),
        QStringLiteral("爱好"),      QStringLiteral("特长"),      QStringLiteral("学历"),
        QStringLiteral("毕业院校"),  QStringLiteral("家址邮编"),  QStringLiteral("家庭住址"),
        QStringLiteral("国家地区"),  QStringLiteral("个人备注"),  QStringLiteral("单位名称"),
        QStringLiteral("单位地址"),  QStringLiteral("单位邮编"),  QStringLiteral("职业"),
        QStringLiteral("部门"),      QStringLiteral("领导"),      QStringLiteral("工作内容"),
        QStringLiteral("职位"),      QStringLiteral("办公室"),    QStringLiteral("同事"),
        QStringLiteral("职业备注"),
    };
    return fields;
}

QVariant PersonValues::emptyValueOf(const QString &field)
{
    return PersonRecord::emptyValue(typeOf(field));
}

void PersonValues::load(const PersonStore &store, const QStringList &fields)
{
    for (const QString &field : fields) {
        const QVariant value = store.read(field);
        m_stored.insert(field, value.isNull() ? emptyValueOf(field) : value);
        m_edited.remove(field);
    }
}

void PersonValues::clear(const QStringList &fields)
{
    for (const QString &field : fields) {
        m_stored.insert(field, emptyValueOf(field));
        m_edited.remove(field);
    }
}

QVariant PersonValues::stored(const QString &field) const
{
    const auto it = m_stored.constFind(field);
    return it == m_stored.constEnd() ? emptyValueOf(field) : *it;
}

void PersonValues::setStored(const QString &field, const QVariant &value)
{
    m_stored.insert(field, value);
}

QVariant PersonValues::edited(const QString &field) const
{
    const auto it = m_edited.constFind(field);
    return it == m_edited.constEnd() ? stored(field) : *it;
}

void PersonValues::setEdited(const QString &field, const QVariant &value)
{
    m_edited.insert(field, value);
}

void PersonValues::beginEditing(const QStringList &fields)
{
    for (const QString &field : fields)
        m_edited.insert(field, stored(field));
}

void PersonValues::discardEdited(const QStringList &fields)
{
    for (const QString &field : fields)
        m_edited.remove(field);
}

bool PersonValues::sameValue(const QString &field, const QVariant &a, const QVariant &b)
{
    switch (typeOf(field)) {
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

FieldChanges PersonValues::changes(const QStringList &fields) const
{
    FieldChanges out;
    for (const QString &field : fields) {
        const auto it = m_edited.constFind(field);
        if (it != m_edited.constEnd() && !sameValue(field, *it, stored(field)))
            out.emplace_back(field, *it);
    }
    return out;
}

void PersonValues::commit(const FieldChanges &written)
{
    for (const auto &[field, value] : written)
        m_stored.insert(field, value);
}

} // namespace yw
