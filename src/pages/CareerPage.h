#pragma once

#include "workspace/MainPage.h"

class QComboBox;
class QPushButton;

namespace yw
{

class CoverLabel;
class EditSession;
class PersonForm;
class PersonPages;
struct CareerLabels;

// Page 2 of the main tab, "职业信息": where and how a person works or studies. The career type relabels the page
// (a student's "专业" is stored in "职业") and gives the work contact captions their prefix.
class CareerPage : public MainPage
{
    Q_OBJECT
public:
    explicit CareerPage(QWidget *parent = nullptr);

    void attach(PersonPages &pages);
    EditSession *session() const { return m_session; }

    void showPage();
    // Selects the type's item in the career list (item 0 for the empty text or a type not in the list) and, for a
    // type of the list, sets the eight label texts. Returns the type's label set, if it has one.
    void showCareerType(const QString &type, bool selectItem);

protected:
    void fillWithCurrentPerson() override { showPage(); }

private:
    void build();
    void connectInputs();
    void onTypeChosen(int item);

    PersonForm *m_form;
    PersonPages *m_pages = nullptr;
    EditSession *m_session = nullptr;
    QWidget *m_area = nullptr;
    CoverLabel *m_cover = nullptr;
    QPushButton *m_modify = nullptr;
    QPushButton *m_cancel = nullptr;

    QComboBox *m_type = nullptr;
};

} // namespace yw
