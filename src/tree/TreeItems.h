#pragma once

#include <QIcon>
#include <QString>

class QTreeWidgetItem;

namespace yw
{

// Indexes of the tree's image list; each picture's selected form is the next index.
namespace TreeImage
{
inline constexpr int Male = 0;
inline constexpr int MaleSelected = 1;
inline constexpr int Female = 2;
inline constexpr int FemaleSelected = 3;
inline constexpr int Unknown = 4;
inline constexpr int UnknownSelected = 5;
inline constexpr int Group = 6; // collapsed
inline constexpr int GroupSelected = 7;
inline constexpr int OpenGroup = 8; // expanded
inline constexpr int OpenGroupSelected = 9;
} // namespace TreeImage

// Items of the relationship trees. An item carries its value (ItemNumber × 10 + child state) and the indexes of
// its normal and selected images in the tree's image list of ten pictures.
class TreeItems
{
public:
    static constexpr int ImageCount = 10;
    enum Role : int { ValueRole = Qt::UserRole, ImageRole, SelectedImageRole };

    // The picture at an index of the image list: 0/1 male person, 2/3 female, 4/5 unknown gender, 6/7 collapsed
    // group, 8/9 expanded group (odd indexes are the selected forms).
    static QIcon image(int index);

    static QTreeWidgetItem *create(const QString &caption, int value, int image, int selectedImage);
    static void setImages(QTreeWidgetItem *item, int image, int selectedImage);
    static int value(const QTreeWidgetItem *item);
    static int imageOf(const QTreeWidgetItem *item);
};

} // namespace yw
