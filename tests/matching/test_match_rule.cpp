#include "matching/MatchRule.h"

#include <gtest/gtest.h>

using namespace yw;
using namespace yw::matching;

namespace
{

struct Side {
    const char *name;
    const char *phone;
    const char *email;
    const char *gender = "男";
};

PersonRecord recordOf(const Side &side, FieldId phoneField, FieldId emailField)
{
    PersonRecord r;
    r.setValue(F::姓名, QString::fromUtf8(side.name));
    r.setValue(F::性别, QString::fromUtf8(side.gender));
    r.setValue(phoneField, QString::fromUtf8(side.phone));
    r.setValue(emailField, QString::fromUtf8(side.email));
    return r;
}

struct RuleCase {
    const char *label;
    Side a;
    Side b;
    Verdict expected;
};

const RuleCase ruleCases[] = {
    {"full-width digits", {"张三", "１３８００１３８０００", ""}, {"张三", "13800138000", ""}, Verdict::Match},
    {"plus 86 with separators", {"张三", "+86 138-0013-8000", ""}, {"张三", "13800138000", ""}, Verdict::Match},
    {"full-width plus", {"张三", "＋８６１３８００１３８０００", ""}, {"张三", "13800138000", ""}, Verdict::Match},
    {"0086", {"张三", "0086 13800138000", ""}, {"张三", "138 0013 8000", ""}, Verdict::Match},
    {"bare 86 before a mobile", {"张三", "8613800138000", ""}, {"张三", "13800138000", ""}, Verdict::Match},
    {"0086 before a landline", {"张三", "0086 10 62345678", ""}, {"张三", "(10) 6234-5678", ""}, Verdict::Match},
    {"bare 86 before a landline stays", {"张三", "86 6234 5678", ""}, {"张三", "62345678", ""}, Verdict::Possible},
    {"plus 1 is not China", {"张三", "+1 415 555 0100", ""}, {"张三", "415 555 0100", ""}, Verdict::Possible},
    {"spaces inside the name", {"张 三", "13800138000", ""}, {"张三", "13800138000", ""}, Verdict::Match},
    {"full-width space and tab", {"张\u3000三\t", "13800138000", ""}, {" 张三", "13800138000", ""}, Verdict::Match},
    {"full-width letters", {"ＴＯＭ　Ｌｉ", "", "tom@example.com"}, {"TOM Li", "", "tom@example.com"}, Verdict::Match},
    {"letter case of names counts",
     {"Tom Li", "", "tom@example.com"},
     {"tom li", "", "tom@example.com"},
     Verdict::Different},
    {"e-mail case and blanks",
     {"李四", "", " Li.Si@Example.COM\u3000"},
     {"李四", "", "li.si@example.com"},
     Verdict::Match},
    {"full-width e-mail", {"李四", "", "ｌｉ＠ｅｘａｍｐｌｅ．ｃｏｍ"}, {"李四", "", "LI@example.com"}, Verdict::Match},
    {"family phone, different names", {"张三", "010-62345678", ""}, {"张四", "01062345678", ""}, Verdict::Different},
    {"same name, nothing shared",
     {"王五", "13800138000", "a@x.cn"},
     {"王五", "13900139000", "b@x.cn"},
     Verdict::Possible},
    {"same name, no contact at all", {"王五", "", ""}, {"王 五", "", ""}, Verdict::Possible},
    {"placeholder phones are no phones", {"王五", "无", "-"}, {"王五", "0", "无"}, Verdict::Possible},
    {"short numbers are no phones", {"王五", "1234", ""}, {"王五", "1234", ""}, Verdict::Possible},
    {"an e-mail without @ is no address", {"王五", "", "none"}, {"王五", "", "none"}, Verdict::Possible},
    {"empty names match nothing", {"", "13800138000", ""}, {" ", "13800138000", ""}, Verdict::Different},
    {"groups are never matched",
     {"同学", "13800138000", "", "分组"},
     {"同学", "13800138000", "", "分组"},
     Verdict::Different},
    {"a group and a person", {"同学", "13800138000", "", "分组"}, {"同学", "13800138000", ""}, Verdict::Different},
};

} // namespace

TEST(MatchRule, TableOfCases)
{
    for (const RuleCase &c : ruleCases) {
        SCOPED_TRACE(c.label);
        const PersonKeys a = keysOf(recordOf(c.a, F::个人电话, F::个人电邮));
        const PersonKeys b = keysOf(recordOf(c.b, F::个人电话, F::个人电邮));
        EXPECT_EQ(compare(a, b), c.expected);
        EXPECT_EQ(compare(b, a), c.expected);
    }
}

TEST(MatchRule, EveryPhoneAndEmailFieldCountsAcrossFields)
{
    const std::vector<FieldId> phones = phoneFields();
    const std::vector<FieldId> emails = emailFields();
    EXPECT_EQ(phones.size(), 6u);
    EXPECT_EQ(emails.size(), 4u);
    // Each phone field of one side against the last phone field of the other, and the same for addresses.
    for (FieldId field : phones) {
        SCOPED_TRACE(field.name().toStdString());
        const Side side{"赵六", "13800138000", ""};
        EXPECT_EQ(
            compare(keysOf(recordOf(side, field, F::个人电邮)), keysOf(recordOf(side, F::单位电话2, F::个人电邮))),
            Verdict::Match);
    }
    for (FieldId field : emails) {
        SCOPED_TRACE(field.name().toStdString());
        const Side side{"赵六", "", "z@example.com"};
        EXPECT_EQ(
            compare(keysOf(recordOf(side, F::个人电话, field)), keysOf(recordOf(side, F::个人电话, F::单位电邮2))),
            Verdict::Match);
    }
    // Fields that are not phones or addresses never make a match, even when they hold the same number.
    for (FieldId field : {F::QQ号, F::微信号, F::客服微信, F::家址邮编, F::个人主页}) {
        PersonRecord a;
        a.setValue(F::姓名, QStringLiteral("赵六"));
        a.setValue(field, QStringLiteral("13800138000"));
        EXPECT_EQ(compare(keysOf(a), keysOf(a)), Verdict::Possible) << field.name().toStdString();
    }
}

TEST(MatchRule, NormalForms)
{
    EXPECT_EQ(normalName(QStringLiteral(" 欧阳\u3000 修 ")), QStringLiteral("欧阳修"));
    EXPECT_EQ(normalName(QStringLiteral("Ｊｏｈｎ　Ｓｍｉｔｈ")), QStringLiteral("JohnSmith"));
    EXPECT_EQ(normalPhone(QStringLiteral("+86 (138) 0013-8000")), QStringLiteral("13800138000"));
    EXPECT_EQ(normalPhone(QStringLiteral("00861062345678")), QStringLiteral("1062345678"));
    EXPECT_EQ(normalPhone(QStringLiteral("861062345678")), QStringLiteral("861062345678"));
    EXPECT_EQ(normalPhone(QStringLiteral("010-6234 5678 转 801")), QStringLiteral("01062345678801"));
    EXPECT_EQ(normalPhone(QStringLiteral("无")), QString());
    EXPECT_EQ(normalEmail(QStringLiteral("\u3000A@B.cn ")), QStringLiteral("a@b.cn"));
    EXPECT_EQ(normalEmail(QStringLiteral("没有")), QString());
}
