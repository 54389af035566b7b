#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace yw::test
{

namespace
{

template <typename T> std::optional<T> takeFront(std::deque<T> &queue)
{
    if (queue.empty())
        return std::nullopt;
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

} // namespace

QString ScriptedDialogs::openFile(const QString &title, const QString &folder, const QString &filter)
{
    fileDialogs.push_back({QStringLiteral("open"), title, folder, filter});
    if (onFileDialog)
        onFileDialog(fileDialogs.back());
    if (auto name = takeFront(fileNames))
        return *name;
    unscripted(QStringLiteral("打开文件"), title, folder);
    return {};
}

QStringList ScriptedDialogs::openFiles(const QString &title, const QString &folder, const QString &filter)
{
    fileDialogs.push_back({QStringLiteral("openMany"), title, folder, filter});
    if (onFileDialog)
        onFileDialog(fileDialogs.back());
    if (auto names = takeFront(fileLists))
        return *names;
    unscripted(QStringLiteral("打开多个文件"), title, folder);
    return {};
}

QString ScriptedDialogs::saveFile(const QString &title, const QString &folder, const QString &filter, OverwriteCheck)
{
    fileDialogs.push_back({QStringLiteral("save"), title, folder, filter});
    if (onFileDialog)
        onFileDialog(fileDialogs.back());
    if (auto name = takeFront(fileNames))
        return *name;
    unscripted(QStringLiteral("保存文件"), title, folder);
    return {};
}

MessageAnswer ScriptedDialogs::message(const QString &title, const QString &text, MessageIcon icon,
                                       MessageButtons buttons)
{
    messages.push_back({title, text, icon, buttons});
    if (onMessage)
        onMessage(messages.back());
    if (buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    if (auto answer = takeFront(messageAnswers))
        return *answer;
    unscripted(QStringLiteral("消息"), title, text);
    return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoDefaultNo ? MessageAnswer::No
                                                                                         : MessageAnswer::Cancel;
}

std::optional<QString> ScriptedDialogs::password(const QString &, const QString &label)
{
    passwordPrompts.push_back(label);
    if (auto typed = takeFront(passwords))
        return *typed;
    unscripted(QStringLiteral("密码"), QString(), label);
    return std::nullopt;
}

std::optional<quint32> ScriptedDialogs::colour(quint32)
{
    if (auto chosen = takeFront(colours))
        return *chosen;
    unscripted(QStringLiteral("颜色"), QString(), QString());
    return std::nullopt;
}

std::optional<int> ScriptedDialogs::choose(const QString &title, const QString &label,
                                           const QList<ChoiceEntry> &entries)
{
    QStringList shown;
    for (const ChoiceEntry &entry : entries)
        shown << entry.text;
    choices.push_back({title, label, shown});
    if (auto picked = takeFront(choiceAnswers))
        return *picked;
    unscripted(QStringLiteral("选择"), title, label);
    return std::nullopt;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList all;
    for (const Message &m : messages)
        all << m.text;
    return all;
}

QString ScriptedDialogs::lastText() const
{
    return messages.empty() ? QString() : messages.back().text;
}

void ScriptedDialogs::unscripted(const QString &kind, const QString &title, const QString &text)
{
    ++unexpected;
    if (failOnUnscripted)
        ADD_FAILURE() << "a dialog the test did not script: " << kind.toStdString() << " \"" << title.toStdString()
                      << "\" " << text.toStdString();
}

void ScriptedDialogs::clearRecords()
{
    messages.clear();
    fileDialogs.clear();
    passwordPrompts.clear();
    choices.clear();
    unexpected = 0;
}

} // namespace yw::test
