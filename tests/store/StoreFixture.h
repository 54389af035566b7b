#pragma once

#include "store/PersonStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <initializer_list>

// A temporary folder with a freshly created store, open in the given mode.
class StoreFixture : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    yw::PersonStore store;

    QString path(const QString &name = QStringLiteral("测试.edb")) const { return dir.filePath(name); }

    void createOpen(yw::ShareMode mode = yw::ShareMode::Shared, const QString &name = QStringLiteral("测试.edb"))
    {
        ASSERT_TRUE(store.create(path(name)));
        ASSERT_EQ(store.open(path(name), QString(), mode), yw::OpenResult::Success);
    }

    // Appends one record per number, named "人N", in the given order.
    void addNumbered(std::initializer_list<int> numbers)
    {
        for (int n : numbers) {
            yw::PersonRecord r;
            r.setValue(yw::F::项目编号, n);
            r.setValue(yw::F::项目名称, QStringLiteral("人%1").arg(n));
            ASSERT_TRUE(store.appendRecord(r));
        }
    }

    static QByteArray fileBytes(const QString &p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};
