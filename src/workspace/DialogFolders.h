#pragma once

#include <QString>

namespace yw
{

class AppSettings;
class Workspace;

// The kinds of file a dialog asks for; each remembers the folder it was last used in.
enum class FileKind {
    Table,      // Excel workbooks and other table files, imported or exported
    Contacts,   // vCard and contact CSV files
    Picture,    // portraits, product pictures, related pictures
    Document,   // related documents
    Media,      // related sound and video files
    Attachment, // mail attachments
    Copy,       // copies of related files ("另存为")
};

// Where a file dialog starts and what name it proposes: the folder last used for that kind of file while it
// still exists, else the user's own folder (documents, else home). The folders live in the settings file under
// the section "ZJML", one entry per kind.
class DialogFolders
{
public:
    // fallbackFolder: where a kind without a usable remembered folder starts (the shell's documentsFolder()).
    DialogFolders(AppSettings &settings, const QString &fallbackFolder);
    // The window's settings file, with the shell's documents folder as the fallback.
    explicit DialogFolders(Workspace &window);

    // The folder to start in, without a trailing "/".
    QString folderFor(FileKind kind) const;
    // The folder to start in followed by the proposed name made safe (safeFileName) and the program's own
    // extension (with its dot); only the folder, with a trailing "/", when no name is left.
    QString proposal(FileKind kind, const QString &name, const QString &extension = {}) const;
    // Notes the folder holding the file the user chose (or the folder itself when a folder was chosen).
    void remember(FileKind kind, const QString &chosenPath);

    // A name that stays one file name in the start folder whatever the data holds: no folder separators, no
    // control characters, no leading dots (no hidden file, no ".."), blanks trimmed, at most 200 UTF-8 bytes.
    static QString safeFileName(const QString &name);

private:
    AppSettings &m_settings;
    QString m_fallback;
};

} // namespace yw
