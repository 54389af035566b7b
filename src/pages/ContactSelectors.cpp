#include "pages/ContactSelectors.h"

#include "common/TextRules.h"
#include "pages/ByteLengthValidator.h"
#include "pages/ContactFields.h"
#include "pages/EditSession.h"
#include "store/PersonRecord.h"
#include "workspace/PersonValues.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

namespace yw
{

struct ContactSelectors::Box {
    int page = 0;
    QLineEdit *box = nullptr;
    QPushButton *selector = nullptr;
    QString defaultCaption;
    QString menu;
    QStringList offered;
    QList<Box *> partners; // boxes of the same menu on another page
};

namespace
{

// The popup menus and their items, by the items' own field names.
const QList<std::pair<QString, QStringList>> &menuItems()
{
    static const QList<std::pair<QString, QStringList>> menus = {
        {QStringLiteral("个话"), {F::个人电话, F::个人电话2}},
        {QStringLiteral("家话"), {F::家庭电话, F::家庭电话2}},
        {QStringLiteral("单话微Q"), {F::单位电话, F::单位电话2, F::客服微信, F::客服QQ}},
        {QStringLiteral("单邮"), {F::单位电邮, F::单位电邮2}},
        {QStringLiteral("单主"), {F::单位主页, F::单位主页2}},
        {QStringLiteral("微信QQ"), {F::微信号, F::QQ号}},
        {QStringLiteral("个邮"), {F::个人电邮, F::个人电邮2}},
        {QStringLiteral("个主"), {F::个人主页, F::个人主页2}},
    };
    return menus;
}

const char *const ItemField = "contactField";

} // namespace

ContactSelectors::ContactSelectors(Workspace &window, PersonValues &values)
    : QObject(window.widget()), m_window(window), m_values(values)
{
    buildMenus();
}

ContactSelectors::~ContactSelectors() = default;

void ContactSelectors::buildMenus()
{
    for (const auto &[name, fields] : menuItems()) {
        auto *menu = new QMenu(m_window.widget());
        menu->setObjectName(name);
        for (const QString &field : fields) {
            QAction *item = menu->addAction(field);
            item->setObjectName(name + u'/' + field);
            item->setProperty(ItemField, field);
            // A structured binding is captured by a copy of its own (not every compiler captures bindings).
            connect(item, &QAction::triggered, this, [this, menuName = name, item] { choose(menuName, item); });
        }
        m_menus.insert(name, menu);
    }
}

QMenu *ContactSelectors::menu(const QString &name) const
{
    return m_menus.value(name);
}

void ContactSelectors::addBox(int page, const ContactBoxSpec &spec)
{
    auto entry = std::make_unique<Box>();
    entry->page = page;
    entry->box = spec.box;
    entry->selector = spec.selector;
    entry->defaultCaption = spec.defaultCaption;
    entry->menu = spec.menu;
    entry->offered = spec.offered;
    for (const auto &[name, fields] : menuItems()) {
        if (name == spec.menu && spec.offered.isEmpty())
            entry->offered = fields;
    }
    QLineEdit *box = spec.box;
    QPushButton *selector = spec.selector;
    for (const std::unique_ptr<Box> &other : m_boxes) {
        if (other->menu == spec.menu && other->page != page) {
            other->partners.append(entry.get());
            entry->partners.append(other.get());
        }
    }
    selector->setText(spec.defaultCaption);
    // Every field a box can show has the same length.
    ByteLengthValidator::limitToField(box, contact::fieldOfCaption(spec.defaultCaption));
    Box *raw = entry.get();
    connect(selector, &QPushButton::clicked, this, [this, raw] { popUp(*raw); });
    connect(box, &QLineEdit::textChanged, this, [this, raw](const QString &text) { onTextChanged(*raw, text); });
    m_boxes.push_back(std::move(entry));
}

void ContactSelectors::setSession(int page, EditSession *session)
{
    m_sessions.insert(page, session);
}

EditSession *ContactSelectors::sessionOf(int page) const
{
    return m_sessions.value(page);
}

void ContactSelectors::popUp(Box &box)
{
    QMenu *menu = m_menus.value(box.menu);
    if (!menu)
        return;
    for (QAction *item : menu->actions())
        item->setVisible(box.offered.contains(item->property(ItemField).toString()));
    menu->popup(box.selector->mapToGlobal(QPoint(box.selector->width(), 0)));
}

void ContactSelectors::choose(const QString &menuName, QAction *item)
{
    // The box to switch is the one on the page being shown that offers the item; pages the menu does not serve
    // have none.
    const int page = m_window.currentPageIndex();
    const QString itemField = item->property(ItemField).toString();
    Box *target = nullptr;
    for (const std::unique_ptr<Box> &box : m_boxes) {
        if (box->page == page && box->menu == menuName && box->offered.contains(itemField))
            target = box.get();
    }
    if (!target)
        return;
    m_switching = true;
    target->selector->setText(item->text());
    const QString field = contact::fieldOfCaption(item->text());
    if (!field.isEmpty()) {
        EditSession *session = sessionOf(page);
        target->box->setText(session && session->isEditing() ? m_values.editedText(field) : m_values.storedText(field));
    }
    m_switching = false;
}

void ContactSelectors::onTextChanged(Box &box, const QString &text)
{
    EditSession *session = sessionOf(box.page);
    if (m_switching || !session || !session->markDirty())
        return;
    const QString trimmed = text::trimLine(text);
    const QString caption = box.selector->text();
    const QString field = contact::fieldOfCaption(caption);
    if (!field.isEmpty())
        session->recordChange(field, trimmed);
    // The partner's page is not being edited, so the echo only keeps both displays equal.
    for (Box *partner : box.partners) {
        if (partner->selector->text() == caption) {
            partner->box->setText(trimmed);
            break;
        }
    }
}

void ContactSelectors::resetSelectors()
{
    for (const std::unique_ptr<Box> &box : m_boxes)
        box->selector->setText(box->defaultCaption);
}

void ContactSelectors::showContacts(int page)
{
    for (const std::unique_ptr<Box> &box : m_boxes) {
        if (box->page != page)
            continue;
        const QString field = contact::fieldOfCaption(box->selector->text());
        if (!field.isEmpty())
            box->box->setText(m_values.storedText(field));
    }
}

void ContactSelectors::applyPrefix(const QString &prefix)
{
    for (QMenu *menu : std::as_const(m_menus)) {
        for (QAction *item : menu->actions())
            item->setText(contact::captionOf(item->property(ItemField).toString(), prefix));
    }
    for (const std::unique_ptr<Box> &box : m_boxes)
        box->selector->setText(contact::renamedForPrefix(box->selector->text(), prefix));
}

void ContactSelectors::clearBoxes(int page)
{
    for (const std::unique_ptr<Box> &box : m_boxes) {
        if (box->page == page)
            box->box->clear();
    }
}

} // namespace yw
