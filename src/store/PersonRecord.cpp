#include "store/PersonRecord.h"

#include <QHash>

namespace yw
{

const QString PersonRecord::TableName = QStringLiteral("缘网簿");

std::span<const FieldSpec> PersonRecord::schema()
{
    // The order is binding: the table is created in it, and the export walks "姓名" to "职业备注" by position.
    static const std::array<FieldSpec, FieldCount> fields = {{
        {QStringLiteral("时间戳"), FieldType::Text, 15, FieldOwner::None},
        {QStringLiteral("提醒日期戳"), FieldType::Text, 15, FieldOwner::Events},
        {QStringLiteral("项目名称"), FieldType::Text, 30, FieldOwner::Tree},
        {QStringLiteral("项目编号"), FieldType::Integer, 0, FieldOwner::Tree},
        {QStringLiteral("顶层位置号"), FieldType::Integer, 0, FieldOwner::Tree},
        {QStringLiteral("子项编号数据"), FieldType::Bytes, 0, FieldOwner::Tree},
        {QStringLiteral("生日准确"), FieldType::Logical, 0, FieldOwner::Pages},
        {QStringLiteral("显示农历"), FieldType::Logical, 0, FieldOwner::Pages},
        {QStringLiteral("头像"), FieldType::Bytes, 0, FieldOwner::Pages},
        {QStringLiteral("星级"), FieldType::Text, 4, FieldOwner::Evaluation},
        {QStringLiteral("姓名"), FieldType::Text, 30, FieldOwner::Pages},
        {QStringLiteral("性别"), FieldType::Text, 10, FieldOwner::Pages},
        {QStringLiteral("出生日"), FieldType::Text, 16, FieldOwner::Pages},
        {QStringLiteral("婚姻"), FieldType::Text, 10, FieldOwner::Pages},
        {QStringLiteral("个人电话"), FieldType::Text, 30, FieldOwner::Pages},
        {QStringLiteral("个人电话2"), FieldType::Text, 30, FieldOwner::Pages},
        {QStringLiteral("微信号"), FieldType::Text, 30, FieldOwner::Pages},
        {QStringLiteral("QQ号"), FieldType::Text, 30, FieldOwner::Pages},
        {QStringLiteral("个人电邮"), FieldType::Text, 30, FieldOwner::Pages},
        {QStringLiteral("个人电邮2"), FieldType::Text, 30, FieldOwner::Pages},
        {QStringLiteral("个人主页"), FieldType::Text, 40, FieldOwner::Pages},
        {QStringLiteral("个人主页2"), FieldType::Text, 40, FieldOwner::Pages},
        {QStringLiteral("称呼称谓"), FieldType::Text, 50, FieldOwner::Pages},
        {QStringLiteral("与己关系"), FieldType::Text, 50, FieldOwner::Pages},
        {QStringLiteral("居住地址"), FieldType::Text, 100, FieldOwner::Pages},
        {QStringLiteral("工作地址"), FieldType::Text, 100, FieldOwner::Pages},
        {QStringLiteral("通讯地址"), FieldType::Text, 120, FieldOwner::Pages},
        {QStringLiteral("一般备注"), FieldType::Memo, 0, FieldOwner::Pages},
        {QStringLiteral("英文名"), FieldType::Text, 30, FieldOwner::Pages},
        {QStringLiteral("网名"), FieldType::Text, 30, FieldOwner::Pages},
        {QStringLiteral("昵称"), FieldType::Text, 30, FieldOwner::Pages},
        {QStringLiteral("身高体重"), FieldType::Text, 30, FieldOwner::Pages},
        {QStringLiteral("爱好"), FieldType::Text, 40, FieldOwner::Pages},
        {QStringLiteral("特长"), FieldType::Text, 40, FieldOwner::Pages},
        {QStringLiteral("学历"), FieldType::Text, 30, FieldOwner::Pages},
        {QStringLiteral("毕业院校"), FieldType::Text, 40, FieldOwner::Pages},
        {QStringLiteral("配偶"), FieldType::Text, 30, FieldOwner::Pages},
        {QStringLiteral("家庭成员"), FieldType::Text, 100, FieldOwner::Pages},
        {QStringLiteral("家庭住址"), FieldType::Text, 100, FieldOwner::Pages},
        {QStringLiteral("国家地区"), FieldType::Text, 30, FieldOwner::Pages},
        {QStringLiteral("家址邮编"), FieldType::Text, 20, FieldOwner::Pages},
        {QStringLiteral("家庭电话"), FieldType::Text, 30, FieldOwner::Pages},
        {QStringLiteral("家庭电话2"), FieldType::Text, 30, FieldOwner::Pages},
        {QStringLiteral("个人备注"), FieldType::Memo, 0, FieldOwner::Pages},
        {QStringLiteral("职业类型"), FieldType::Text, 20, FieldOwner::Pages},
        {QStringLiteral("单位名称"), FieldType::Text, 80, FieldOwner::Pages},
        {QStringLiteral("单位地址"), FieldType::Text, 100, FieldOwner::Pages},
        {QStringLiteral("单位邮编"), FieldType::Text, 20, FieldOwner::Pages},
        {QStringLiteral("职业"), FieldType::Text, 30, FieldOwner::Pages},
        {QStringLiteral("职位"), FieldType::Text, 40, FieldOwner::Pages},
        {QStringLiteral("部门"), FieldType::Text, 30, FieldOwner::Pages},
        {QStringLiteral("办公室"), FieldType::Text, 40, FieldOwner::Pages},
        {QStringLiteral("领导"), FieldType::Text, 40, FieldOwner::Pages},
        {QStringLiteral("同事"), FieldType::Text, 50, FieldOwner::Pages},
        {QStringLiteral("工作内容"), FieldType::Text, 120, FieldOwner::Pages},
        {QStringLiteral("单位电话"), FieldType::Text, 30, FieldOwner::Pages},
        {QStringLiteral("单位电话2"), FieldType::Text, 30, FieldOwner::Pages},
        {QStringLiteral("客服微信"), FieldType::Text, 30, FieldOwner::Pages},
        {QStringLiteral("客服QQ"), FieldType::Text, 30, FieldOwner::Pages},
        {QStringLiteral("单位电邮"), FieldType::Text, 30, FieldOwner::Pages},
        {QStringLiteral("单位电邮2"), FieldType::Text, 30, FieldOwner::Pages},
        {QStringLiteral("单位主页"), FieldType::Text, 40, FieldOwner::Pages},
        {QStringLiteral("单位主页2"), FieldType::Text, 40, FieldOwner::Pages},
        {QStringLiteral("职业备注"), FieldType::Memo, 0, FieldOwner::Pages},
        {QStringLiteral("职权级别"), FieldType::Integer, 0, FieldOwner::Evaluation},
        {QStringLiteral("商业收入"), FieldType::Integer, 0, FieldOwner::Evaluation},
        {QStringLiteral("技术级别"), FieldType::Integer, 0, FieldOwner::Evaluation},
        {QStringLiteral("人际能量"), FieldType::Integer, 0, FieldOwner::Evaluation},
        {QStringLiteral("诚信级别"), FieldType::Integer, 0, FieldOwner::Evaluation},
        {QStringLiteral("助人级别"), FieldType::Integer, 0, FieldOwner::Evaluation},
        {QStringLiteral("债务级别"), FieldType::Integer, 0, FieldOwner::Evaluation},
        {QStringLiteral("违法风险"), FieldType::Integer, 0, FieldOwner::Evaluation},
        {QStringLiteral("关系级别"), FieldType::Integer, 0, FieldOwner::Evaluation},
        {QStringLiteral("对方人格个性"), FieldType::Memo, 0, FieldOwner::Evaluation},
        {QStringLiteral("我的人际策略"), FieldType::Memo, 0, FieldOwner::Evaluation},
        {QStringLiteral("客户类别"), FieldType::Text, 30, FieldOwner::Customer},
        {QStringLiteral("客户评估"), FieldType::Text, 100, FieldOwner::Customer},
        {QStringLiteral("客户概况"), FieldType::Memo, 0, FieldOwner::Customer},
        {QStringLiteral("需求商品"), FieldType::Memo, 0, FieldOwner::Customer},
        {QStringLiteral("经销商品"), FieldType::Memo, 0, FieldOwner::Customer},
        {QStringLiteral("供货商品"), FieldType::Memo, 0, FieldOwner::Customer},
        {QStringLiteral("未结订单"), FieldType::Memo, 0, FieldOwner::Customer},
        {QStringLiteral("已结订单"), FieldType::Memo, 0, FieldOwner::Customer},
        {QStringLiteral("客户特点"), FieldType::Memo, 0, FieldOwner::Customer},
        {QStringLiteral("我的策略"), FieldType::Memo, 0, FieldOwner::Customer},
        {QStringLiteral("当前事务"), FieldType::Memo, 0, FieldOwner::Events},
        {QStringLiteral("历史事务"), FieldType::Memo, 0, FieldOwner::Events},
        {QStringLiteral("文字资料"), FieldType::Memo, 0, FieldOwner::Files},
        {QStringLiteral("图片资料"), FieldType::Memo, 0, FieldOwner::Files},
        {QStringLiteral("影音资料"), FieldType::Memo, 0, FieldOwner::Files},
    }};
    return fields;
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
    r.setValue(Field::ItemNumber, 1);
    r.setValue(Field::TopPosition, 1);
    r.setValue(Field::ItemName, QStringLiteral("我"));
    r.setValue(Field::GenderField, Gender::Male);
    return r;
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
