#pragma once

#include <QByteArray>

#include <vector>

namespace yw::childlist
{

// A record's children are stored in "子项编号数据" as 4-byte signed little-endian numbers in display order, with
// no count, separator or terminator. Bytes past the last complete group of four are ignored when reading; every
// change drops them first, so that a number appended later cannot straddle a group boundary.

std::vector<int> decode(const QByteArray &list);
QByteArray encode(const std::vector<int> &numbers);
int count(const QByteArray &list);
// The 1-based position of the first group equal to the number; 0 when it is not listed.
int positionOf(const QByteArray &list, int number);
bool contains(const QByteArray &list, int number);

QByteArray append(const QByteArray &list, int number);
QByteArray append(const QByteArray &list, const std::vector<int> &numbers);
// Every group equal to the number is removed.
QByteArray remove(const QByteArray &list, int number);
// The number is inserted before (after) every group equal to the target.
QByteArray insertBefore(const QByteArray &list, int target, int number);
QByteArray insertAfter(const QByteArray &list, int target, int number);
// The number is inserted before the entry at the 1-based position, or appended when there are fewer entries.
QByteArray insertAt(const QByteArray &list, int position, int number);

} // namespace yw::childlist
