#pragma once

#include "print/PrintEntries.h"
#include "print/PrintSheet.h"
#include "workspace/MainPage.h"

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTableWidgetItem;

namespace yw
{

class Printing;
class Workspace;

// Page 9 of the main tab, "打印": the current person's data sheet and related pictures. The field grid "资料高表"
// lists the entries with their data state and a check box each ("姓名", "性别" and "头像" always print); the
// picture grid "图片高表" shows the pictures of "图片资料" with a check box each. The buttons build the sheet and
// hand it to the printing seam for a preview or a print.
class PrintPage : public MainPage
{
    Q_OBJECT
public:
    explicit PrintPage(QWidget *parent = nullptr);
    ~PrintPage() override;

    void attach(Workspace &window);
    // Replaces Qt's dialogs, for tests and pictures.
    void setPrinting(std::unique_ptr<Printing> printing);
    Printing &printing() const { return *m_printing; }

    QTableWidget *fieldGrid() const { return m_fieldGrid; }
    QTableWidget *pictureGrid() const { return m_pictureGrid; }
    const QList<PrintFieldEntry> &fieldEntries() const { return m_entries; }
    const QList<PrintPictureEntry> &pictureEntries() const { return m_pictures; }
    // The sheet built for the last preview or print ("打印高表").
    const PrintSheet &lastSheet() const { return m_sheet; }

    // The four buttons.
    void previewData();
    void printData();
    void previewPictures();
    void printPictures();

    static const QString NoPictureText;

protected:
    void fillWithCurrentPerson() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool hasPerson() const;
    void loadEntries();
    void loadPictures();
    void drawFields();
    void drawPictures();
    void onFieldItemChanged(QTableWidgetItem *item);
    void onPictureItemChanged(QTableWidgetItem *item);
    void setAllSelections(bool selected);
    bool buildDataSheet();
    bool buildPictureSheet();

    Workspace *m_window = nullptr;
    std::unique_ptr<Printing> m_printing;
    QList<PrintFieldEntry> m_entries;
    QList<PrintPictureEntry> m_pictures;
    QByteArray m_portrait;
    QString m_personName; // names the printed document
    PrintSheet m_sheet;
    bool m_drawing = false;

    QLabel *m_fieldLabel = nullptr;
    QTableWidget *m_fieldGrid = nullptr;
    QGroupBox *m_fieldOptions = nullptr;
    QRadioButton *m_nonEmpty = nullptr;
    QRadioButton *m_allFields = nullptr;
    QCheckBox *m_selectAll = nullptr;
    QCheckBox *m_selectNone = nullptr;
    QPushButton *m_dataPreview = nullptr;
    QPushButton *m_dataPrint = nullptr;
    QLabel *m_pictureLabel = nullptr;
    QTableWidget *m_pictureGrid = nullptr;
    QGroupBox *m_pictureOptions = nullptr;
    QRadioButton *m_withPictures = nullptr;
    QRadioButton *m_noPictures = nullptr;
    QPushButton *m_picturePreview = nullptr;
    QPushButton *m_picturePrint = nullptr;
};

} // namespace yw
