#include "pages/ContactFields.h"

namespace yw::contact
{

namespace
{

const QStringList &plainFields()
{
    static const QStringList fields = {
        QStringLiteral("个人电话"),  QStringLiteral("个人电话2"), QStringLiteral("家庭电话"),
        QStringLiteral("家庭电话2"), QStringLiteral("客服微信"),  QStringLiteral("客服QQ"),
        QStringLiteral("微信号"),    QStringLiteral("QQ号"),      QStringLiteral("个人电邮"),
        QStringLiteral("个人电邮2"), QStringLiteral("个人主页"),  QStringLiteral("个人主页2"),
    };
    return fields;
}

// "单位电邮2" → "电邮2"; empty for a caption without one of the three prefixes or naming no work field.
QString workSuffix(const QString &caption)
{
    for (const QString &prefix : {WorkPrefix, BusinessPrefix, SchoolPrefix}) {
        if (!caption.startsWith(prefix))
            continue;
        const QString suffix = caption.mid(prefix.size());
        if (prefixedFields().contains(WorkPrefix + suffix))
            return suffix;
    }
    return {};
}

} // namespace

const QStringList &prefixedFields()
{
    static const QStringList fields = {
        QStringLiteral("单位电话"),  QStringLiteral("单位电话2"), QStringLiteral("单位电邮"),
        QStringLiteral("单位电邮2"), QStringLiteral("单位主页"),  QStringLiteral("单位主页2"),
    };
    return fields;
}

QString fieldOfCaption(const QString &caption)
{
    if (plainFields().contains(caption))
        return caption;
    const QString suffix = workSuffix(caption);
    return suffix.isEmpty() ? QString() : WorkPrefix + suffix;
}

QString captionOf(const QString &field, const QString &prefix)
{
    if (!prefixedFields().contains(field))
        return field;
    return prefix + field.mid(WorkPrefix.size());
}

QString renamedForPrefix(const QString &caption, const QString &prefix)
{
    const QString suffix = workSuffix(caption);
    return suffix.isEmpty() ? caption : prefix + suffix;
}

} // namespace yw::contact
