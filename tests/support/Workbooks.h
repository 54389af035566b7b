#pragma once

#include "excel/WorkbookBridge.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <vector>

namespace yw::test
{

// A workbook of text rows written by the bridge, in the format its file name says; the path.
inline QString writeBook(const QString &path, const std::vector<QStringList> &rows)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto book = WorkbookBridge::standard().create(*bookFormatOfPath(path));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[size_t(r)].size(); ++c)
            book->writeText(r, c, rows[size_t(r)].at(c));
    QString error;
    EXPECT_TRUE(book->save(path, &error)) << error.toStdString();
    return path;
}

} // namespace yw::test
