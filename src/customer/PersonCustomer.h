#pragma once

#include "customer/CustomerData.h"
#include "store/PersonFields.h"

#include <array>

namespace yw::customer
{

// A person's product lists (needs, distributes, supplies) and order lists (open, closed), decoded.
struct CustomerLists {
    std::array<QList<ProductEntry>, ProductCategories> products;
    std::array<QList<OrderEntry>, 2> orders;
};

// Reads and writes the product and order lists of one person, found by item number. Each write replaces one list
// and touches nothing else of the record.
class PersonCustomer
{
public:
    explicit PersonCustomer(PersonStore &store) : m_fields(store) {}

    // Every list of the person; empty lists for a person whose record has gone meanwhile.
    CustomerLists read(int itemNumber);
    WriteResult writeProducts(int itemNumber, int category, const QList<ProductEntry> &list);
    WriteResult writeOrders(int itemNumber, int list, const QList<OrderEntry> &orders);
    // Whether the person's record is still there.
    bool exists(int itemNumber) { return m_fields.exists(itemNumber); }

private:
    PersonFields m_fields;
};

} // namespace yw::customer
