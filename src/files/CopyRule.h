#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace yw
{

struct FileProgress;

// The copy rule of the related-files folder: a file is brought in under its own name, cut to its last 20 bytes,
// or under a numbered name "(1)", "(2)", … when that name is taken by other content; a file of the same content
// already there (found by MD5) is used instead of a second copy. So the same document added twice, from anywhere,
// is one file, and different documents of the same name are kept side by side.
//
// Safe to run on a worker thread: it touches nothing but the files.
class CopyRule
{
public:
    static constexpr int NameBytes = 20;

    // The name a file takes in the folder. Every separator of the memo lists ("◎", "⊙", "■", "◇", "□") becomes
    // "_" first, since the name ends up inside such a list, which has no escape. Then the part before the last "."
    // is cut to its last 20 GB18030 bytes, never inside a character; the extension keeps its letters as written.
    // A name without "." (or whose only "." is its first character) keeps its whole name, cut the same way, and
    // gets no extension.
    struct Name {
        QString base;
        QString extension;
        bool hasExtension = false;
        // numbered(0) is the plain name; numbered(i) puts "(i)" after the base.
        QString numbered(int i) const;
    };
    static Name nameFor(const QString &fileName);
    // The last maxBytes GB18030 bytes of a text, moved forward to a character boundary.
    static QString lastBytes(const QString &text, int maxBytes);

    enum class Status { Copied, Reused, Failed, Cancelled };
    struct Outcome {
        Status status = Status::Failed;
        QString path; // the file in the folder when copied or reused
    };
    // Brings the file into the folder (ending in "/", created when missing).
    static Outcome copyInto(const QString &folder, const QString &source, FileProgress *progress = nullptr);

    // MD5 of a file's content; no value when it cannot be read or the work was cancelled.
    static std::optional<QByteArray> md5(const QString &path, FileProgress *progress = nullptr);
    // Writes a copy of source to target through a temporary file in the target's folder that replaces target
    // only when it is complete, so target ends whole, either the old one or the copy. False when the source cannot
    // be read, the copy cannot be written or the work was cancelled.
    static bool copyFile(const QString &source, const QString &target, FileProgress *progress = nullptr);
};

} // namespace yw
