// Every kind of write, killed at random moments in a child process, leaves a file that opens, holds the write
// wholly or not at all and has lost nothing. The rounds run in crash_driver; CRASH_ROUNDS and CRASH_SEED change
// their number and the seed of the kill moments.
#include "CrashKinds.h"
#include "support/QtPrinters.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace
{

std::vector<QString> kindList()
{
    const QStringList kinds = yw::crash::kinds();
    return {kinds.begin(), kinds.end()};
}

class Crash : public ::testing::TestWithParam<QString>
{
};

void runRounds(const QString &kind, const QString &rounds, const QString &seed)
{
    QProcess driver;
    driver.setProcessChannelMode(QProcess::MergedChannels);
    driver.start(QStringLiteral(CRASH_DRIVER), {QStringLiteral("rounds"), kind, rounds, seed});
    ASSERT_TRUE(driver.waitForFinished(280000));
    const QByteArray out = driver.readAll();
    std::printf("%s", out.constData());
    EXPECT_EQ(driver.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(driver.exitCode(), 0) << out.constData();
}

TEST_P(Crash, KilledWritesLoseNothing)
{
    // A password change round costs up to three key derivations: fewer of them keep the entry short.
    const QString fallback = GetParam() == QLatin1String("password") ? QStringLiteral("8") : QStringLiteral("20");
    runRounds(GetParam(), qEnvironmentVariable("CRASH_ROUNDS", fallback),
              qEnvironmentVariable("CRASH_SEED", QStringLiteral("20261214")));
}

// Deleting a branch once committed the unlink and swept the records it left unreachable in a second transaction;
// a kill in between left them in the file for good. With this seed 8 of 20 rounds were killed there.
TEST(CrashRegression, DeletedBranchKilledBeforeTheSweepLeavesNoUnreachableRecords)
{
    runRounds(QStringLiteral("delete"), QStringLiteral("20"), QStringLiteral("3"));
}

INSTANTIATE_TEST_SUITE_P(EveryKind, Crash, ::testing::ValuesIn(kindList()),
                         [](const auto &info) { return info.param.toStdString(); });

} // namespace
