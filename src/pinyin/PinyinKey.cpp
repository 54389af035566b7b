#include "PinyinKey.h"

#include "PinyinTables.h"

#include <QHash>

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <string_view>

namespace yw::pinyin
{

namespace
{

// Readings packed into one string, each as its length followed by its letters; the first is the main reading.
using PackedReadings = QString;

void appendReading(PackedReadings &packed, std::u16string_view reading)
{
    if (reading.empty())
        return;
    // Already there?
    for (qsizetype i = 0; i < packed.size(); i += 1 + packed.at(i).unicode()) {
        const qsizetype length = packed.at(i).unicode();
        if (std::u16string_view(reinterpret_cast<const char16_t *>(packed.constData()) + i + 1, size_t(length)) ==
            reading)
            return;
    }
    packed.append(QChar(char16_t(reading.size())));
    packed.append(QStringView(reading.data(), qsizetype(reading.size())));
}

// The reading and, where it has a "v" (ü), the same with "u", as many type 吕 as "lu".
void appendWithVariants(PackedReadings &packed, std::u16string_view reading)
{
    appendReading(packed, reading);
    if (reading.find(u'v') == std::u16string_view::npos)
        return;
    std::u16string withU(reading);
    std::replace(withU.begin(), withU.end(), u'v', u'u');
    appendReading(packed, withU);
}

// Letters and digits after the full-width fold; 0 for anything else.
char16_t asciiLetterOrDigit(char32_t c)
{
    if (c >= 0xFF01 && c <= 0xFF5E)
        c -= 0xFEE0;
    if (c >= 'A' && c <= 'Z')
        return char16_t(c + ('a' - 'A'));
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return char16_t(c);
    return 0;
}

// The transliterator's reading of one Han character folded to toneless ASCII ("lǜ" becomes "lv"), or empty when
// it has none that is plain Latin.
std::u16string foldToAscii(const icu::UnicodeString &latin)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status))
        return {};
    const icu::UnicodeString decomposed = nfd->normalize(latin, status);
    if (U_FAILURE(status))
        return {};
    std::u16string out;
    for (int32_t i = 0; i < decomposed.length(); ++i) {
        const char16_t c = decomposed.charAt(i);
        if (c == 0x0308 && !out.empty() && out.back() == u'u') {
            out.back() = u'v';
        } else if (c >= 0x0300 && c <= 0x036F) {
            continue; // tone marks and other combining marks
        } else if (const char16_t a = asciiLetterOrDigit(c); a != 0 && !(a >= '0' && a <= '9')) {
            out.push_back(a);
        } else {
            return {};
        }
        if (out.size() > 8)
            return {};
    }
    return out;
}

// One per thread: creating a transliterator is slow and one instance must not be used by two threads at once.
// Every character is transliterated once; the cache holds at most one entry per Han code point.
class Readings
{
public:
    static Readings &forThisThread()
    {
        thread_local Readings readings;
        return readings;
    }

    // Every reading of a Han character (its table readings added to the transliterator's), empty when none.
    const PackedReadings &of(char32_t c)
    {
        const auto found = m_cache.constFind(c);
        if (found != m_cache.cend())
            return *found;
        return *m_cache.insert(c, compute(c));
    }

private:
    Readings()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_transliterator.reset(icu::Transliterator::createInstance("Han-Latin", UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            m_transliterator.reset();
        for (const Polyphone &p : polyphones())
            m_polyphones.insert(p.character, &p);
    }

    PackedReadings compute(char32_t c) const
    {
        PackedReadings packed;
        if (m_transliterator) {
            const icu::UnicodeString original{UChar32(c)};
            icu::UnicodeString text = original;
            m_transliterator->transliterate(text);
            if (text != original)
                appendWithVariants(packed, foldToAscii(text));
        }
        if (c <= 0xFFFF) {
            if (const Polyphone *p = m_polyphones.value(char16_t(c))) {
                for (std::u16string_view r : p->readings)
                    appendWithVariants(packed, r);
            }
        }
        return packed;
    }

    std::unique_ptr<icu::Transliterator> m_transliterator;
    QHash<char16_t, const Polyphone *> m_polyphones;
    QHash<char32_t, PackedReadings> m_cache;
};

bool isHan(char32_t c)
{
    if (c < 0x2E80)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(UChar32(c), &status) == USCRIPT_HAN && U_SUCCESS(status);
}

// A Latin letter with marks ("é") as its ASCII base letter; 0 when it has none.
char16_t latinBase(char32_t c)
{
    if (c < 0xC0 || c > 0x1EFF)
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status))
        return 0;
    icu::UnicodeString decomposition;
    if (!nfd->getDecomposition(UChar32(c), decomposition) || decomposition.isEmpty())
        return 0;
    const char16_t base = asciiLetterOrDigit(decomposition.charAt(0));
    return (base >= 'a' && base <= 'z') ? base : 0;
}

const SurnameReading *surnameAt(QStringView text)
{
    for (const SurnameReading &s : surnameReadings()) {
        if (text.startsWith(QStringView(s.surname.data(), qsizetype(s.surname.size()))))
            return &s;
    }
    return nullptr;
}

} // namespace

class KeyBuilder
{
public:
    void add(QStringView packed)
    {
        if (packed.isEmpty() || m_key.m_syllables.size() >= size_t(MaxKeyedLength))
            return;
        PinyinKey::Syllable s;
        const qsizetype firstLength = packed.at(0).unicode();
        s.begin = std::uint16_t(m_key.m_full.size());
        s.length = std::uint16_t(firstLength);
        m_key.m_full.append(packed.mid(1, firstLength));
        m_key.m_initials.append(packed.at(1));
        s.otherBegin = std::uint16_t(m_key.m_others.size());
        for (qsizetype i = 1 + firstLength; i < packed.size(); i += 1 + packed.at(i).unicode())
            ++s.otherCount;
        m_key.m_others.append(packed.mid(1 + firstLength));
        m_key.m_syllables.push_back(s);
    }

