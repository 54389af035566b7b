#include "support/DatabaseBuilder.h"

#include "tree/ChildList.h"
#include "tree/TreeStore.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace yw::test
{

DatabaseBuilder::DatabaseBuilder(const QString &path) : m_path(path)
{
    QString error;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !m_store.create(path, &error)) {
        ADD_FAILURE() << "cannot create the database " << path.toStdString() << ": " << error.toStdString();
        return;
    }
    const OpenResult opened = m_store.open(path, {}, ShareMode::Shared);
    if (opened != OpenResult::Success)
        ADD_FAILURE() << "cannot open the new database " << path.toStdString() << " (" << int(opened) << ")";
}

DatabaseBuilder::DatabaseBuilder(const QString &path, Reopen) : m_path(path)
{
    const OpenResult opened = m_store.open(path, {}, ShareMode::Shared);
    if (opened != OpenResult::Success)
        ADD_FAILURE() << "cannot open the database " << path.toStdString() << " (" << int(opened) << ")";
}

DatabaseBuilder DatabaseBuilder::reopen(const QString &path)
{
    return DatabaseBuilder(path, Reopen{});
}

DatabaseBuilder::Record DatabaseBuilder::person(int number, const QString &caption, const QString &gender, int top)
{
    if (!TreeStore(m_store).addRecord(number, caption, gender, top))
        fail(number, "adding the record");
    return Record(*this, number);
}

DatabaseBuilder::Record DatabaseBuilder::record(int number)
{
    find(number, "finding the record");
    return Record(*this, number);
}

void DatabaseBuilder::protect(const QString &password)
{
    QString error;
    if (!m_store.setPassword(password, &error))
        ADD_FAILURE() << "cannot protect the database " << m_path.toStdString() << ": " << error.toStdString();
}

QString DatabaseBuilder::close()
{
    m_store.close();
    return m_path;
}

bool DatabaseBuilder::find(int number, const char *step)
{
    if (!m_store.isOpen() || !m_store.findRecord(number)) {
        fail(number, step);
        return false;
    }
    return true;
}

void DatabaseBuilder::fail(int number, const char *step) const
{
    ADD_FAILURE() << "database " << m_path.toStdString() << ", record " << number << ": " << step
                  << " failed: " << m_store.lastError().toStdString();
}

DatabaseBuilder::Record &DatabaseBuilder::Record::children(const std::vector<int> &numbers)
{
    return rawChildren(childlist::encode(numbers));
}

DatabaseBuilder::Record &DatabaseBuilder::Record::rawChildren(const QByteArray &bytes)
{
    if (!TreeStore(m_db.m_store).writeChildren(m_number, bytes))
        m_db.fail(m_number, "writing the child list");
    return *this;
}

DatabaseBuilder::Record &DatabaseBuilder::Record::with(FieldId field, const QVariant &value)
{
    if (m_db.find(m_number, "finding the record") && !m_db.m_store.write(field, value))
        m_db.fail(m_number, qPrintable(QStringLiteral("writing ") + field.name()));
    return *this;
}

DatabaseBuilder::Record &DatabaseBuilder::Record::with(const Fields &fields)
{
    if (!fields.empty() && m_db.find(m_number, "finding the record") && !m_db.m_store.write(fields))
        m_db.fail(m_number, "writing the fields");
    return *this;
}

} // namespace yw::test
