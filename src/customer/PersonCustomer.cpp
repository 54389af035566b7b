#include "customer/PersonCustomer.h"

namespace yw::customer
{

CustomerLists PersonCustomer::read(int itemNumber)
{
    const QStringList products = productCategories();
    const QStringList orders = orderCategories();
    const std::vector<QVariant> memos = m_fields.read(itemNumber, products + orders);
    CustomerLists lists;
    for (int i = 0; i < ProductCategories; ++i)
        lists.products[size_t(i)] = decodeProducts(memos[size_t(i)].toString());
    for (int i = 0; i < 2; ++i)
        lists.orders[size_t(i)] = decodeOrders(memos[size_t(ProductCategories) + size_t(i)].toString());
    return lists;
}

WriteResult PersonCustomer::writeProducts(int itemNumber, int category, const QList<ProductEntry> &list)
{
    if (category < 0 || category >= ProductCategories)
        return WriteResult::Failed;
    return m_fields.write(itemNumber, {{productCategories().at(category), encodeProducts(list)}});
}

WriteResult PersonCustomer::writeOrders(int itemNumber, int list, const QList<OrderEntry> &orders)
{
    if (list < 0 || list >= 2)
        return WriteResult::Failed;
    return m_fields.write(itemNumber, {{orderCategories().at(list), encodeOrders(orders)}});
}

} // namespace yw::customer
