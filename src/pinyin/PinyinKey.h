#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <vector>

// Pinyin keys: what a caption or a person's name sounds like, so that "zs", "zhangs" or "zhangsan" finds 张三.
//
// A key is a row of syllables. Every Chinese character is one syllable with one or more readings (toneless, lower
// case, ü written "v" and also accepted as "u"). A run of Latin letters is one syllable read as written ("Tom李" is
// "tom" + "li": full "tomli", initials "tl"), each digit is a syllable of its own ("王12": "wang12", "w12").
// Full-width letters and digits count as their ASCII forms and accented Latin letters as their base letters.
// Everything else (spaces, punctuation, kana, characters the transliterator has no reading for) is left out and
// only ends a Latin run.
namespace yw::pinyin
{

// How the text is read: a person's "姓名" takes the surname readings for its first one or two characters.
enum class TextKind { Caption, PersonName };

class PinyinKey
{
public:
    // The first reading of every syllable, run together ("zhangsan"), and their first letters ("zs").
    const QString &full() const { return m_full; }
    const QString &initials() const { return m_initials; }
    bool isEmpty() const { return m_syllables.empty(); }
    int syllableCount() const { return int(m_syllables.size()); }
    // Every reading of the syllable, the first one first.
    QStringList readings(int syllable) const;

private:
    friend class KeyBuilder;
    friend bool matches(const PinyinKey &key, QStringView typed);

    struct Syllable {
        std::uint16_t begin = 0;      // in m_full
        std::uint16_t length = 0;     // of the first reading
        std::uint16_t otherBegin = 0; // in m_others: each further reading as its length, then its letters
        std::uint16_t otherCount = 0;
    };
    QString m_full;
    QString m_initials;
    QString m_others;
    std::vector<Syllable> m_syllables;
};

// Only this many characters of a text are keyed, so that a key stays small whatever the text.
inline constexpr int MaxKeyedLength = 256;
// A typed text longer than this matches nothing.
inline constexpr int MaxTypedLength = 64;

// The key of a caption or a name. Thread-safe: each thread keeps its own transliterator and reading cache.
PinyinKey makeKey(QStringView text, TextKind kind = TextKind::Caption);

// The typed text as matches() takes it: lower case, full-width forms made ASCII, spaces and apostrophes ("xi'an")
// removed. Empty when anything else is left, as such a text is no pinyin.
QString normalizeTyped(QStringView typed);

// Whether the typed letters and digits sound like the key: starting at any syllable, each following syllable given
// by a non-empty prefix of one of its readings, in order, until the typed text is used up. So for 张三 "zhangsan",
// "zs", "zhangs", "zsan", "zha" (a prefix) and "san" (from the second syllable) match; "zx" and "hang" do not.
// Every combination of readings is tried at once, one set of typed positions per syllable, so the work is
// bounded by syllables × readings × typed length². Upper-case letters count as lower case; anything but ASCII
// letters and digits fails. An empty typed text matches every key.
bool matches(const PinyinKey &key, QStringView typed);

} // namespace yw::pinyin
