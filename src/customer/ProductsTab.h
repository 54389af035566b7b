#pragma once

#include "customer/CustomerData.h"

#include <QLabel>
#include <QWidget>

#include <array>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace yw
{

class FileActionsMenu;
class ListEditor;
class RelatedFiles;
class Workspace;

// "商品图片框": the product's picture; its tag is the resolved path of the file shown, empty for the default
// picture. A double click opens the file, a right click asks for the menu "资料操作".
class ProductPicture : public QLabel
{
    Q_OBJECT
public:
    explicit ProductPicture(QWidget *parent = nullptr);
    QString tag() const { return m_tag; }
    // Shows the file and makes its path the tag; the default picture and an empty tag for an empty path. A
    // missing or unreadable file shows nothing but keeps the tag when `emptyIfMissing`, else the default picture.
    void showFile(const QString &path, bool emptyIfMissing);
    void showDefault();
    static QPixmap defaultPicture();

Q_SIGNALS:
    void openRequested();
    void menuRequested(const QPoint &globalPos);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QString m_tag;
};

// Page "商品信息" of the customer page: three product lists of the current person with one editor. Every button
// that changes a list writes it back into the record at once.
class ProductsTab : public QWidget
{
    Q_OBJECT
public:
    explicit ProductsTab(QWidget *parent = nullptr);
    void attach(Workspace &window, RelatedFiles &relatedFiles);

    // A person became current: the three lists are read from the store's current record.
    void load(const std::array<QList<customer::ProductEntry>, customer::ProductCategories> &lists);
    void blank();
    // Showing the page for a newly selected person: the first non-empty category on display.
    void showForPerson();

    int displayed() const { return m_displayed; }
    const QList<customer::ProductEntry> &entries(int category) const { return m_lists[category]; }
    int current(int category) const { return m_current[category]; }
    ListEditor *listEditor() const { return m_editor; }

    void addProduct();
    void saveProduct();
    void deleteProduct();
    void clearEditor();
    void changePicture();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void display(int category, bool withEditor);
    void fillEditor(const customer::ProductEntry &entry, bool emptyIfMissing);
    void resetEditor();
    void colourRadios();
    void onRowSelected(int current);
    customer::ProductEntry entryFromEditor(bool &ok);
    void writeBack(int category);
    void setFocusSink();

    Workspace *m_window = nullptr;
    RelatedFiles *m_files = nullptr;
    std::array<QList<customer::ProductEntry>, customer::ProductCategories> m_lists;
    std::array<int, customer::ProductCategories> m_current{};
    int m_displayed = 0;

    std::array<QRadioButton *, customer::ProductCategories> m_radios{};
    ListEditor *m_editor = nullptr;
    QComboBox *m_category = nullptr;
    std::array<QLineEdit *, 6> m_texts{}; // number, name, spec, unit, price, cost
    QPlainTextEdit *m_description = nullptr;
    ProductPicture *m_picture = nullptr;
    FileActionsMenu *m_menu = nullptr;
};

} // namespace yw
