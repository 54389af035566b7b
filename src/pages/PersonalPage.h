#pragma once

#include "workspace/MainPage.h"

#include <QDate>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace yw
{

class CoverLabel;
class EditSession;
class PersonForm;
class PersonPages;
class SpinButtons;
struct BirthdayView;

// Page 1 of the main tab, "个人信息": the private side of a person. Name and gender are shared with page 0; the
// English-name box shows "英文名", "网名" or "昵称" as its label says; the birthday is shown as text (Gregorian or
// lunar) while viewing and edited with a date box and a lunar echo.
class PersonalPage : public MainPage
{
    Q_OBJECT
public:
    explicit PersonalPage(QWidget *parent = nullptr);

    void attach(PersonPages &pages);
    EditSession *session() const { return m_session; }

    QLineEdit *nameBox() const { return m_name; }
    QComboBox *genderList() const { return m_gender; }
    // The page's controls as its table makes them.
    PersonForm &form() const { return *m_form; }
    // The date the birthday box holds: the base from which a typed age moves the birthday.
    QDate birthdayDate() const;
    void setBirthdayDate(const QDate &date);

    void showPage();
    // The birthday part of the birthday display; `exact` is the stored "生日准确".
    void showBirthday(const BirthdayView &view, bool exact);
    // The English-name label back to "英文名", with the box following it.
    void resetEnglishNameCaption();

protected:
    void fillWithCurrentPerson() override { showPage(); }

private:
    void build();
    void connectInputs();
    void setEditingControls(bool editing);
    QString englishNameField() const;
    void stepEnglishName(int step);
    void onBirthdayPicked(const QDate &date);
    void onExactClicked(bool checked);
    // The calendar buttons: 1 for "农历", -1 for "公历".
    void chooseCalendar(int step);
    void setCalendarCaption(const QString &caption);
    static QString withChineseForm(const QString &shown, const QDate &date, bool lunar);
    static QString lunarWithChineseForm(const QDate &date);

    PersonForm *m_form;
    PersonPages *m_pages = nullptr;
    EditSession *m_session = nullptr;
    QWidget *m_area = nullptr;
    CoverLabel *m_cover = nullptr;
    QPushButton *m_modify = nullptr;
    QPushButton *m_cancel = nullptr;

    QLineEdit *m_name = nullptr;
    QComboBox *m_gender = nullptr;
    QLabel *m_englishLabel = nullptr;
    QLineEdit *m_englishName = nullptr;
    SpinButtons *m_englishSpinner = nullptr;

    QLabel *m_birthdayText = nullptr;    // "生日公历农历显示标签"
    QLabel *m_calendarCaption = nullptr; // "公历农历标签"
    SpinButtons *m_calendarSpinner = nullptr;
    QCheckBox *m_exact = nullptr;
    QDateEdit *m_birthdayBox = nullptr;
    QLabel *m_lunarBackground = nullptr;
    QLabel *m_lunarCaption = nullptr;
    QLabel *m_lunarEcho = nullptr; // "生日农历同步显示标签"
    QLineEdit *m_zodiac = nullptr;
    QLineEdit *m_constellation = nullptr;
};

} // namespace yw
