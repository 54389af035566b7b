#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>
#include <vector>

namespace yw
{

class PersonStore;

using FieldChanges = std::vector<std::pair<QString, QVariant>>;

// The fields of one record as the edit-session pages keep them. The stored value is the field as last read from or
// written to the record; the edited value is the working copy a page changes between start and save or cancel.
// A field shown on two pages has one stored and one edited value, shared by both. Values always have their
// field's type (text, logical, integer or byte block); a field never set reads as its empty value.
class PersonValues
{
public:
    // The fields of the three information pages, in the order they are read when a person becomes current.
    static const QStringList &informationFields();

    // Reads the fields of the record with the item number into the stored values; a record that has gone meanwhile
    // reads as empty.
    void load(PersonStore &store, int itemNumber, const QStringList &fields);
    // Every listed field's stored value becomes its empty value; edited values are dropped.
    void clear(const QStringList &fields);

    QVariant stored(const QString &field) const;
    QString storedText(const QString &field) const { return stored(field).toString(); }
    void setStored(const QString &field, const QVariant &value);

    // The edited value; the stored one while the field is not being edited.
    QVariant edited(const QString &field) const;
    QString editedText(const QString &field) const { return edited(field).toString(); }
    void setEdited(const QString &field, const QVariant &value);
    bool isBeingEdited(const QString &field) const { return m_edited.contains(field); }

    // Start: each field's edited value becomes its stored value.
    void beginEditing(const QStringList &fields);
    // Save and cancel: the edited values of the fields are dropped.
    void discardEdited(const QStringList &fields);

    // The fields whose edited value differs from the stored one, in the order given. Texts compare exactly
    // (case-sensitive), integers and logicals by value, byte blocks by length and bytes.
    FieldChanges changes(const QStringList &fields) const;
    // The written values become the stored ones.
    void commit(const FieldChanges &written);

    static bool sameValue(const QString &field, const QVariant &a, const QVariant &b);
    static QVariant emptyValueOf(const QString &field);

private:
    QHash<QString, QVariant> m_stored;
    QHash<QString, QVariant> m_edited;
};

} // namespace yw
