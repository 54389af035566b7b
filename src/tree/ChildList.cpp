#include "tree/ChildList.h"

#include <QtEndian>

namespace yw::childlist
{

namespace
{

int at(const QByteArray &list, int index)
{
    return qFromLittleEndian<qint32>(list.constData() + qsizetype(index) * 4);
}

QByteArray group(int number)
{
    QByteArray b(4, Qt::Uninitialized);
    qToLittleEndian<qint32>(number, b.data());
    return b;
}

} // namespace

std::vector<int> decode(const QByteArray &list)
{
    std::vector<int> numbers(static_cast<size_t>(count(list)));
    for (int i = 0; i < int(numbers.size()); ++i)
        numbers[size_t(i)] = at(list, i);
    return numbers;
}

QByteArray encode(const std::vector<int> &numbers)
{
    QByteArray b(qsizetype(numbers.size()) * 4, Qt::Uninitialized);
    for (size_t i = 0; i < numbers.size(); ++i)
        qToLittleEndian<qint32>(numbers[i], b.data() + i * 4);
    return b;
}

int count(const QByteArray &list)
{
    return int(list.size() / 4);
}

int positionOf(const QByteArray &list, int number)
{
    for (int i = 0, n = count(list); i < n; ++i)
        if (at(list, i) == number)
            return i + 1;
    return 0;
}

bool contains(const QByteArray &list, int number)
{
    return positionOf(list, number) > 0;
}

QByteArray append(const QByteArray &list, int number)
{
    return list.left(count(list) * 4) + group(number);
}

QByteArray append(const QByteArray &list, const std::vector<int> &numbers)
{
    return list.left(count(list) * 4) + encode(numbers);
}

QByteArray remove(const QByteArray &list, int number)
{
    QByteArray out;
    for (int i = 0, n = count(list); i < n; ++i)
        if (at(list, i) != number)
            out += group(at(list, i));
    return out;
}

QByteArray insertBefore(const QByteArray &list, int target, int number)
{
    QByteArray out;
    for (int i = 0, n = count(list); i < n; ++i) {
        if (at(list, i) == target)
            out += group(number);
        out += group(at(list, i));
    }
    return out;
}

QByteArray insertAfter(const QByteArray &list, int target, int number)
{
    QByteArray out;
    for (int i = 0, n = count(list); i < n; ++i) {
        out += group(at(list, i));
        if (at(list, i) == target)
            out += group(number);
    }
    return out;
}

QByteArray insertAt(const QByteArray &list, int position, int number)
{
    const QByteArray whole = list.left(count(list) * 4);
    if (position < 1 || position > count(list))
        return whole + group(number);
    QByteArray out = whole;
    out.insert(qsizetype(position - 1) * 4, group(number));
    return out;
}

} // namespace yw::childlist
