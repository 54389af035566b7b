// The program's command line: help, version, one optional database file.
#include "app/CommandLine.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace yw;

namespace
{

TEST(CommandLine, ReadsHelpVersionAndOneFile)
{
    using A = CommandLine::Action;
    const QString here = QDir::currentPath();
    struct Case {
        QStringList arguments;
        A action;
        QString file;
        QString textHas;
    };
    const std::vector<Case> cases = {
        {{}, A::Run, {}, {}},
        {{"/home/我/人脉.edb"}, A::Run, "/home/我/人脉.edb", {}},
        {{"data/a b.edb"}, A::Run, here + "/data/a b.edb", {}}, // relative to the folder the start came from
        {{"file:///tmp/%E7%BC%98.edb"}, A::Run, "/tmp/缘.edb", {}},
        {{"--version"}, A::Version, {}, "2.5"},
        {{"-v"}, A::Version, {}, "2.5"},
        {{"--help"}, A::Help, {}, "--version"},
        {{"a.edb", "--help"}, A::Help, {}, "[文件]"},
        {{"--nonsense", "--version"}, A::Version, {}, "2.5"}, // help and version win over mistakes
        {{"a.edb", "b.edb"}, A::Error, {}, "只能指定一个数据库文件"},
        {{"--nonsense"}, A::Error, {}, "nonsense"},
    };
    for (const Case &c : cases) {
        const CommandLine line = CommandLine::parse(QStringList{"yuanwangbu"} + c.arguments);
        const std::string where = c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.action, c.action) << where;
        EXPECT_EQ(line.file, c.file) << where;
        EXPECT_TRUE(line.text.contains(c.textHas)) << where << ": " << line.text.toStdString();
        const bool textOnly = c.action == A::Help || c.action == A::Version;
        EXPECT_EQ(CommandLine::asksForTextOnly(QStringList{"yuanwangbu"} + c.arguments), textOnly) << where;
    }
    EXPECT_EQ(CommandLine::version(), "2.5");
}

} // namespace
