// Locking, with a second process. Crash safety is tested in tests/crash.
#include "StoreFixture.h"

#include <QProcess>

#include <utility>

using namespace yw;

namespace
{

int readInOtherProcess(const QString &file, const QString &password)
{
    QProcess p;
    p.start(QStringLiteral(STORE_PROBE), {QStringLiteral("read"), file, password});
    if (!p.waitForFinished(60000))
        return -1;
    return p.exitCode();
}

} // namespace

TEST_F(StoreFixture, ExclusiveOpenBarsOtherProcesses)
{
    createOpen(ShareMode::Exclusive);
    addNumbered({1, 2});
    // While we hold it, another process can neither read nor write.
    EXPECT_EQ(readInOtherProcess(path(), QString()), 3);
    store.close();
    EXPECT_EQ(readInOtherProcess(path(), QString()), 0);

    // And the other way round: a file held by another process is refused here.
    QProcess holder;
    holder.start(QStringLiteral(STORE_PROBE), {QStringLiteral("hold"), path(), QString()});
    ASSERT_TRUE(holder.waitForReadyRead(60000));
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("ready"));
    EXPECT_EQ(store.open(path(), QString(), ShareMode::Exclusive), OpenResult::Locked);
    EXPECT_EQ(store.open(path(), QString(), ShareMode::Shared), OpenResult::Locked);
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(60000));
    EXPECT_EQ(store.open(path(), QString(), ShareMode::Exclusive), OpenResult::Success);
    EXPECT_EQ(store.recordCount(), 2);
}

TEST_F(StoreFixture, FreshlyCreatedFileIsNotHeldExclusively)
{
    createOpen(ShareMode::Shared);
    addNumbered({1});
    EXPECT_EQ(readInOtherProcess(path(), QString()), 0);
}

// Password changes killed at random moments: the "password" kind of the crash tests (tests/crash).