    PinyinKey take() { return std::move(m_key); }

private:
    PinyinKey m_key;
};

QStringList PinyinKey::readings(int syllable) const
{
    QStringList list;
    if (syllable < 0 || syllable >= syllableCount())
        return list;
    const Syllable &s = m_syllables[size_t(syllable)];
    list.append(m_full.mid(s.begin, s.length));
    qsizetype at = s.otherBegin;
    for (int k = 0; k < s.otherCount; ++k) {
        const qsizetype length = m_others.at(at).unicode();
        list.append(m_others.mid(at + 1, length));
        at += 1 + length;
    }
    return list;
}

PinyinKey makeKey(QStringView text, TextKind kind)
{
    text = text.left(MaxKeyedLength);
    Readings &readings = Readings::forThisThread();
    KeyBuilder builder;

    qsizetype start = 0;
    while (start < text.size() && (text.at(start) == u' ' || text.at(start) == QChar(0x3000)))
        ++start;
    // The surname's syllables, by the index of the character they replace.
    const SurnameReading *surname = kind == TextKind::PersonName ? surnameAt(text.mid(start)) : nullptr;

    QString latinRun;
    PackedReadings packed;
    auto endLatinRun = [&] {
        if (latinRun.isEmpty())
            return;
        packed.clear();
        appendReading(packed, std::u16string_view(reinterpret_cast<const char16_t *>(latinRun.constData()),
                                                  size_t(latinRun.size())));
        builder.add(packed);
        latinRun.clear();
    };

    int surnameIndex = 0;
    for (qsizetype i = start; i < text.size();) {
        const qsizetype at = i;
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            i += 2;
        } else {
            ++i;
        }
        if (const char16_t a = asciiLetterOrDigit(c); a != 0) {
            if (a >= '0' && a <= '9') {
                endLatinRun();
                const char16_t digit[] = {1, a};
                builder.add(QStringView(digit, 2));
            } else {
                latinRun.append(QChar(a));
            }
            continue;
        }
        if (const char16_t base = latinBase(c); base != 0) {
            latinRun.append(QChar(base));
            continue;
        }
        endLatinRun();
        if (!isHan(c))
            continue;
        const PackedReadings &own = readings.of(c);
        const bool inSurname = surname && surnameIndex < int(surname->surname.size()) && at == start + surnameIndex;
        if (inSurname) {
            packed.clear();
            appendWithVariants(packed, surname->syllables[surnameIndex]);
            packed.append(own);
            // The surname reading may repeat one of the character's own; keep each reading once.
            PackedReadings unique;
            for (qsizetype k = 0; k < packed.size(); k += 1 + packed.at(k).unicode())
                appendReading(unique,
                              std::u16string_view(reinterpret_cast<const char16_t *>(packed.constData()) + k + 1,
                                                  size_t(packed.at(k).unicode())));
            builder.add(unique);
            ++surnameIndex;
        } else {
            builder.add(own);
        }
    }
    endLatinRun();
    return builder.take();
}

QString normalizeTyped(QStringView typed)
{
    QString out;
    out.reserve(typed.size());
    for (const QChar ch : typed) {
        const char16_t c = ch.unicode();
        if (c == u' ' || c == 0x3000 || c == u'\'' || c == 0x2019 || c == 0xFF07)
            continue;
        const char16_t a = asciiLetterOrDigit(c);
        if (a == 0)
            return {};
        out.append(QChar(a));
    }
    return out;
}

bool matches(const PinyinKey &key, QStringView typed)
{
    const qsizetype m = typed.size();
    if (m == 0)
        return true;
    if (m > MaxTypedLength)
        return false;
    char16_t t[MaxTypedLength];
    for (qsizetype i = 0; i < m; ++i) {
        char16_t c = typed.at(i).unicode();
        if (c >= 'A' && c <= 'Z')
            c = char16_t(c + ('a' - 'A'));
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
        t[i] = c;
    }

    const auto *full = reinterpret_cast<const char16_t *>(key.m_full.constData());
    const auto *others = reinterpret_cast<const char16_t *>(key.m_others.constData());
    // Bit p of reach: the first p typed letters are used up by the syllables before this one. Every syllable may
    // also begin a match, so bit 0 is always set.
    std::uint64_t reach = 0;
    std::uint64_t next = 0;
    // Follows one reading from every reachable position; true when it uses up the typed text.
    auto follow = [&](const char16_t *reading, int length) {
        for (std::uint64_t bits = reach; bits != 0; bits &= bits - 1) {
            const int p = std::countr_zero(bits);
            const int limit = std::min(length, int(m) - p);
            int l = 0;
            while (l < limit && reading[l] == t[p + l])
                ++l;
            if (l == 0)
                continue;
            if (p + l == m)
                return true;
            next |= ((std::uint64_t(1) << l) - 1) << (p + 1);
        }
        return false;
    };
    for (const PinyinKey::Syllable &s : key.m_syllables) {
        reach |= 1;
        next = 0;
        if (follow(full + s.begin, s.length))
            return true;
        const char16_t *other = others + s.otherBegin;
        for (int k = 0; k < s.otherCount; ++k) {
            const int length = *other;
            if (follow(other + 1, length))
                return true;
            other += 1 + length;
        }
        reach = next;
    }
    return false;
}

} // namespace yw::pinyin
