#pragma once

#include "workspace/MainPage.h"

#include <QStringList>

#include <array>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;

namespace yw
{

class FileActionsMenu;
class PersonPages;
class RelatedFiles;
class Thumbnails;
class TreeModel;
class Workspace;

// Page 3 of the main tab, "相关资料": the current person's documents, pictures and media in the three sub-pages of
// "相关资料选择夹". Each list shows its entries as 64 × 64 icons (thumbnails for pictures); "添加" copies chosen files
// into the related-files folder and records them, "删除" removes the selected entries and leaves their files to the
// purge, a double click opens a file and a right click offers the menu "资料操作". Every change is written to the
// person's record at once.
class RelatedFilesPage : public MainPage
{
    Q_OBJECT
public:
    // Sub-pages of "相关资料选择夹", in the order of RelatedFiles::listFields().
    enum Kind : int { Documents = 0, Pictures = 1, Media = 2 };
    static constexpr int KindCount = 3;

    explicit RelatedFilesPage(QWidget *parent = nullptr);
    ~RelatedFilesPage() override;

    // Joins the workspace: the lists follow the person the tree makes current and empty with the other pages.
    void attach(Workspace &window, RelatedFiles &files);

    QTabWidget *subTabs() const { return m_subTabs; }
    QListWidget *list(Kind kind) const { return m_lists[kind]; }
    FileActionsMenu *actionsMenu() const { return m_menu; }
    // The entries of a list as full paths, in list order.
    const QStringList &entries(Kind kind) const { return m_entries[kind]; }

    // "添加" and "删除" of a sub-page.
    void addFiles(Kind kind);
    void removeSelected(Kind kind);

    // Title and filter (Qt form) of the file dialog of "添加".
    static QString addTitle(Kind kind);
    static QString addFilter(Kind kind);

protected:
    void fillWithCurrentPerson() override;

private:
    QWidget *buildSubPage(Kind kind);
    void onPersonShown(int number);
    void onPagesBlanked();
    void loadEntries();
    void draw(Kind kind);
    void onThumbnailReady(const QString &path);
    void openMenu(Kind kind, const QPoint &pos);
    bool writeBack(Kind kind);

    Workspace *m_window = nullptr;
    RelatedFiles *m_files = nullptr;
    Thumbnails *m_thumbnails = nullptr;
    FileActionsMenu *m_menu = nullptr;
    Kind m_menuKind = Documents;

    // The person whose lists are held; 0 while the pages are blank.
    int m_number = 0;
    std::array<QStringList, KindCount> m_entries;

    QTabWidget *m_subTabs = nullptr;
    std::array<QListWidget *, KindCount> m_lists{};
    std::array<QPushButton *, KindCount> m_addButtons{};
    std::array<QPushButton *, KindCount> m_removeButtons{};
};

} // namespace yw
