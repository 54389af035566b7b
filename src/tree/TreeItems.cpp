#include "tree/TreeItems.h"

#include <QHash>
#include <QTreeWidgetItem>

#include <array>

namespace yw
{

QIcon TreeItems::image(int index)
{
    static const std::array<const char *, ImageCount> names = {
        "male",         "male-selected",         "female",     "female-selected",     "unknown", "unknown-selected",
        "group-closed", "group-closed-selected", "group-open", "group-open-selected",
    };
    if (index < 0 || index >= ImageCount)
        return {};
    return QIcon(QStringLiteral(":/images/tree/%1.svg").arg(QLatin1String(names[index])));
}

QTreeWidgetItem *TreeItems::create(const QString &caption, int value, int image, int selectedImage)
{
    auto *item = new QTreeWidgetItem(QStringList{caption});
    item->setData(0, ValueRole, value);
    setImages(item, image, selectedImage);
    return item;
}

void TreeItems::setImages(QTreeWidgetItem *item, int image, int selectedImage)
{
    item->setData(0, ImageRole, image);
    item->setData(0, SelectedImageRole, selectedImage);
    // Drawing the pictures is far dearer than the items: each pair is drawn once and shared.
    static QHash<int, QIcon> icons;
    const int key = image * ImageCount + selectedImage;
    auto it = icons.constFind(key);
    if (it == icons.cend()) {
        QIcon icon;
        for (const QSize size : {QSize(16, 16), QSize(32, 32)}) {
            icon.addPixmap(TreeItems::image(image).pixmap(size), QIcon::Normal);
            icon.addPixmap(TreeItems::image(selectedImage).pixmap(size), QIcon::Selected);
        }
        it = icons.insert(key, icon);
    }
    item->setIcon(0, *it);
}

int TreeItems::value(const QTreeWidgetItem *item)
{
    return item ? item->data(0, ValueRole).toInt() : 0;
}

int TreeItems::imageOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, ImageRole).toInt() : -1;
}

} // namespace yw
