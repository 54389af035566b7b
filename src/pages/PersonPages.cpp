#include "pages/PersonPages.h"

#include "pages/BirthdayBlock.h"
#include "pages/CareerPage.h"
#include "pages/CareerTypes.h"
#include "pages/ContactSelectors.h"
#include "pages/EditSession.h"
#include "pages/EditSessions.h"
#include "pages/GeneralPage.h"
#include "pages/PersonalPage.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "store/PersonFields.h"
#include "tree/TreeEditor.h"
#include "tree/TreeModel.h"
#include "workspace/AppState.h"
#include "workspace/CurrentPerson.h"
#include "workspace/MainPage.h"
#include "workspace/PersonValues.h"
#include "workspace/Workspace.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

namespace yw
{

namespace
{

} // namespace

PersonPages::PersonPages(Workspace &window, EditSessions &sessions, TreeModel &treeModel, TreeEditor &treeEditor,
                         GeneralPage *general, PersonalPage *personal, CareerPage *career, QObject *parent)
    : QObject(parent), m_window(window), m_sessions(sessions), m_treeModel(treeModel), m_general(general),
      m_personal(personal), m_career(career), m_contacts(new ContactSelectors(window, sessions.personValues()))
{
    setObjectName(QStringLiteral("人员信息页"));
    m_general->attach(*this);
    m_personal->attach(*this);
    m_career->attach(*this);
    connect(&window.currentPerson(), &CurrentPerson::shown, this, &PersonPages::loadPerson);
    connect(&treeEditor, &TreeEditor::newPersonStarted, this, &PersonPages::blankPages);
    connect(&treeEditor, &TreeEditor::shownPersonRemoved, this, &PersonPages::forgetRemovedPerson);
}

PersonValues &PersonPages::values() const
{
    return m_sessions.personValues();
}

QDate PersonPages::today() const
{
    return m_window.clock().today();
}

void PersonPages::loadPerson(int number)
{
    values().load(m_window.store(), number, PersonValues::informationFields());
    m_contacts->resetSelectors();
    m_personal->resetEnglishNameCaption();
}

void PersonPages::blankPages(const QString &gender)
{
    blank(gender, gender.isEmpty());
}

void PersonPages::forgetRemovedPerson()
{
    if (EditSession *editing = m_sessions.editingSession())
        editing->cancel();
    blank(QString(), false);
}

void PersonPages::blank(const QString &gender, bool resetMine)
{
    m_window.selectPage(0);
    m_contacts->resetSelectors();
    m_personal->resetEnglishNameCaption();
    values().clear(PersonValues::informationFields());
    values().setStored(F::性别, gender);
    selectGender(m_general->genderList(), gender);
    selectGender(m_personal->genderList(), gender);
    m_general->blank();
    for (int page : {0, 1, 2, 3, 4, 5, 6, 9})
        m_window.page(page)->clearFilled();
    m_window.currentPerson().blank(gender, resetMine);
}

void PersonPages::showNameAndGender()
{
    const QString name = values().storedText(F::姓名);
    m_general->nameBox()->setText(name);
    m_personal->nameBox()->setText(name);
    const QString gender = values().storedText(F::性别);
    selectGender(m_general->genderList(), gender);
    selectGender(m_personal->genderList(), gender);
}

void PersonPages::selectGender(QComboBox *list, const QString &gender)
{
    // Any other value (empty, or one no page writes) shows no selection rather than another person's gender.
    list->setCurrentIndex(list->findText(gender, Qt::MatchExactly));
}

void PersonPages::showBirthdayBlock(const QString &birthdayText)
{
    const BirthdayView view = BirthdayBlock::view(birthdayText, values().stored(F::显示农历).toBool(), today());
    m_general->showAge(view);
    m_personal->showBirthday(view, values().stored(F::生日准确).toBool());
}

void PersonPages::applyCareerLabels(const QString &type, bool selectItem)
{
    m_career->showCareerType(type, selectItem);
    if (const std::optional<CareerLabels> labels = CareerTypes::labels(type))
        m_contacts->applyPrefix(labels->prefix);
}

void PersonPages::redrawGender(const QString &gender)
{
    m_treeModel.setGenderOfInstances(m_window.currentPerson().itemNumber(), gender);
}

bool PersonPages::writeNow(const QString &field, const QVariant &value)
{
    const int number = m_window.currentPerson().itemNumber();
    if (!m_window.state().databaseOpen)
        return false;
    const WriteResult result = PersonFields(m_window.store()).write(number, {{field, value}});
    if (result == WriteResult::PersonGone)
        return false;
    if (result == WriteResult::Failed) {
        m_window.dialogs().fail(QStringLiteral("数据保存失败，所做的修改尚未写入数据库。"));
        return false;
    }
    values().setStored(field, value);
    m_sessions.noteSaved(number, {{field, value}});
    return true;
}

} // namespace yw
