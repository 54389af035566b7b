#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;

namespace yw
{

class EditSession;
class Workspace;
class PersonValues;

// A contact box as a page builds it: the box, its selector and default caption; `menu` names the popup menu
// ("个话", "单话微Q", ...) and `offered` the items of that menu the box can show (all of them when empty).
struct ContactBoxSpec {
    QLineEdit *box = nullptr;
    QPushButton *selector = nullptr;
    QString defaultCaption;
    QString menu;
    QStringList offered;
};

// The contact boxes of the three information pages. A box shows one of a few contact fields; the selector button
// beside it names that field and pops up a menu of the fields the box can show. Choosing one switches the box,
// which is never an edit. The same field may show on page 0 and on page 1 or 2: typing into one box is echoed
// into the other page's box while both selectors name the same field.
class ContactSelectors : public QObject
{
    Q_OBJECT
public:
    ContactSelectors(Workspace &window, PersonValues &values);
    ~ContactSelectors() override;

    void addBox(int page, const ContactBoxSpec &spec);
    // The session whose editing makes typing into the page's boxes count.
    void setSession(int page, EditSession *session);

    QMenu *menu(const QString &name) const;

    // "ContactSwitchGuard": set while a switch rewrites a box, so its text change is not an edit.
    bool isSwitching() const { return m_switching; }
    void setSwitching(bool switching) { m_switching = switching; }

    // Every selector back to its default caption.
    void resetSelectors();
    // Puts into each box of the page the stored value of the field its selector names.
    void showContacts(int page);
    // The work items of the menus and the selectors that show a work field take the career prefix.
    void applyPrefix(const QString &prefix);
    // Empties the boxes of a page.
    void clearBoxes(int page);

private:
    struct Box;

    void buildMenus();
    void popUp(Box &box);
    void choose(const QString &menuName, QAction *item);
    void onTextChanged(Box &box, const QString &text);
    EditSession *sessionOf(int page) const;

    Workspace &m_window;
    PersonValues &m_values;
    std::vector<std::unique_ptr<Box>> m_boxes;
    QHash<QString, QMenu *> m_menus;
    QHash<int, EditSession *> m_sessions;
    bool m_switching = false;
};

} // namespace yw
