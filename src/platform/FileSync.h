#pragma once

#include <QString>

namespace yw::platform {

// Flushes the file's data to the disk before returning.
bool syncFile(const QString &path);
// Puts the file in place of the target in one step (the target may exist) and makes the rename durable.
bool replaceFile(const QString &source, const QString &target);

} // namespace yw::platform
