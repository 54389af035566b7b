// Locking and crash safety, with a second process.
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

// A process killed in the middle of password changes leaves a file that opens with one of the two passwords and
// holds every record.
TEST_F(StoreFixture, KilledDuringPasswordChangeLosesNothing)
{
    createOpen();
    for (int i = 1; i <= 200; ++i)
        addNumbered({i});
    ASSERT_TRUE(store.setPassword(QStringLiteral("一")));
    store.close();

    // Each key derivation takes a good part of a second, so the file is opened first with the password it most
    // likely has, and the next round starts from whichever it has.
    QString current = QStringLiteral("一");
    QString other = QStringLiteral("二");
    for (int round = 0; round < 12; ++round) {
        QProcess p;
        p.start(QStringLiteral(STORE_PROBE), {QStringLiteral("passwords"), path(), current, other});
        // Let it finish a varying number of switches, then kill it as the next one starts writing.
        int lines = 0;
        while (lines <= round % 4) {
            ASSERT_TRUE(p.waitForReadyRead(60000)) << "round " << round;
            while (p.canReadLine()) {
                p.readLine();
                ++lines;
            }
        }
        p.kill();
        p.waitForFinished(60000);

        if ((lines - 1) % 2 == 1)
            std::swap(current, other);
        if (store.open(path(), current, ShareMode::Exclusive) != OpenResult::Success) {
            ASSERT_EQ(store.open(path(), other, ShareMode::Exclusive), OpenResult::Success) << "round " << round;
            std::swap(current, other);
        }
        ASSERT_EQ(store.recordCount(), 200) << "round " << round;
        EXPECT_FALSE(QFile::exists(path() + QStringLiteral(".rekey"))) << "round " << round;
        ASSERT_TRUE(store.findRecord(200));
        EXPECT_EQ(store.read(Field::ItemName).toString(), QStringLiteral("人200"));
        store.close();
    }
}
