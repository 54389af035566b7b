#include "files/RelatedFilesPage.h"

#include "common/PlainText.h"
#include "files/FileActionsMenu.h"
#include "files/FileIcons.h"
#include "files/FileWork.h"
#include "files/RelatedFiles.h"
#include "pages/PersonPages.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "store/PersonFields.h"
#include "tree/TreeModel.h"
#include "workspace/AppState.h"
#include "workspace/CurrentPerson.h"
#include "workspace/DialogFolders.h"
#include "workspace/WaitCursor.h"
#include "workspace/Workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace yw
{

namespace
{

constexpr int PathRole = Qt::UserRole;
// True on a picture's row once its thumbnail (or the blank square of a file that is no picture) is shown.
constexpr int ThumbnailRole = Qt::UserRole + 1;

const QString NeedDatabase = QStringLiteral("请打开一个数据库或新建一个数据库再操作。");
const QString NoteText = QStringLiteral("注：添加的文件复制到相关资料文件夹，数据库只记录文件地址。");

struct KindText {
    const char16_t *caption;
    const char16_t *addTitle;
    const char16_t *filter;
};

constexpr std::array<KindText, RelatedFilesPage::KindCount> Texts = {{
    {u"文字资料", u"添加文字类文件：",
     u"文字类文件 (*.txt *.doc *.docx *.xls *.xlsx *.ppt *.pptx *.wps *.et *.dps *.pdf *.xml *.html);;"
     u"所有文件 (*)"},
    {u"图片资料", u"添加图片类文件：", u"常见图片文件 (*.bmp *.jpg *.jpeg *.gif *.png);;所有图片文件 (*)"},
    {u"影音资料", u"添加影音资料：",
     u"所有影音类文件 (*.wav *.wma *.midi *.mp3 *.mp4 *.avi *.wmv *.rm *.rmvb *.mov *.asf *.3gp *.ogg *.swf);;"
     u"所有文件 (*)"},
}};

QString captionOf(RelatedFilesPage::Kind kind)
{
    return QString::fromUtf16(Texts[kind].caption);
}

} // namespace

RelatedFilesPage::RelatedFilesPage(QWidget *parent) : MainPage(Page::RelatedFiles, QStringLiteral("相关资料"), parent)
{
    fileicons::prepareTheme();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    m_subTabs = new QTabWidget;
    m_subTabs->setObjectName(QStringLiteral("相关资料选择夹"));
    for (int kind = 0; kind < KindCount; ++kind)
        m_subTabs->addTab(buildSubPage(Kind(kind)), captionOf(Kind(kind)));
    layout->addWidget(m_subTabs);
}

RelatedFilesPage::~RelatedFilesPage() = default;

QWidget *RelatedFilesPage::buildSubPage(Kind kind)
{
    const QString caption = captionOf(kind);
    auto *page = new QWidget;
    page->setObjectName(caption);
    auto *layout = new QVBoxLayout(page);

    auto *list = new QListWidget;
    list->setObjectName(caption + QStringLiteral("超级列表框"));
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(fileicons::Side, fileicons::Side));
    list->setGridSize(QSize(fileicons::Side + 56, fileicons::Side + 44));
    list->setResizeMode(QListView::Adjust);
    list->setMovement(QListView::Static);
    list->setDragDropMode(QAbstractItemView::NoDragDrop);
    list->setWrapping(true);
    list->setWordWrap(true);
    list->setTextElideMode(Qt::ElideMiddle);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_lists[kind] = list;
    layout->addWidget(list, 1);

    auto *row = new QHBoxLayout;
    auto *note = new QLabel(NoteText);
    note->setObjectName(caption + QStringLiteral("注释标签"));
    note->setStyleSheet(QStringLiteral("color: #4b5563;"));
    row->addWidget(note, 1);
    m_addButtons[kind] = new QPushButton(QStringLiteral("添加"));
    m_addButtons[kind]->setObjectName(caption + QStringLiteral("添加按钮"));
    m_removeButtons[kind] = new QPushButton(QStringLiteral("删除"));
    m_removeButtons[kind]->setObjectName(caption + QStringLiteral("删除按钮"));
    for (QPushButton *button : {m_addButtons[kind], m_removeButtons[kind]}) {
        button->setMinimumWidth(90);
        row->addWidget(button);
    }
    layout->addLayout(row);
    return page;
}

void RelatedFilesPage::attach(Workspace &window, RelatedFiles &files)
{
    if (m_window)
        return;
    m_window = &window;
    m_files = &files;
    m_thumbnails = new Thumbnails(this);
    m_menu = new FileActionsMenu(window, this);
    connect(m_thumbnails, &Thumbnails::ready, this, &RelatedFilesPage::onThumbnailReady);
    connect(m_menu, &FileActionsMenu::removeRequested, this, [this] { removeSelected(m_menuKind); });

    for (int k = 0; k < KindCount; ++k) {
        const Kind kind = Kind(k);
        QListWidget *list = m_lists[kind];
        connect(m_addButtons[kind], &QPushButton::clicked, this, [this, kind] { addFiles(kind); });
        connect(m_removeButtons[kind], &QPushButton::clicked, this, [this, kind] { removeSelected(kind); });
        connect(list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
            m_menu->setFilePath(item->data(PathRole).toString());
            m_menu->openFile();
        });
        connect(list, &QListWidget::customContextMenuRequested, this,
                [this, kind](const QPoint &pos) { openMenu(kind, pos); });
    }

    connect(&window.currentPerson(), &CurrentPerson::shown, this, &RelatedFilesPage::onPersonShown);
    connect(&window.currentPerson(), &CurrentPerson::blanked, this, &RelatedFilesPage::onPagesBlanked);
}

