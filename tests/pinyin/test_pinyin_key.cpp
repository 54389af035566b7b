#include "pinyin/PinyinKey.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace yw::pinyin;

using namespace Qt::StringLiterals;

namespace
{

constexpr TextKind Caption = TextKind::Caption;
constexpr TextKind Name = TextKind::PersonName;

TEST(PinyinKey, FullReadingAndInitials)
{
    struct Case {
        QString text;
        TextKind kind;
        QString full;
        QString initials;
    };
    const std::vector<Case> cases = {
        {u"张三"_s, Caption, "zhangsan", "zs"},
        {u"张三"_s, Name, "zhangsan", "zs"},
        // surnames read otherwise, only in a person's name
        {u"单田芳"_s, Caption, "dantianfang", "dtf"},
        {u"单田芳"_s, Name, "shantianfang", "stf"},
        {u"曾国藩"_s, Name, "zengguofan", "zgf"},
        {u"查良镛"_s, Name, "zhaliangyong", "zly"},
        {u"仇英"_s, Name, "qiuying", "qy"},
        {u"朴树"_s, Name, "piaoshu", "ps"},
        {u"区"_s, Name, "ou", "o"},
        {u"翟明"_s, Name, "zhaiming", "zm"},
        {u"阚泽"_s, Name, "kanze", "kz"},
        {u"  解缙"_s, Name, "xiejin", "xj"}, // leading spaces do not hide the surname
        // compound surnames: both characters
        {u"尉迟恭"_s, Name, "yuchigong", "ycg"},
        {u"尉迟恭"_s, Caption, "weichigong", "wcg"},
        {u"万俟明"_s, Name, "moqiming", "mqm"},
        {u"长孙无忌"_s, Name, "zhangsunwuji", "zswj"},
        {u"澹台明"_s, Name, "tantaiming", "ttm"},
        // the surname reading applies at the start only
        {u"王单"_s, Name, "wangdan", "wd"},
        // ü is written v
        {u"吕布"_s, Caption, "lvbu", "lb"},
        // Latin runs are one syllable, digits one each; full-width forms count as ASCII
        {u"王2"_s, Caption, "wang2", "w2"},
        {u"王12"_s, Caption, "wang12", "w12"},
        {u"Tom李"_s, Caption, "tomli", "tl"},
        {u"\uFF21\uFF4C\uFF49\uFF43\uFF45王\uFF13"_s, Caption, "alicewang3", "aw3"},
        {u"Hello World"_s, Caption, "helloworld", "hw"},
        {u"José"_s, Caption, "jose", "j"},
        {u"Nguyễn Văn"_s, Caption, "nguyenvan", "nv"},
        {u"Ωμέγα李"_s, Caption, "li", "l"}, // letters of other scripts are left out
        {u"ABC"_s, Name, "abc", "a"},
        // spaces, punctuation, kana and characters without a reading are left out
        {u"张 三"_s, Caption, "zhangsan", "zs"},
        {u"（张三）！"_s, Caption, "zhangsan", "zs"},
        {u"张々"_s, Caption, "zhang", "z"},
        {u"あ李"_s, Caption, "li", "l"},
        {u"\U0002A6D6王"_s, Caption, "wang", "w"},
        {u"\U00020000"_s, Caption, "he", "h"}, // a supplementary character the transliterator knows
        {u"〇"_s, Caption, "ling", "l"},
        {u"Tom-Lee"_s, Caption, "tomlee", "tl"},
        {"", Caption, "", ""},
        {u"，。"_s, Name, "", ""},
    };
    for (const Case &c : cases) {
        const PinyinKey key = makeKey(c.text, c.kind);
        EXPECT_EQ(key.full(), c.full) << c.text.toStdString();
        EXPECT_EQ(key.initials(), c.initials) << c.text.toStdString();
        EXPECT_EQ(key.syllableCount(), c.initials.size()) << c.text.toStdString();
        EXPECT_EQ(key.isEmpty(), c.full.isEmpty()) << c.text.toStdString();
    }
}

TEST(PinyinKey, ReadingsOfOneSyllable)
{
    struct Case {
        QString text;
        TextKind kind;
        int syllable;
        QStringList readings;
    };
    const std::vector<Case> cases = {
        {u"乐"_s, Caption, 0, {"le", "yue"}},
        {u"乐毅"_s, Name, 0, {"yue", "le"}},
        {u"张长青"_s, Name, 1, {"zhang", "chang"}},
        {u"行"_s, Caption, 0, {"xing", "hang"}},
        {u"重"_s, Caption, 0, {"zhong", "chong"}},
        {u"会"_s, Caption, 0, {"hui", "kuai"}},
        {u"吕"_s, Caption, 0, {"lv", "lu"}},
        // the surname reading first, the character's own kept for those who do not know it
        {u"单田芳"_s, Name, 0, {"shan", "dan"}},
        {u"曾"_s, Name, 0, {"zeng", "ceng"}},
        {u"田"_s, Caption, 0, {"tian"}},
        {u"Tom"_s, Caption, 0, {"tom"}},
        {u"田"_s, Caption, 1, {}},
        {u"田"_s, Caption, -1, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(makeKey(c.text, c.kind).readings(c.syllable), c.readings) << c.text.toStdString();
}

TEST(PinyinKey, LongTextsAreCut)
{
    const PinyinKey key = makeKey(QString(1000, QChar(u'张')));
    EXPECT_EQ(key.syllableCount(), MaxKeyedLength);
    EXPECT_EQ(key.full().size(), 5 * MaxKeyedLength);
    // one Latin run of any length is one syllable, cut with the text
    const PinyinKey latin = makeKey(QString(5000, QChar(u'a')));
    EXPECT_EQ(latin.syllableCount(), 1);
    EXPECT_EQ(latin.full().size(), MaxKeyedLength);
}

TEST(PinyinKey, SameKeysOnEveryThread)
{
    const QStringList names = {u"张三"_s, u"单田芳"_s, u"乐毅"_s, u"吕布"_s, u"Tom李"_s, u"尉迟恭"_s};
    std::vector<QStringList> results(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                for (const QString &n : names) {
                    const PinyinKey key = makeKey(n, Name);
                    if (round == 0)
                        results[t].append(key.full() + u'/' + key.initials());
                }
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    for (const QStringList &r : results)
        EXPECT_EQ(r, results.front());
    EXPECT_EQ(results.front().at(1), "shantianfang/stf");
}

TEST(PinyinMatch, TypedAgainstKeys)
{
    struct Case {
        QString text;
        TextKind kind;
        QString typed;
        bool match;
    };
    const std::vector<Case> cases = {
        // every syllable whole or by its first letters, in order
        {u"张三"_s, Caption, "zs", true},
        {u"张三"_s, Caption, "zhangs", true},
        {u"张三"_s, Caption, "zsan", true},
        {u"张三"_s, Caption, "zhangsan", true},
        {u"张三"_s, Caption, "zhsa", true},
        {u"张三"_s, Caption, "ZhangSan", true},
        // a prefix, and a start at a later syllable
        {u"张三"_s, Caption, "z", true},
        {u"张三"_s, Caption, "zha", true},
        {u"张三"_s, Caption, "zhangsa", true},
        {u"张三"_s, Caption, "san", true},
        {u"张三"_s, Caption, "s", true},
        {u"张三丰"_s, Caption, "sf", true},
        {u"张三丰"_s, Caption, "sanfeng", true},
        {"", Caption, "", true},
        {u"张三"_s, Caption, "", true},
        // not so
        {u"张三"_s, Caption, "zx", false},
        {u"张三"_s, Caption, "hang", false}, // not at a syllable's start
        {u"张三"_s, Caption, "sz", false},   // out of order
        {u"张三"_s, Caption, "zhangsanx", false},
        {u"张三"_s, Caption, "zhangan", false},   // "an" is no start of "san"
        {u"张三丰"_s, Caption, "zf", false},      // a syllable left out
        {u"张三"_s, Caption, "zhang san", false}, // typed text is letters and digits only
        {u"张三"_s, Caption, u"张"_s, false},
        {"", Caption, "z", false},
        // surnames
        {u"单田芳"_s, Name, "shantianfang", true},
        {u"单田芳"_s, Name, "stf", true},
        {u"单田芳"_s, Name, "dantianfang", true},
        {u"单田芳"_s, Caption, "dantianfang", true},
        {u"单田芳"_s, Caption, "shantianfang", false},
        {u"尉迟恭"_s, Name, "yuchigong", true},
        {u"尉迟恭"_s, Name, "ycg", true},
        {u"尉迟恭"_s, Caption, "ycg", false},
        {u"万俟明"_s, Name, "mqm", true},
        // polyphones match on any of their readings, each syllable on its own
        {u"乐"_s, Caption, "le", true},
        {u"乐"_s, Caption, "yue", true},
        {u"张乐"_s, Caption, "zhangyue", true},
        {u"张乐"_s, Caption, "zy", true},
        {u"张乐"_s, Caption, "zl", true},
        {u"李长青"_s, Caption, "lichangqing", true},
        {u"李长青"_s, Caption, "lizhangqing", true},
        {u"李长青"_s, Caption, "lzq", true},
        {u"乐长行"_s, Caption, "yuezhanghang", true},
        {u"乐长行"_s, Caption, "lezhangxing", true},
        {u"乐长行"_s, Caption, "yuechangx", true},
        {u"乐长行"_s, Caption, "yuechanghong", false},
        {u"吕布"_s, Caption, "lvbu", true},
        {u"吕布"_s, Caption, "lubu", true},
        {u"吕布"_s, Caption, "lb", true},
        // Latin runs and digits
        {u"Tom李"_s, Caption, "tomli", true},
        {u"Tom李"_s, Caption, "toml", true},
        {u"Tom李"_s, Caption, "tl", true},
        {u"Tom李"_s, Caption, "li", true},
        {u"Tom李"_s, Caption, "om", false},
        {u"Tom李"_s, Caption, "tomlix", false},
        {u"王2"_s, Caption, "wang2", true},
        {u"王2"_s, Caption, "w2", true},
        {u"王2"_s, Caption, "2", true},
        {u"王2"_s, Caption, "w3", false},
        {u"王12"_s, Caption, "w12", true},
        {u"王12"_s, Caption, "w2", false},
        {u"\uFF21\uFF4C\uFF49\uFF43\uFF45王"_s, Caption, "alicew", true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(matches(makeKey(c.text, c.kind), c.typed), c.match)
            << c.text.toStdString() << " / " << c.typed.toStdString();
    }
}

TEST(PinyinMatch, EveryCombinationOfReadingsWithoutBlowUp)
{
    // 256 syllables of two readings each: 2^256 combinations, only one of which fits the typed text.
    const PinyinKey key = makeKey(QString(1000, QChar(u'乐')));
    ASSERT_EQ(key.syllableCount(), MaxKeyedLength);
    QString typed;
    for (int i = 0; i < 9; ++i)
        typed += (i % 3 == 1) ? u"yue"_s : u"le"_s;
    typed += u"yu"_s; // 9 syllables and a prefix of the tenth
    EXPECT_TRUE(matches(key, typed));
    EXPECT_FALSE(matches(key, typed + u"x"_s));
    EXPECT_TRUE(matches(key, QString(MaxTypedLength, QChar(u'l'))));
    EXPECT_FALSE(matches(key, QString(MaxTypedLength + 1, QChar(u'l')))); // too long to be typed
}

TEST(PinyinMatch, NormalizesTypedText)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {"ZhangSan", "zhangsan"},
        {"xi'an", "xian"},
        {u"xi\u2019an"_s, "xian"},
        {u"\uFF5A\uFF53"_s, "zs"},
        {u"z s\u3000"_s, "zs"},
        {"wang2", "wang2"},
        {u"张"_s, ""},
        {"zs!", ""},
        {"", ""},
    };
    for (const auto &[typed, normal] : cases)
        EXPECT_EQ(normalizeTyped(typed), normal) << typed.toStdString();
}

} // namespace
