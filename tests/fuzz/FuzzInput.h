#pragma once

// Shared by the fuzz targets: reading the fuzzer's bytes as the program's inputs, a scratch file for the readers
// that take a path, and a check that stops the run with a message the fuzzer reports as a crash.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz
{

// A property that does not hold is a fault like a crash: print it and abort, so that libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition);                      \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

// Consumes the input from the front: single bytes for choices, the rest as text.
class Input
{
public:
    Input(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    bool empty() const { return m_at >= m_size; }
    size_t left() const { return m_size - m_at; }
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint16_t word() { return uint16_t(byte() | (byte() << 8)); }
    QByteArray bytes(size_t n)
    {
        n = n < left() ? n : left();
        QByteArray out(reinterpret_cast<const char *>(m_data + m_at), qsizetype(n));
        m_at += n;
        return out;
    }
    QByteArray rest() { return bytes(left()); }

    // Text as the program meets it: UTF-8 most of the time, now and then raw UTF-16 units, which may hold lone
    // surrogates and every separator character directly.
    QString text(QByteArray raw)
    {
        if (raw.startsWith('\x01') && raw.size() % 2 == 1) {
            raw.remove(0, 1);
            return QString(reinterpret_cast<const QChar *>(raw.constData()), raw.size() / 2);
        }
        return QString::fromUtf8(raw);
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

// One scratch folder per process, in memory when the system offers it, removed at exit.
inline const QString &scratchFolder()
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/yw-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/yw-fuzz-XXXXXX"));
    static const QString path = dir.path();
    return path;
}

inline QString writeScratch(const QString &name, const QByteArray &bytes)
{
    const QString path = scratchFolder() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort(); // the machine, not the program under test
    return path;
}

} // namespace fuzz
