#include "PinyinTables.h"

#include <array>

namespace yw::pinyin
{

namespace
{

// Surnames read otherwise than the character's everyday reading (which is what the transliterator gives). Only
// entries whose toneless reading differs from the transliterator's are listed: 那 na, 华 hua (huà as a surname),
// 任 ren (rén), 郇 huan, 逄 pang and 宿 su come out right already. Checked against:
//   [A] "最容易读错的六十八个姓氏", kesonic.com/main/html/Truth/7301.html
//   [B] "容易读错的姓氏", tangshi.org/archiver/?tid-763.html
//   [C] "中国容易读错的姓氏你知道多少", m.jjdzc.com/mingzi/65.html
//   [D] "知识长廊—容易读错的姓氏", www.520zcw.cn/article/wccmci
//   [E] "盘点十大容易被读错的姓氏", alc554.com/post/9094.html
//   [F] "从翟字一姓两音说开去", blog.sina.com.cn/s/blog_3c71ac230102z5zy.html
//   [G] "姓氏長孫怎麼讀", zhijingyan.com/xuexijiaoyu/qw28vy.html, and ja.wikipedia.org/wiki/長孫 (Zhǎngsūn)
//   [H] on 隗, citing 汉语大词典: blog.sina.com.cn/s/blog_4ce0733901016yhh.html
//   [I] on 秘, citing 现代汉语词典 "秘(Bì)姓": blog.sina.com.cn/s/blog_71ca907f01019k1a.html
//   [J] "有些“姓”不好读" (薄 bó as a surname), jp5000.com/qiua/cs/view/35445
constexpr std::array<SurnameReading, 30> Surnames = {{
    {u"尉迟", {u"yu", u"chi"}},    // [C]
    {u"长孙", {u"zhang", u"sun"}}, // [G]
    {u"万俟", {u"mo", u"qi"}},     // [B] [C]
    {u"澹台", {u"tan", u"tai"}},   // [C]
    {u"单于", {u"chan", u"yu"}},   // [C]
    {u"单", {u"shan"}},            // [A]
    {u"曾", {u"zeng"}},            // [B]
    {u"解", {u"xie"}},             // [A]
    {u"区", {u"ou"}},              // [A] [B]
    {u"仇", {u"qiu"}},             // [A]
    {u"朴", {u"piao"}},            // [A]
    {u"查", {u"zha"}},             // [A] [B]
    {u"盖", {u"ge"}},              // [B] [D]
    {u"覃", {u"qin"}},             // [E] (tán too, the transliterator's reading)
    {u"缪", {u"miao"}},            // [A] [B]
    {u"乐", {u"yue"}},             // [B]
    {u"黑", {u"he"}},              // [B] [D]
    {u"召", {u"shao"}},            // [C]
    {u"秘", {u"bi"}},              // [I]
    {u"繁", {u"po"}},              // [A]
    {u"员", {u"yun"}},             // [A] [B]
    {u"种", {u"chong"}},           // [C] [D]
    {u"翟", {u"zhai"}},            // [F] (dí too, the transliterator's reading)
    {u"阚", {u"kan"}},             // [A]
    {u"句", {u"gou"}},             // [A]
    {u"能", {u"nai"}},             // [A]
    {u"都", {u"du"}},              // [A]
    {u"折", {u"she"}},             // [C]
    {u"隗", {u"wei"}},             // [H]
    {u"薄", {u"bo"}},              // [J]
}};

// Characters common in given names that have more than one everyday reading. Checked against:
//   乐 长 行 重 降: bbs.108qi.com/yaxwd/202507/855138.html (table of common polyphones)
//   朝: www.mogufr.com/shubk/202511/849735.html; 藏: www.2345lzwz.com/read-823172.html
//   会 (会计 kuài jì): news.qinbaol.com/jxfw/202508/464195.html; 薄: www.fjndwb.com/shubk/202508/723981.html
//   弹: xtjys.com/cn/wiki/彈/271264; 传: lkjixs.com/920374158.html; 曾: tangshi.org/archiver/?tid-763.html
constexpr std::array<Polyphone, 13> Polyphones = {{
    {u'乐', {u"le", u"yue"}},
    {u'长', {u"chang", u"zhang"}},
    {u'行', {u"xing", u"hang"}},
    {u'重', {u"zhong", u"chong"}},
    {u'朝', {u"chao", u"zhao"}},
    {u'会', {u"hui", u"kuai"}},
    {u'薄', {u"bo", u"bao"}},
    {u'传', {u"chuan", u"zhuan"}},
    {u'藏', {u"cang", u"zang"}},
    {u'弹', {u"dan", u"tan"}},
    {u'降', {u"jiang", u"xiang"}},
    {u'曾', {u"zeng", u"ceng"}},
    {u'覃', {u"qin", u"tan"}},
}};

} // namespace

std::span<const SurnameReading> surnameReadings()
{
    return Surnames;
}

std::span<const Polyphone> polyphones()
{
    return Polyphones;
}

} // namespace yw::pinyin
