#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace yw
{

// The captions of the career page's eight variable labels, and the prefix of the work contact captions, for one
// career type. Every label still edits the same field whatever it reads.
struct CareerLabels {
    QString name;        // "单位名称"
    QString address;     // "单位地址"
    QString occupation;  // "职业"
    QString department;  // "部门"
    QString office;      // "办公室"
    QString leader;      // "领导"
    QString colleagues;  // "同事"
    QString workContent; // "工作内容"
    QString prefix;      // "单位", "业务" or "学校"
};

// The list of "职业类型组合框" and the label set of each type.
class CareerTypes
{
public:
    // Item 0 "请先选择职业类型！" stands for the empty type; items 1 to 7 are stored as their text.
    static const QStringList &items();
    // The list item that shows a stored type: 0 for the empty text or a text not in the list.
    static int itemOf(const QString &type);
    // The stored text of a list item.
    static QString typeOfItem(int item);
    // The label set of a type; none for a type that is not in the list (the labels stay as they are).
    static std::optional<CareerLabels> labels(const QString &type);
};

} // namespace yw
