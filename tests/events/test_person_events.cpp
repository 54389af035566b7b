#include "StoreFixture.h"

#include "events/PersonEvents.h"

using namespace yw;
using namespace yw::events;

namespace
{

EventEntry entry(const QString &subject, const QString &date)
{
    return {subject, "内容", "策略", date, "3", "0", EventStatus::Pending, "假"};
}

class PersonEventsTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        createOpen();
        PersonRecord r;
        r.setValue(F::项目编号, 7);
        r.setValue(F::项目名称, QStringLiteral("老七"));
        r.setValue(F::一般备注, QStringLiteral("留着"));
        r.setValue(F::当前事务, encodeList({entry("见面", "2024-05-22")}));
        r.setValue(F::历史事务, encodeList({entry("去年的事", "2023-01-02"), entry("更早", "2022-03-04")}));
        ASSERT_TRUE(store.appendRecord(r));
    }
    QString stored(int number, FieldId field)
    {
        EXPECT_TRUE(store.findRecord(number));
        return store.read(field).toString();
    }
};

TEST_F(PersonEventsTest, ListsAreReadByPersonAndAGonePersonHasNone)
{
    PersonEvents events(store);
    EXPECT_EQ(events.read(7)[0], QList<EventEntry>{entry("见面", "2024-05-22")});
    EXPECT_EQ(events.read(7)[1].size(), 2);
    EXPECT_TRUE(events.read(8)[0].isEmpty());
    EXPECT_TRUE(events.read(8)[1].isEmpty());
}

TEST_F(PersonEventsTest, WritingTouchesOnlyTheListsGivenAndNeverAGonePerson)
{
    PersonEvents events(store);
    const QList<EventEntry> moved = {entry("见面", "2024-05-22"), entry("去年的事", "2023-01-02")};
    EXPECT_EQ(events.write(7, {{EventList::History, moved}, {EventList::Current, {}}}), WriteResult::Written);
    EXPECT_EQ(decodeList(stored(7, F::历史事务)), moved);
    EXPECT_EQ(stored(7, F::当前事务), QString());
    EXPECT_EQ(stored(7, F::一般备注), QStringLiteral("留着"));

    const int records = store.recordCount();
    for (int gone : {0, -1, 8})
        EXPECT_EQ(events.write(gone, {{EventList::Current, moved}}), WriteResult::PersonGone) << gone;
    EXPECT_EQ(store.recordCount(), records);
    EXPECT_EQ(stored(7, F::当前事务), QString());
}

} // namespace
