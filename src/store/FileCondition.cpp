#include "store/FileCondition.h"

#include <QFile>
#include <QFileInfo>

#include <array>

namespace yw
{

namespace
{

const QByteArray PlainMagic("SQLite format 3\0", 16);
constexpr qint64 SmallestPage = 512;

quint32 bigEndian(const QByteArray &bytes, int offset, int width)
{
    quint32 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | quint8(bytes[offset + i]);
    return value;
}

FileCondition examinePlain(const QByteArray &head, qint64 size)
{
    // The 100-byte header of an SQLite file: page size at 16 (1 stands for 65536), the payload fractions 64, 32
    // and 32 at 21 to 23, the change counter at 24, the size in pages at 28, valid when the number at 92 equals
    // the change counter.
    if (head.size() < 100)
        return FileCondition::Truncated;
    quint32 pageSize = bigEndian(head, 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    const bool powerOfTwo = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
    if (!powerOfTwo || quint8(head[21]) != 64 || quint8(head[22]) != 32 || quint8(head[23]) != 32)
        return FileCondition::HeaderDamaged;
    if (size % pageSize != 0)
        return FileCondition::Truncated;
    const quint32 pages = bigEndian(head, 28, 4);
    const bool pagesValid = pages != 0 && bigEndian(head, 92, 4) == bigEndian(head, 24, 4);
    if (pagesValid && size < qint64(pages) * pageSize)
        return FileCondition::Truncated;
    return FileCondition::Plain;
}

} // namespace

FileCondition examineDatabaseFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return FileCondition::Missing;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileCondition::Missing;
    const qint64 size = file.size();
    if (size == 0)
        return FileCondition::Empty;
    const QByteArray head = file.read(4096);
    if (head.startsWith(PlainMagic))
        return examinePlain(head, size);
    // An encrypted file is whole pages of ciphertext, whose bytes take nearly every value; text, zeros or any
    // other file that is not a multiple of the smallest page cannot be one.
    if (size % SmallestPage != 0 || head.size() < SmallestPage)
        return FileCondition::NotDatabase;
    std::array<bool, 256> seen{};
    int distinct = 0;
    for (char c : head) {
        if (!seen[quint8(c)]) {
            seen[quint8(c)] = true;
            ++distinct;
        }
    }
    // 512 random bytes take about 222 values, 4096 nearly all 256.
    return distinct < 160 ? FileCondition::NotDatabase : FileCondition::Encrypted;
}

} // namespace yw
