#pragma once

#include "platform/Dialogs.h"

#include <deque>
#include <functional>
#include <vector>

namespace yw::test
{

// Dialogs for tests: every message is recorded, every answer comes from a queue filled by the test. A dialog met
// with an empty queue is answered as if the user cancelled it (a message with OK only is confirmed), is counted as
// unexpected and fails the running test, naming the dialog; a test that means to leave dialogs unanswered says so
// with `failOnUnscripted = false`.
class ScriptedDialogs : public Dialogs
{
public:
    struct Message {
        QString title;
        QString text;
        MessageIcon icon;
        MessageButtons buttons;
    };
    struct FileDialog {
        QString kind; // "open", "openMany" or "save"
        QString title;
        QString folder;
        QString filter;
    };
    struct Choice {
        QString title;
        QString label;
        QStringList entries;
    };

    std::deque<MessageAnswer> messageAnswers;
    std::deque<QString> fileNames;
    std::deque<QStringList> fileLists;
    std::deque<std::optional<QString>> passwords;
    std::deque<std::optional<quint32>> colours;
    std::deque<std::optional<int>> choiceAnswers; // the index picked, or no value for a cancelled list

    std::vector<Message> messages;
    std::vector<FileDialog> fileDialogs;
    std::vector<QString> passwordPrompts;
    std::vector<Choice> choices;
    int unexpected = 0;
    bool failOnUnscripted = true;

    // Runs inside every message before it is answered, e.g. to look at the window while the message is up.
    std::function<void(const Message &)> onMessage;
    // Runs inside every file dialog before it is answered.
    std::function<void(const FileDialog &)> onFileDialog;

    QString openFile(const QString &title, const QString &folder, const QString &filter) override;
    QStringList openFiles(const QString &title, const QString &folder, const QString &filter) override;
    QString saveFile(const QString &title, const QString &folder, const QString &filter, OverwriteCheck check) override;
    MessageAnswer message(const QString &title, const QString &text, MessageIcon icon, MessageButtons buttons) override;
    std::optional<QString> password(const QString &title, const QString &label) override;
    std::optional<quint32> colour(quint32 initialRgb) override;
    std::optional<int> choose(const QString &title, const QString &label, const QList<ChoiceEntry> &entries) override;

    // The texts of all messages so far, in order.
    QStringList texts() const;
    QString lastText() const;
    void clearRecords();

private:
    void unscripted(const QString &kind, const QString &title, const QString &text);
};

} // namespace yw::test
