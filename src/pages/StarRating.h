#pragma once

#include <QString>

#include <array>
#include <optional>

namespace yw
{

// What one star picture shows.
enum class StarPicture { Empty, Positive, Negative };

// The star rating of a person, kept in "星级" as the decimal text of an integer from -3 to 3 (empty counts as 0).
// Each row of three star pictures shows the first |rating| stars, positive or negative by the sign, and empty
// pictures after them.
class StarRating
{
public:
    static constexpr int Lowest = -3;
    static constexpr int Highest = 3;

    // The rating a stored text stands for; nothing for a text that is not one of -3 to 3, which changes no
    // picture.
    static std::optional<int> parse(const QString &text);
    // The rating one step starts from: the stored rating, or for a text that is not a rating its leading number
    // brought into -3..3 (a text without one counts as 0).
    static int stepBase(const QString &text);
    static QString text(int rating);
    // One star down (the right button) and one star up (a double click), stopping at -3 and 3.
    static int down(int rating);
    static int up(int rating);
    // The three pictures of a row: index 0 is the first star (pictures 1 and 4), 1 the second, 2 the third.
    static std::array<StarPicture, 3> pictures(int rating);
};

} // namespace yw
