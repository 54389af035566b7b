#include "pages/ContactFields.h"

#include "store/PersonRecord.h"

namespace yw::contact
{

namespace
{

const QStringList &plainFields()
{
    static const QStringList fields = {
        F::个人电话, F::个人电话2, F::家庭电话, F::家庭电话2, F::客服微信, F::客服QQ,
        F::微信号,   F::QQ号,      F::个人电邮, F::个人电邮2, F::个人主页, F::个人主页2,
    };
    return fields;
}

// "单位电邮2" → "电邮2"; empty for a caption without one of the three prefixes or naming no work field.
QString workSuffix(const QString &caption)
{
    for (const QString &prefix : {WorkPrefix, BusinessPrefix, SchoolPrefix}) {
        if (!caption.startsWith(prefix))
            continue;
        QString suffix = caption.mid(prefix.size());
        if (prefixedFields().contains(WorkPrefix + suffix))
            return suffix;
    }
    return {};
}

} // namespace

const QStringList &prefixedFields()
{
    static const QStringList fields = {
        F::单位电话, F::单位电话2, F::单位电邮, F::单位电邮2, F::单位主页, F::单位主页2,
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
