#include "pages/StarRating.h"

#include "common/Numbers.h"

#include <algorithm>
#include <cstdlib>

namespace yw
{

std::optional<int> StarRating::parse(const QString &text)
{
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const int rating = text.toInt(&ok);
    if (!ok || rating < Lowest || rating > Highest)
        return std::nullopt;
    return rating;
}

int StarRating::stepBase(const QString &text)
{
    if (const auto rating = parse(text))
        return *rating;
    return int(std::clamp<qint64>(num::truncToInt(num::leadingNumber(text)), Lowest, Highest));
}

QString StarRating::text(int rating)
{
    return QString::number(rating);
}

int StarRating::down(int rating)
{
    return std::clamp(rating - 1, Lowest, Highest);
}

int StarRating::up(int rating)
{
    return std::clamp(rating + 1, Lowest, Highest);
}

std::array<StarPicture, 3> StarRating::pictures(int rating)
{
    std::array<StarPicture, 3> row{};
    const StarPicture shown = rating > 0 ? StarPicture::Positive : StarPicture::Negative;
    for (int k = 0; k < 3; ++k)
        row[size_t(k)] = k < std::abs(rating) ? shown : StarPicture::Empty;
    return row;
}

} // namespace yw
