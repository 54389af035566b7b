#include "workspace/PersonValues.h"

#include "store/PersonFields.h"
#include "store/PersonRecord.h"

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
        F::职业类型,  F::头像,     F::星级,      F::姓名,     F::性别,      F::出生日,   F::生日准确,  F::显示农历,
        F::婚姻,      F::个人电话, F::个人电话2, F::QQ号,     F::微信号,    F::个人电邮, F::个人电邮2, F::个人主页,
        F::个人主页2, F::家庭电话, F::家庭电话2, F::单位电话, F::单位电话2, F::客服微信, F::客服QQ,    F::单位电邮,
        F::单位电邮2, F::单位主页, F::单位主页2, F::称呼称谓, F::与己关系,  F::居住地址, F::工作地址,  F::通讯地址,
        F::一般备注,  F::配偶,     F::家庭成员,  F::英文名,   F::网名,      F::昵称,     F::身高体重,  F::爱好,
        F::特长,      F::学历,     F::毕业院校,  F::家址邮编, F::家庭住址,  F::国家地区, F::个人备注,  F::单位名称,
        F::单位地址,  F::单位邮编, F::职业,      F::部门,     F::领导,      F::工作内容, F::职位,      F::办公室,
        F::同事,      F::职业备注,
    };
    return fields;
}

QVariant PersonValues::emptyValueOf(const QString &field)
{
    return PersonRecord::emptyValue(typeOf(field));
}

void PersonValues::load(PersonStore &store, int itemNumber, const QStringList &fields)
{
    const std::vector<QVariant> values = PersonFields(store).read(itemNumber, fields);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QVariant &value = values[size_t(i)];
        m_stored.insert(fields[i], value.isNull() ? emptyValueOf(fields[i]) : value);
        m_edited.remove(fields[i]);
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
    return PersonRecord::sameValue(typeOf(field), a, b);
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
