// The desktop's registry of programs, read through GIO from a desktop of our own: a temporary XDG data folder with
// a MIME glob file, two desktop entries with their type index and a mimeapps.list. The environment is set before
// anything reads it (GLib keeps the XDG folders it first read), so this program holds nothing else.
#include "support/WaitFor.h"

#include "platform/DesktopPrograms.h"
#include "platform/QtShell.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace yw;
using namespace yw::test;

namespace
{

// Two programs for "application/x-yw-probe" (*.ywprobe), the recorder the default; a type with no program
// (*.yworphan). Each program is a script that writes how many arguments it got and each on a line of its own.
struct ProbeDesktop {
    QTemporaryDir root;

    ProbeDesktop()
    {
        const QByteArray base = QFile::encodeName(root.path());
        qputenv("XDG_DATA_HOME", base + "/data");
        qputenv("XDG_DATA_DIRS", base + "/system-data");
        qputenv("XDG_CONFIG_HOME", base + "/config");
        qputenv("XDG_CONFIG_DIRS", base + "/system-config");
        qunsetenv("XDG_CURRENT_DESKTOP");

        writeFile(root.filePath(QStringLiteral("data/mime/globs2")),
                  "50:application/x-yw-probe:*.ywprobe\n50:application/x-yw-orphan:*.yworphan\n");
        const QString script = root.filePath(QStringLiteral("record.sh"));
        writeFile(script, "#!/bin/sh\nout=\"$(dirname \"$0\")/$1.out\"\nshift\n"
                          "printf '%s\\n' \"$#\" \"$@\" > \"$out.part\" && mv \"$out.part\" \"$out\"\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        auto entry = [&](const char *id, const char *name, const char *icon) {
            writeFile(root.filePath(QStringLiteral("data/applications/%1.desktop").arg(QLatin1String(id))),
                      QByteArray("[Desktop Entry]\nType=Application\nName=") + name + "\nIcon=" + icon +
                          "\nExec=" + QFile::encodeName(script) + " " + id + " %f\nMimeType=application/x-yw-probe;\n");
        };
        entry("yw-probe-recorder", "记录器", "document-open");
        entry("yw-probe-second", "第二个程序", "");
        // The index update-desktop-database keeps; GIO finds programs by type through it.
        writeFile(root.filePath(QStringLiteral("data/applications/mimeinfo.cache")),
                  "[MIME Cache]\napplication/x-yw-probe=yw-probe-second.desktop;yw-probe-recorder.desktop;\n");
        writeFile(root.filePath(QStringLiteral("config/mimeapps.list")),
                  "[Default Applications]\napplication/x-yw-probe=yw-probe-recorder.desktop;\n");
    }

    QString outputOf(const char *id) const { return root.filePath(QLatin1String(id) + QStringLiteral(".out")); }
};

ProbeDesktop &desktop()
{
    static ProbeDesktop probe;
    return probe;
}

// Before main(): no library may have read the XDG folders yet.
const bool environmentSet = (desktop(), true);

} // namespace

TEST(DesktopPrograms, TypesComeFromTheMimeDatabaseAndProgramsFromTheDesktopEntries)
{
    ASSERT_TRUE(environmentSet);
    const QString probe = desktop().root.filePath(QStringLiteral("信.ywprobe"));
    const QString orphan = desktop().root.filePath(QStringLiteral("信.yworphan"));
    ASSERT_TRUE(writeFile(probe, "hello") && writeFile(orphan, "hello"));

    EXPECT_EQ(desktopprograms::contentTypeOf(probe), "application/x-yw-probe");
    const QList<ProgramChoice> programs = desktopprograms::programsFor(probe);
    ASSERT_EQ(programs.size(), 2);
    EXPECT_EQ(programs[0].id, QStringLiteral("yw-probe-recorder.desktop")); // the default first
    EXPECT_EQ(programs[0].name, QStringLiteral("记录器"));
    EXPECT_EQ(programs[0].iconName, QStringLiteral("document-open"));
    EXPECT_EQ(programs[1].id, QStringLiteral("yw-probe-second.desktop"));
    EXPECT_EQ(programs[1].name, QStringLiteral("第二个程序"));

    EXPECT_EQ(desktopprograms::contentTypeOf(orphan), "application/x-yw-orphan");
    EXPECT_TRUE(desktopprograms::programsFor(orphan).isEmpty());
    QtShell shell;
    EXPECT_EQ(shell.openWithDefaultProgram(orphan), OpenOutcome::NoProgram);
}

// A file name full of shell syntax reaches the program as one argument, unchanged, and runs nothing.
TEST(DesktopPrograms, TheFileReachesTheProgramAsOneArgumentWithoutAShell)
{
    const QString hostile =
        desktop().root.filePath(QStringLiteral("a b'c\"d $(touch 被执行) ;`touch 也被执行`.ywprobe"));
    ASSERT_TRUE(writeFile(hostile, "hello"));
    QtShell shell;

    ASSERT_EQ(shell.openWithDefaultProgram(hostile), OpenOutcome::Opened);
    ASSERT_TRUE(waitFor([] { return QFileInfo::exists(desktop().outputOf("yw-probe-recorder")); }));
    EXPECT_EQ(QString::fromUtf8(readFile(desktop().outputOf("yw-probe-recorder"))),
              QStringLiteral("1\n") + hostile + u'\n');

    ASSERT_TRUE(shell.openWith(QStringLiteral("yw-probe-second.desktop"), hostile));
    ASSERT_TRUE(waitFor([] { return QFileInfo::exists(desktop().outputOf("yw-probe-second")); }));
    EXPECT_EQ(QString::fromUtf8(readFile(desktop().outputOf("yw-probe-second"))),
              QStringLiteral("1\n") + hostile + u'\n');

    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("被执行"))));
    EXPECT_FALSE(QFileInfo::exists(desktop().root.filePath(QStringLiteral("被执行"))));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("也被执行"))));

    // Only ids of desktop entries name programs.
    for (const QString &id : {QStringLiteral("yw-probe-none.desktop"), QStringLiteral("../applications/x.desktop"),
                              QStringLiteral("/bin/sh"), QString()})
        EXPECT_FALSE(shell.openWith(id, hostile)) << id.toStdString();
}
