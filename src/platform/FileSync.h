#pragma once

#include <QString>

namespace yw::platform
{

// Flushes the file's data to the disk before returning.
bool syncFile(const QString &path);
// Puts the file in place of the target in one step (the target may exist) and makes the rename durable.
bool replaceFile(const QString &source, const QString &target);
// Makes a new, empty file at path whose permissions are at most those of the file model (its read and write bits;
// owner-only when model cannot be read). The mode is given at creation, so no byte written later is ever readable
// more widely than the model. Fails when anything, a link included, is at path already. For every file that holds
// a database's contents: a copy must not be easier to read than the original.
bool createFileNoWiderThan(const QString &path, const QString &model, QString *error = nullptr);

} // namespace yw::platform
