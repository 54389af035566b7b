#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QVariant>

class QComboBox;

namespace yw
{

class CareerPage;
class ContactSelectors;
class EditSessions;
class GeneralPage;
class TreeEditor;
class TreeModel;
class Workspace;
class PersonalPage;
class PersonValues;

// The three information pages as one unit: they share the current person's stored and edited values, the name,
// gender and birthday controls shown on two pages, and the contact selectors. Loads a person when the tree makes
// one current and empties the pages for a new person or when no database is open.
class PersonPages : public QObject
{
    Q_OBJECT
public:
    // The pages follow the tree: a person made current is loaded, a person being added empties them.
    PersonPages(Workspace &window, EditSessions &sessions, TreeModel &treeModel, TreeEditor &treeEditor,
                GeneralPage *general, PersonalPage *personal, CareerPage *career, QObject *parent);

    Workspace &window() const { return m_window; }
    EditSessions &sessions() const { return m_sessions; }
    PersonValues &values() const;
    ContactSelectors &contacts() const { return *m_contacts; }
    GeneralPage *general() const { return m_general; }
    PersonalPage *personal() const { return m_personal; }
    CareerPage *career() const { return m_career; }
    // Today by the environment's clock.
    QDate today() const;

    // The record with this number becomes the pages' stored values; the selectors return to their defaults.
    void loadPerson(int number);
    // Empties the pages: for a person being added (gender "男" or "女" preset) or when no database is open (empty).
    void blankPages(const QString &gender);
    // The person the pages showed has gone with a deleted branch: an open edit ends without writing and the pages
    // empty, so that nothing of the removed record can be saved anywhere. The user's own evaluation stays.
    void forgetRemovedPerson();

    // "姓名" and "性别" from the stored values into the boxes of both pages.
    void showNameAndGender();
    // The age, birthday, lunar text, zodiac animal and constellation of a birthday text on both pages.
    void showBirthdayBlock(const QString &birthdayText);
    // The career page's labels and the work contact captions for a career type; the career list shows the type
    // unless the user has just picked it there.
    void applyCareerLabels(const QString &type, bool selectItem = true);
    // Shows a gender in a gender list: "男" item 0, "女" item 1, "未知" item 2, anything else no selection.
    static void selectGender(QComboBox *list, const QString &gender);
    // After a save of "性别": every tree item of the current person takes the gender's images.
    void redrawGender(const QString &gender);
    // Writes one field of the current person at once, outside any edit, and keeps it as the stored value.
    bool writeNow(const QString &field, const QVariant &value);

private:
    // Empties the person pages, then tells the other person-bound pages through the current person. resetMine: no
    // database is open, or another one is about to be shown, so the user's own data go as well.
    void blank(const QString &gender, bool resetMine);
    Workspace &m_window;
    EditSessions &m_sessions;
    TreeModel &m_treeModel;
    GeneralPage *m_general;
    PersonalPage *m_personal;
    CareerPage *m_career;
    ContactSelectors *m_contacts;
};

} // namespace yw
