#pragma once

#include "store/PersonStore.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace yw::test
{

// A database file written for a test, record by record, the way the program writes one: tree fields through
// TreeStore, the rest by typed field name. Every step that fails adds a failure to the running test, naming the
// record and the store's error, and the builder goes on, so a fixture needs no checks of its own.
//
//     DatabaseBuilder db(h.dataPath(QStringLiteral("a.edb")));
//     db.person(1, QStringLiteral("我"), Gender::Male, 1).children({2, 3});
//     db.group(2, QStringLiteral("同学")).children({3});
//     db.person(3, QStringLiteral("张三"), Gender::Female).with(F::出生日, QStringLiteral("1990年1月1日"));
//     open(db.close());
//
// A record's number is the item number; top is its top-level position (0: listed by a parent only). Records are
// appended in the order they are added. Children may name records added later, or none at all.
class DatabaseBuilder
{
public:
    using Fields = std::vector<std::pair<QString, QVariant>>;

    // One record of the file; each call writes at once.
    class Record
    {
    public:
        // The child list, encoded as the program stores it.
        Record &children(const std::vector<int> &numbers);
        // The stored bytes of the child list as they are, for lists no writer of the program leaves behind.
        Record &rawChildren(const QByteArray &bytes);
        Record &with(FieldId field, const QVariant &value);
        // Several fields in one write; nothing for an empty list.
        Record &with(const Fields &fields);

        int number() const { return m_number; }

    private:
        friend class DatabaseBuilder;
        Record(DatabaseBuilder &db, int number) : m_db(db), m_number(number) {}

        DatabaseBuilder &m_db;
        int m_number;
    };

    // Creates the file (and its folder), replacing any file of that name, and opens it shared.
    explicit DatabaseBuilder(const QString &path);
    // An existing file, opened to change it.
    static DatabaseBuilder reopen(const QString &path);
    DatabaseBuilder(const DatabaseBuilder &) = delete;
    DatabaseBuilder &operator=(const DatabaseBuilder &) = delete;

    // gender is one of Gender::Male, Female, Unknown, Group (or any text, for files the program would not write).
    Record person(int number, const QString &caption, const QString &gender, int top = 0);
    Record group(int number, const QString &caption, int top = 0)
    {
        return person(number, caption, Gender::Group, top);
    }
    // A record already in the file, to write more to it.
    Record record(int number);

    // Protects the file with the password from here on (PersonStore::setPassword); an empty text removes it.
    void protect(const QString &password);

    QString path() const { return m_path; }
    // For what the builder does not cover; the file stays open until close().
    PersonStore &store() { return m_store; }
    // Closes the file, so that the program under test may open it, and returns its path.
    QString close();

private:
    struct Reopen {
    };
    DatabaseBuilder(const QString &path, Reopen);
    // Makes the record current; false (and a failure) when it is not in the file.
    bool find(int number, const char *step);
    void fail(int number, const char *step) const;

    QString m_path;
    PersonStore m_store;
};

} // namespace yw::test
