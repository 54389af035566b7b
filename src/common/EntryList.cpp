#include "common/EntryList.h"

namespace yw::entrylist
{

QString encode(const QList<QStringList> &entries, QChar fieldSeparator, QChar entrySeparator)
{
    QString text;
    for (const QStringList &fields : entries) {
        for (const QString &field : fields) {
            text += field;
            text += fieldSeparator;
        }
        text += entrySeparator;
    }
    return text;
}

QList<QStringList> decode(const QString &text, int fieldCount, QChar fieldSeparator, QChar entrySeparator)
{
    QList<QStringList> entries;
    const qsizetype length = text.size();
    qsizetype start = 0;
    while (start < length) {
        qsizetype end = text.indexOf(entrySeparator, start);
        if (end < 0)
            end = length; // a last piece without its closing separator is still an entry
        QStringList fields;
        fields.reserve(fieldCount);
        qsizetype fieldStart = start;
        while (fields.size() < fieldCount && fieldStart <= end) {
            qsizetype fieldEnd = text.indexOf(fieldSeparator, fieldStart);
            if (fieldEnd < 0 || fieldEnd > end)
                fieldEnd = end;
            fields.append(text.mid(fieldStart, fieldEnd - fieldStart));
            fieldStart = fieldEnd + 1;
        }
        while (fields.size() < fieldCount)
            fields.append(QString());
        entries.append(fields);
        start = end + 1;
    }
    return entries;
}

} // namespace yw::entrylist
