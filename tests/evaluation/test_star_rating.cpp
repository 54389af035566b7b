#include "evaluation/StarActions.h"
#include "pages/StarRating.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace yw;

namespace
{

TEST(StarRating, StoredTexts)
{
    const std::vector<std::pair<QString, std::optional<int>>> cases = {
        {"", 0},   {"0", 0},   {"3", 3},    {"-3", -3},  {"-2", -2}, {"1", 1},
        {"4", {}}, {"-4", {}}, {"abc", {}}, {"2.5", {}}, {"99", {}},
    };
    for (const auto &[text, rating] : cases)
        EXPECT_EQ(StarRating::parse(text), rating) << text.toStdString();
    for (int r = StarRating::Lowest; r <= StarRating::Highest; ++r)
        EXPECT_EQ(StarRating::parse(StarRating::text(r)), r);
    // A step from a text that is no rating starts inside the range.
    EXPECT_EQ(StarRating::stepBase("-2"), -2);
    EXPECT_EQ(StarRating::stepBase("7"), 3);
    EXPECT_EQ(StarRating::stepBase("-9"), -3);
    EXPECT_EQ(StarRating::stepBase("x"), 0);
}

TEST(StarRating, StepsStopAtTheEnds)
{
    int rating = 0;
    for (int k = 0; k < 4; ++k)
        rating = StarRating::down(rating);
    EXPECT_EQ(rating, -3);
    for (int k = 0; k < 7; ++k)
        rating = StarRating::up(rating);
    EXPECT_EQ(rating, 3);
    EXPECT_EQ(StarRating::up(3), 3);
    EXPECT_EQ(StarRating::down(-3), -3);
}

TEST(StarRating, Pictures)
{
    using P = StarPicture;
    const std::vector<std::pair<int, std::array<P, 3>>> cases = {
        {-3, {P::Negative, P::Negative, P::Negative}}, {-2, {P::Negative, P::Negative, P::Empty}},
        {-1, {P::Negative, P::Empty, P::Empty}},       {0, {P::Empty, P::Empty, P::Empty}},
        {1, {P::Positive, P::Empty, P::Empty}},        {3, {P::Positive, P::Positive, P::Positive}},
    };
    for (const auto &[rating, row] : cases)
        EXPECT_EQ(StarRating::pictures(rating), row) << rating;
}

TEST(StarActions, RightPressAndDoubleClick)
{
    struct Case {
        const char *what;
        StarContext context;
        StarOutcome rightPress;
        StarOutcome doubleClick;
    };
    // databaseOpen, generalEditing, evaluationEditing, generalPageShown, evaluationShown
    const std::vector<Case> cases = {
        {"no database, page 0", {false, false, false, true, false}, StarOutcome::NeedDatabase, StarOutcome::Nothing},
        {"page 0, nothing edited", {true, false, false, true, false}, StarOutcome::NeedEditing, StarOutcome::Nothing},
        {"page 0 being edited",
         {true, true, false, true, false},
         StarOutcome::ChangeGeneral,
         StarOutcome::ChangeGeneral},
        {"evaluation, nothing edited",
         {true, false, false, false, true},
         StarOutcome::NeedEditing,
         StarOutcome::NeedEditing},
        {"evaluation being edited",
         {true, false, true, false, true},
         StarOutcome::ChangeEvaluation,
         StarOutcome::ChangeEvaluation},
        {"evaluation shown without a database",
         {false, false, false, false, true},
         StarOutcome::NeedDatabase,
         StarOutcome::NeedEditing},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(StarActions::rightPress(c.context), c.rightPress);
        EXPECT_EQ(StarActions::doubleClick(c.context), c.doubleClick);
    }
    EXPECT_EQ(StarActions::NoDatabaseMessage, "请打开或新建一个人际数据库再操作星级。");
    EXPECT_EQ(StarActions::StartEditingMessage, "请点击开始修改按钮再操作星级。");
}

TEST(StarActions, StarsOfPageZeroLeadToTheEvaluation)
{
    const StarContext idle{true, false, false, true, false};
    const StarContext editing{true, true, false, true, false};
    for (int picture = 1; picture <= 6; ++picture) {
        EXPECT_EQ(StarActions::leftPressOpensEvaluation(picture, idle), picture <= 3) << picture;
        EXPECT_FALSE(StarActions::leftPressOpensEvaluation(picture, editing)) << picture;
    }
}

} // namespace
