#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace yw
{

enum class MessageIcon { None, Information, Question, Warning, Stop };
// YesNoDefaultNo: a question whose "是" cannot be undone, so Enter answers "否".
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, YesNoDefaultNo };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// Who protects an existing file named in a save dialog: the dialog asks before replacing it, or the caller
// checks the name it finally uses (when it changes the chosen name, for example by adding an extension).
enum class OverwriteCheck { ByDialog, ByCaller };

// One entry of a list to choose from: its text (shown as plain text) and an icon (a theme icon name or an icon
// file's path; may be empty).
struct ChoiceEntry {
    QString text;
    QString iconName;
};

// Every file dialog, message box, password prompt and colour picker of the program goes through this interface,
// so that tests can answer them from a script. Filters use the Qt form "描述 (*.ext)"; a cancelled dialog gives
// an empty name, an empty list or no value.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    virtual QString openFile(const QString &title, const QString &folder, const QString &filter) = 0;
    virtual QStringList openFiles(const QString &title, const QString &folder, const QString &filter) = 0;
    virtual QString saveFile(const QString &title, const QString &folder, const QString &filter,
                             OverwriteCheck check) = 0;
    virtual MessageAnswer message(const QString &title, const QString &text, MessageIcon icon,
                                  MessageButtons buttons) = 0;
    // The typed text, or no value when the prompt is cancelled. The text is never echoed on screen.
    virtual std::optional<QString> password(const QString &title, const QString &label) = 0;
    // A colour as 0xRRGGBB, or no value when the picker is cancelled.
    virtual std::optional<quint32> colour(quint32 initialRgb) = 0;
    // The index of the entry the user picks from the list, or no value when the dialog is cancelled.
    virtual std::optional<int> choose(const QString &title, const QString &label,
                                      const QList<ChoiceEntry> &entries) = 0;

    // The three kinds of message the program uses: information ("提示", OK), question ("询问", Yes/No, true on
    // Yes) and serious failure ("错误", stop icon).
    void inform(const QString &text) { message(infoTitle(), text, MessageIcon::Information, MessageButtons::Ok); }
    bool ask(const QString &text)
    {
        return message(questionTitle(), text, MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes;
    }
    void fail(const QString &text) { message(errorTitle(), text, MessageIcon::Stop, MessageButtons::Ok); }

    static QString infoTitle() { return QStringLiteral("提示"); }
    static QString questionTitle() { return QStringLiteral("询问"); }
    static QString errorTitle() { return QStringLiteral("错误"); }
};

} // namespace yw
