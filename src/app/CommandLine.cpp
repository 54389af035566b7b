#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

namespace yw
{

namespace
{

struct Parser {
    QCommandLineParser parser;
    QCommandLineOption help;
    QCommandLineOption version;

    Parser()
        : help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("显示本帮助并退出。")),
          version({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("显示版本号并退出。"))
    {
        parser.setApplicationDescription(QStringLiteral("我的缘网簿：个人人际关系数据库。"));
        parser.addOption(help);
        parser.addOption(version);
        parser.addPositionalArgument(QStringLiteral("文件"), QStringLiteral("要打开的缘网簿数据库文件（.edb）。"),
                                     QStringLiteral("[文件]"));
    }
};

// A file manager may hand over a file:// address instead of a path.
QString absolutePathOf(const QString &argument)
{
    const QString path = argument.startsWith(QLatin1String("file:")) ? QUrl(argument).toLocalFile() : argument;
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

} // namespace

QString CommandLine::version()
{
    return QStringLiteral(YW_VERSION);
}

bool CommandLine::asksForTextOnly(const QStringList &arguments)
{
    Parser p;
    p.parser.parse(arguments);
    return p.parser.isSet(p.help) || p.parser.isSet(p.version);
}

CommandLine CommandLine::parse(const QStringList &arguments)
{
    Parser p;
    const bool parsed = p.parser.parse(arguments);
    CommandLine line;
    if (p.parser.isSet(p.help)) {
        line.action = Action::Help;
        line.text = p.parser.helpText();
        return line;
    }
    if (p.parser.isSet(p.version)) {
        line.action = Action::Version;
        line.text = QStringLiteral("%1 %2\n").arg(QStringLiteral("我的缘网簿"), version());
        return line;
    }
    const QStringList files = p.parser.positionalArguments();
    if (!parsed || files.size() > 1) {
        line.action = Action::Error;
        line.text = (parsed ? QStringLiteral("只能指定一个数据库文件。") : p.parser.errorText()) +
                    QStringLiteral("\n请用 --help 查看用法。\n");
        return line;
    }
    if (!files.isEmpty())
        line.file = absolutePathOf(files.first());
    return line;
}

} // namespace yw
