#include "pages/CareerTypes.h"

namespace yw
{

const QStringList &CareerTypes::items()
{
    static const QStringList list = {
        QStringLiteral("请先选择职业类型！"),
        QStringLiteral("政府机关单位人员"),
        QStringLiteral("企业事业单位人员"),
        QStringLiteral("个体、自由职业"),
        QStringLiteral("农林牧渔业"),
        QStringLiteral("打工者"),
        QStringLiteral("部队"),
        QStringLiteral("学生"),
    };
    return list;
}

int CareerTypes::itemOf(const QString &type)
{
    const int item = type.isEmpty() ? 0 : int(items().indexOf(type));
    return item < 0 ? 0 : item;
}

QString CareerTypes::typeOfItem(int item)
{
    return item <= 0 || item >= items().size() ? QString() : items().at(item);
}

std::optional<CareerLabels> CareerTypes::labels(const QString &type)
{
    const CareerLabels work = {QStringLiteral("单位名称"), QStringLiteral("单位地址"), QStringLiteral("职业"),
                               QStringLiteral("部门"),     QStringLiteral("办公室"),   QStringLiteral("领导"),
                               QStringLiteral("同事"),     QStringLiteral("工作内容"), QStringLiteral("单位")};
    if (type.isEmpty() || type == items().at(1) || type == items().at(2))
        return work;
    if (type == items().at(3))
        return CareerLabels{QStringLiteral("商户名称"), QStringLiteral("商户地址"), QStringLiteral("职业"),
                            QStringLiteral("业务范围"), QStringLiteral("主要产品"), QStringLiteral("负责人"),
                            QStringLiteral("主要人员"), QStringLiteral("工作内容"), QStringLiteral("业务")};
    if (type == items().at(4))
        return CareerLabels{QStringLiteral("生产单位"), QStringLiteral("单位地址"), QStringLiteral("职业"),
                            QStringLiteral("生产项目"), QStringLiteral("主要产品"), QStringLiteral("负责人"),
                            QStringLiteral("主要人员"), QStringLiteral("工作内容"), QStringLiteral("业务")};
    if (type == items().at(5))
        return CareerLabels{QStringLiteral("打工单位"), QStringLiteral("单位地址"), QStringLiteral("职业/工种"),
                            QStringLiteral("部门"),     QStringLiteral("岗位"),     QStringLiteral("领导/老板"),
                            QStringLiteral("主要人员"), QStringLiteral("工作内容"), QStringLiteral("单位")};
    if (type == items().at(6))
        return CareerLabels{QStringLiteral("单位名称"),  QStringLiteral("单位地址"), QStringLiteral("职业"),
                            QStringLiteral("部门"),      QStringLiteral("岗位"),     QStringLiteral("领导"),
                            QStringLiteral("同事/战友"), QStringLiteral("工作内容"), QStringLiteral("单位")};
    if (type == items().at(7))
        return CareerLabels{QStringLiteral("学校名称"), QStringLiteral("学校地址"), QStringLiteral("专业"),
                            QStringLiteral("届/系"),    QStringLiteral("班级"),     QStringLiteral("领导/老师"),
                            QStringLiteral("同学"),     QStringLiteral("专业简介"), QStringLiteral("学校")};
    return std::nullopt;
}

} // namespace yw