QString RelatedFilesPage::addTitle(Kind kind)
{
    return QString::fromUtf16(Texts[kind].addTitle);
}

QString RelatedFilesPage::addFilter(Kind kind)
{
    return QString::fromUtf16(Texts[kind].filter);
}

void RelatedFilesPage::onPersonShown(int number)
{
    m_number = number;
    loadEntries();
}

void RelatedFilesPage::loadEntries()
{
    const std::vector<QVariant> memos =
        PersonFields(m_window->store())
            .read(m_number, {RelatedFiles::listField(0), RelatedFiles::listField(1), RelatedFiles::listField(2)});
    for (int kind = 0; kind < KindCount; ++kind)
        m_entries[kind] = m_files->decodeList(memos[kind].toString());
}

void RelatedFilesPage::onPagesBlanked()
{
    // Blank pages belong to no record: nothing is added or written until a person is shown again.
    m_number = 0;
    for (int kind = 0; kind < KindCount; ++kind) {
        m_entries[kind].clear();
        draw(Kind(kind));
    }
    m_subTabs->setCurrentIndex(Documents);
}

void RelatedFilesPage::fillWithCurrentPerson()
{
    if (!m_window)
        return;
    for (int kind = 0; kind < KindCount; ++kind)
        draw(Kind(kind));
    // The first list that holds anything, else the documents.
    int first = Documents;
    for (int kind = 0; kind < KindCount; ++kind) {
        if (!m_entries[kind].isEmpty()) {
            first = kind;
            break;
        }
    }
    m_subTabs->setCurrentIndex(first);
}

void RelatedFilesPage::draw(Kind kind)
{
    QListWidget *list = m_lists[kind];
    list->clear();
    for (const QString &path : std::as_const(m_entries[kind])) {
        auto *item = new QListWidgetItem(QFileInfo(path).fileName());
        item->setData(PathRole, path);
        item->setToolTip(text::plainToolTip(QDir::toNativeSeparators(path)));
        if (kind == Pictures) {
            QPixmap thumbnail;
            const bool made = m_thumbnails->lookUp(path, &thumbnail);
            item->setIcon(made ? thumbnail : fileicons::blank());
            item->setData(ThumbnailRole, made);
        } else {
            item->setIcon(fileicons::iconFor(path));
        }
        list->addItem(item);
    }
}

void RelatedFilesPage::onThumbnailReady(const QString &path)
{
    QListWidget *list = m_lists[Pictures];
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem *item = list->item(row);
        QPixmap thumbnail;
        if (item->data(PathRole).toString() == path && m_thumbnails->lookUp(path, &thumbnail)) {
            item->setIcon(thumbnail);
            item->setData(ThumbnailRole, true);
        }
    }
}

bool RelatedFilesPage::writeBack(Kind kind)
{
    // Only the person the lists were read from; a record that has gone keeps the change on screen only.
    if (m_number != m_window->currentPerson().itemNumber())
        return true;
    const WriteResult written =
        PersonFields(m_window->store())
            .write(m_number, {{RelatedFiles::listField(kind), m_files->encodeList(m_entries[kind])}});
    if (written != WriteResult::Failed)
        return true;
    m_window->dialogs().fail(QStringLiteral("数据保存失败，所做的修改尚未写入数据库。"));
    // The lists show again what the record holds.
    loadEntries();
    draw(kind);
    return false;
}

void RelatedFilesPage::addFiles(Kind kind)
{
    if (!m_window)
        return;
    Workspace &window = *m_window;
    if (!window.state().databaseOpen) {
        window.dialogs().inform(NeedDatabase);
        return;
    }
    if (m_number <= 0)
        return;
    const FileKind folderKind = std::array{FileKind::Document, FileKind::Picture, FileKind::Media}[kind];
    DialogFolders folders(window);
    const QStringList chosen =
        window.dialogs().openFiles(addTitle(kind), folders.folderFor(folderKind), addFilter(kind));
    if (chosen.isEmpty())
        return;
    folders.remember(folderKind, chosen.first());
    const int number = m_number;
    const FileWork::BroughtIn brought = FileWork::bringIn(window, chosen);
    // The window took no input while the files came in; a person who is no longer current keeps their lists.
    if (m_number == number && window.state().databaseOpen) {
        bool added = false;
        for (const QString &path : brought.paths) {
            if (!m_entries[kind].contains(path)) {
                m_entries[kind] << path;
                added = true;
            }
        }
        if (added) {
            WaitCursor wait;
            draw(kind);
            wait.release();
            writeBack(kind);
        }
    }
    FileWork::reportCopyFailures(window, brought.failed);
}

void RelatedFilesPage::removeSelected(Kind kind)
{
    if (!m_window || !m_window->state().databaseOpen)
        return;
    QListWidget *list = m_lists[kind];
    QList<int> rows;
    for (const QListWidgetItem *item : list->selectedItems())
        rows << list->row(item);
    if (rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    QStringList removed;
    for (int row : std::as_const(rows)) {
        if (row >= 0 && row < m_entries[kind].size())
            removed << m_entries[kind].takeAt(row);
    }
    draw(kind);
    if (!writeBack(kind))
        return;
    // The files stay until the database is closed; the purge then deletes those no record names any more.
    for (const QString &path : std::as_const(removed))
        m_files->markForDeletion(path);
}

void RelatedFilesPage::openMenu(Kind kind, const QPoint &pos)
{
    QListWidget *list = m_lists[kind];
    QListWidgetItem *item = list->itemAt(pos);
    if (!item || !item->isSelected())
        return;
    m_menuKind = kind;
    m_menu->popupFor(item->data(PathRole).toString(), list->viewport()->mapToGlobal(pos), list);
}

} // namespace yw
