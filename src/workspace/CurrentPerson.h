#pragma once

#include "workspace/PersonValues.h"

#include <QObject>
#include <QString>

namespace yw
{

// The person the pages show, owned in one place: the item number, the path shown in the status bar, the record's
// values as the pages keep them, and which page (if any) is being edited. The tree makes a person current; the
// pages observe this object instead of the tree and of each other.
class CurrentPerson : public QObject
{
    Q_OBJECT
public:
    explicit CurrentPerson(QObject *parent = nullptr) : QObject(parent) {}

    // The item number of the person shown; 0 when none is.
    int itemNumber() const { return m_number; }
    bool isShown() const { return m_number > 0; }
    // "当前人员路径：" and the tree path of the person; empty when none is shown.
    const QString &pathText() const { return m_pathText; }
    void setPathText(const QString &text) { m_pathText = text; }

    // The stored and edited values of the person's fields, shared by the pages that show the same fields.
    PersonValues &values() { return m_values; }

    // The edit slot (EditSessions::Slot) of the page being edited; 0 while every page is viewing. While a page is
    // edited the current person does not change.
    int editingSlot() const { return m_editingSlot; }
    bool isEditing() const { return m_editingSlot != 0; }
    // A page starts (true) or ends (false) its edit.
    void setEditing(int slot, bool editing);

    // Makes the person current and tells the pages, which read it at once.
    void show(int itemNumber, const QString &pathText);
    // No person is current any more (the pages keep what they show until they are blanked).
    void forget();
    // The pages are emptied: for a new person (gender of the new item) or for none (gender empty, resetMine when
    // the user's own values are emptied too, as when a database closes).
    void blank(const QString &gender, bool resetMine);

Q_SIGNALS:
    void shown(int itemNumber);
    void blanked(const QString &gender, bool resetMine);
    void editingChanged(bool editing);

private:
    int m_number = 0;
    QString m_pathText;
    PersonValues m_values;
    int m_editingSlot = 0;
};

} // namespace yw
