#include "StoreFixture.h"

#include "customer/PersonCustomer.h"

using namespace yw;
using namespace yw::customer;

namespace
{

ProductEntry product(const QString &name)
{
    return ProductEntry::fromFields({"P1", name, "件", "个", "10", "8", "", "简介"});
}

OrderEntry order(const QString &title)
{
    return OrderEntry::fromFields({"D1", title, "2024年5月1日", "我", "他", "10", "5", ""});
}

class PersonCustomerTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        createOpen();
        PersonRecord r;
        r.setValue(F::项目编号, 7);
        r.setValue(F::一般备注, QStringLiteral("留着"));
        r.setValue(productCategories().at(1), encodeProducts({product("茶叶")}));
        r.setValue(orderCategories().at(0), encodeOrders({order("春季订单")}));
        ASSERT_TRUE(store.appendRecord(r));
    }
};

} // namespace

TEST_F(PersonCustomerTest, ListsAreReadByPersonAndAGonePersonHasNone)
{
    PersonCustomer customer(store);
    const CustomerLists lists = customer.read(7);
    EXPECT_TRUE(lists.products[0].isEmpty());
    EXPECT_EQ(lists.products[1], QList<ProductEntry>{product("茶叶")});
    EXPECT_EQ(lists.orders[0], QList<OrderEntry>{order("春季订单")});
    const CustomerLists none = customer.read(8);
    EXPECT_TRUE(none.products[1].isEmpty());
    EXPECT_TRUE(none.orders[0].isEmpty());
}

TEST_F(PersonCustomerTest, AWriteReplacesOneListOnlyAndNeverReachesAGonePerson)
{
    PersonCustomer customer(store);
    EXPECT_EQ(customer.writeProducts(7, 2, {product("瓷器")}), WriteResult::Written);
    EXPECT_EQ(customer.writeOrders(7, 1, {order("已结")}), WriteResult::Written);
    EXPECT_EQ(customer.writeProducts(8, 0, {product("丢")}), WriteResult::PersonGone);
    EXPECT_EQ(customer.writeOrders(7, 2, {}), WriteResult::Failed);
    const CustomerLists lists = customer.read(7);
    EXPECT_EQ(lists.products[1], QList<ProductEntry>{product("茶叶")});
    EXPECT_EQ(lists.products[2], QList<ProductEntry>{product("瓷器")});
    EXPECT_EQ(lists.orders[0], QList<OrderEntry>{order("春季订单")});
    EXPECT_EQ(lists.orders[1], QList<OrderEntry>{order("已结")});
    ASSERT_TRUE(store.findRecord(7));
    EXPECT_EQ(store.read(F::一般备注).toString(), QStringLiteral("留着"));
    EXPECT_EQ(store.recordCount(), 1);
}
