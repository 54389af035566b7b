#include "common/TextRules.h"
#include "store/PersonRecord.h"

#include <gtest/gtest.h>

using namespace yw;

TEST(PersonRecord, SchemaHasNinetyFieldsInOrderWithShortNames)
{
    const auto fields = PersonRecord::schema();
    ASSERT_EQ(fields.size(), 90u);
    // Positions the export and the tree rely on (1-based as the store counts them).
    const std::pair<int, const char *> anchors[] = {{1, "时间戳"},    {4, "项目编号"},  {5, "顶层位置号"},
                                                    {11, "姓名"},     {12, "性别"},     {64, "职业备注"},
                                                    {65, "职权级别"}, {86, "当前事务"}, {90, "影音资料"}};
    for (const auto &[pos, name] : anchors)
        EXPECT_EQ(fields[size_t(pos - 1)].name, QString::fromUtf8(name)) << pos;
    QSet<QString> names;
    for (const FieldSpec &f : fields) {
        EXPECT_LE(text::gbByteLength(f.name), 16) << f.name.toStdString();
        EXPECT_EQ(f.type == FieldType::Text, f.length > 0) << f.name.toStdString();
        names.insert(f.name);
        EXPECT_EQ(PersonRecord::indexOf(f.name), int(&f - fields.data()));
    }
    EXPECT_EQ(names.size(), 90);
    EXPECT_EQ(PersonRecord::indexOf(QStringLiteral("没有")), -1);
}

TEST(PersonRecord, TypesAndLengthsOfSampleFields)
{
    struct Case {
        const char *name;
        FieldType type;
        int length;
    } cases[] = {
        {"提醒日期戳", FieldType::Text, 15}, {"子项编号数据", FieldType::Bytes, 0}, {"生日准确", FieldType::Logical, 0},
        {"星级", FieldType::Text, 4},        {"通讯地址", FieldType::Text, 120},    {"一般备注", FieldType::Memo, 0},
        {"关系级别", FieldType::Integer, 0}, {"客户评估", FieldType::Text, 100},    {"头像", FieldType::Bytes, 0}};
    for (const Case &c : cases) {
        const int i = PersonRecord::indexOf(QString::fromUtf8(c.name));
        ASSERT_GE(i, 0) << c.name;
        EXPECT_EQ(PersonRecord::schema()[size_t(i)].type, c.type) << c.name;
        EXPECT_EQ(PersonRecord::schema()[size_t(i)].length, c.length) << c.name;
    }
}

TEST(PersonRecord, EmptyAndRootRecords)
{
    const PersonRecord empty;
    for (int i = 0; i < PersonRecord::FieldCount; ++i)
        EXPECT_FALSE(empty.value(i).isNull()) << i;
    const PersonRecord root = PersonRecord::rootRecord();
    EXPECT_EQ(root.integer(F::项目编号), 1);
    EXPECT_EQ(root.integer(F::顶层位置号), 1);
    EXPECT_EQ(root.text(F::项目名称), QStringLiteral("我"));
    EXPECT_EQ(root.text(F::性别), Gender::Male);
    EXPECT_EQ(root.bytes(F::子项编号数据), QByteArray(""));
    // Values keep the field's type whatever was passed in.
    PersonRecord r;
    r.setValue(F::项目编号, QStringLiteral("12"));
    EXPECT_EQ(r.value(F::项目编号).typeId(), QMetaType::Int);
}
