#pragma once

#include "workspace/MainPage.h"

#include <QByteArray>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace yw
{

class CoverLabel;
class EditSession;
class PersonForm;
class PersonPages;
class StarRow;
class SpinButtons;
struct BirthdayView;

// Page 0 of the main tab, "一般信息": name, gender, age, marital status, form of address, relation, addresses,
// general notes, the portrait and the most used contact fields. The first page shown for every person.
class GeneralPage : public MainPage
{
    Q_OBJECT
public:
    explicit GeneralPage(QWidget *parent = nullptr);

    // Joins the page to the other information pages and to its edit session.
    void attach(PersonPages &pages);
    EditSession *session() const { return m_session; }

    QLineEdit *nameBox() const { return m_name; }
    QComboBox *genderList() const { return m_gender; }
    // The page's controls as its table makes them.
    PersonForm &form() const { return *m_form; }

    // Every control from the stored values of the current person.
    void showPage();
    // The age part of the birthday display.
    void showAge(const BirthdayView &view);
    // Empties the page's controls (blank-pages).
    void blank();

    // The due marker "事务图片框": whether the current person has a current event due today. Set by the events
    // page, which owns the lists; a click on it asks for the events page.
    void showEventMarker(bool due);
    bool eventMarkerShowsDue() const { return m_eventMarkerDue; }
    QToolButton *eventMarker() const { return m_eventMarker; }
    // The customer marker "客户图片框": one picture while "客户类别" is empty, another once the person is a
    // customer of some kind. Set by the customer page; a click on it asks for the customer page.
    void showCustomerMarker(bool customer);
    bool customerMarkerShowsCustomer() const { return m_customerMarkerShown; }
    QToolButton *customerMarker() const { return m_customerMarker; }

Q_SIGNALS:
    void eventMarkerClicked();
    void customerMarkerClicked();

protected:
    void fillWithCurrentPerson() override { showPage(); }

private:
    void build();
    void connectInputs();
    void placeAgeUnit(const QString &ageText);
    void onAgeTextChanged(const QString &text);
    void stepAge(int step);
    void showPortrait(const QByteArray &bytes);
    void onPortraitButton();
    void importPortrait();
    void exportPortrait();

    PersonForm *m_form;
    PersonPages *m_pages = nullptr;
    EditSession *m_session = nullptr;
    QWidget *m_area = nullptr;
    CoverLabel *m_cover = nullptr;
    QPushButton *m_modify = nullptr;
    QPushButton *m_cancel = nullptr;

    QLineEdit *m_name = nullptr;
    QComboBox *m_gender = nullptr;
    QFrame *m_ageFrame = nullptr;
    QLineEdit *m_age = nullptr;
    SpinButtons *m_ageSpinner = nullptr;
    QLabel *m_ageUnit = nullptr;
    QLabel *m_portrait = nullptr;
    QPushButton *m_portraitButton = nullptr;
    StarRow *m_stars = nullptr;
    QToolButton *m_eventMarker = nullptr;
    bool m_eventMarkerDue = false;
    QToolButton *m_customerMarker = nullptr;
    bool m_customerMarkerShown = false;
    QByteArray m_portraitShown;
};

} // namespace yw
