#include "customer/ProductsTab.h"

#include "common/TextRules.h"
#include "customer/PersonCustomer.h"
#include "files/FileActionsMenu.h"
#include "files/FileWork.h"
#include "files/RelatedFiles.h"
#include "pages/ListEditor.h"
#include "pages/PageWidgets.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "workspace/AppState.h"
#include "workspace/CurrentPerson.h"
#include "workspace/DialogFolders.h"
#include "workspace/Workspace.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace yw
{

namespace
{

const QString NeedDatabase = QStringLiteral("请打开一个数据库或新建一个数据库再操作。");

} // namespace

ProductPicture::ProductPicture(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("商品图片框"));
    setFixedSize(130, 104);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
    showDefault();
}

QPixmap ProductPicture::defaultPicture()
{
    QPixmap picture(130, 104);
    picture.fill(QColor(0xf3, 0xf4, 0xf6));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x9c, 0xa3, 0xaf), 2));
    p.setBrush(QColor(0xe5, 0xe7, 0xeb));
    // A parcel: a box seen from the front with its lid.
    p.drawRect(QRectF(40, 34, 50, 36));
    p.drawLine(QPointF(40, 46), QPointF(90, 46));
    p.drawLine(QPointF(65, 34), QPointF(65, 46));
    p.setPen(QColor(0x6b, 0x72, 0x80));
    p.drawText(QRectF(0, 74, 130, 24), Qt::AlignCenter, QStringLiteral("暂无图片"));
    return picture;
}

void ProductPicture::showDefault()
{
    m_tag.clear();
    setPixmap(defaultPicture());
}

void ProductPicture::showFile(const QString &path, bool emptyIfMissing)
{
    if (path.isEmpty()) {
        showDefault();
        return;
    }
    QPixmap picture(path);
    if (picture.isNull()) {
        if (!emptyIfMissing) {
            showDefault();
            return;
        }
        clear();
        m_tag = path;
        return;
    }
    m_tag = path;
    setPixmap(picture.scaled(size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void ProductPicture::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT openRequested();
}

void ProductPicture::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        Q_EMIT menuRequested(event->globalPosition().toPoint());
    QLabel::mousePressEvent(event);
}

ProductsTab::ProductsTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("商品信息"));
    auto *layout = new QVBoxLayout(this);
    auto *radios = new QHBoxLayout;
    const QStringList categories = customer::productCategories();
    const QString radioNames[] = {QStringLiteral("需求商品单选框"), QStringLiteral("经销商品单选框"),
                                  QStringLiteral("供货商品单选框")};
    for (int i = 0; i < customer::ProductCategories; ++i) {
        m_radios[i] = named(new QRadioButton(categories.at(i)), radioNames[i]);
        radios->addWidget(m_radios[i]);
        connect(m_radios[i], &QRadioButton::clicked, this, [this, i] { display(i, true); });
    }
    m_radios[0]->setChecked(true);
    radios->addStretch(1);
    layout->addLayout(radios);

    const QList<int> widths = customer::productColumnWidths(0);
    m_editor = new ListEditor(QStringLiteral("商品信息超级列表框"), widths[0],
                              {{QStringLiteral("编号"), widths[1]},
                               {QStringLiteral("商品名称"), widths[2]},
                               {QStringLiteral("规格"), widths[3]},
                               {QStringLiteral("单位"), widths[4]},
                               {QStringLiteral("成本"), widths[5]},
                               {QStringLiteral("报价"), widths[6]}});
    layout->addWidget(m_editor, 1);

    auto *frame = named(new QGroupBox(QStringLiteral("商品详情与编辑")), QStringLiteral("商品详情分组框"));
    auto *areaLayout = new QHBoxLayout(m_editor->editorArea());
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->addWidget(frame);
    auto *frameLayout = new QHBoxLayout(frame);
    auto *grid = new QGridLayout;
    frameLayout->addLayout(grid, 1);
    m_category = named(new QComboBox, QStringLiteral("商品类别组合框"));
    m_category->addItems(categories);
    m_category->setCurrentIndex(-1);
    const QString textNames[] = {QStringLiteral("商品编号编辑框"), QStringLiteral("商品名称编辑框"),
                                 QStringLiteral("商品规格编辑框"), QStringLiteral("商品单位编辑框"),
                                 QStringLiteral("商品报价编辑框"), QStringLiteral("商品成本编辑框")};
    const QString textLabels[] = {QStringLiteral("编号"), QStringLiteral("商品名称"), QStringLiteral("规格"),
                                  QStringLiteral("单位"), QStringLiteral("报价"),     QStringLiteral("成本")};
    grid->addWidget(new QLabel(QStringLiteral("类别")), 0, 0);
    grid->addWidget(m_category, 0, 1);
    for (int i = 0; i < 6; ++i) {
        m_texts[i] = named(new QLineEdit, textNames[i]);
        const int row = (i + 1) / 2;
        const int column = ((i + 1) % 2) * 2;
        grid->addWidget(new QLabel(textLabels[i]), row, column);
        grid->addWidget(m_texts[i], row, column + 1);
    }
    m_description = named(new QPlainTextEdit, QStringLiteral("商品简介编辑框"));
    m_description->setTabChangesFocus(true);
    m_description->setFixedHeight(56);
    grid->addWidget(new QLabel(QStringLiteral("简介")), 4, 0, Qt::AlignTop);
    grid->addWidget(m_description, 4, 1, 1, 3);
    m_editor->guardEditor();
    m_picture = new ProductPicture;
    frameLayout->addWidget(m_picture, 0, Qt::AlignTop);

    QPushButton *add = m_editor->addButton(QStringLiteral("商品加入按钮"), QStringLiteral("加入商品"));
    QPushButton *save = m_editor->addButton(QStringLiteral("商品保存按钮"), QStringLiteral("保存修改"));
    QPushButton *remove = m_editor->addButton(QStringLiteral("商品删除按钮"), QStringLiteral("删除商品"));
    QPushButton *clear = m_editor->addButton(QStringLiteral("商品清空按钮"), QStringLiteral("清空内容"));
    QPushButton *picture = m_editor->addButton(QStringLiteral("商品图片按钮"), QStringLiteral("更换图片"));
    connect(add, &QPushButton::clicked, this, &ProductsTab::addProduct);
    connect(save, &QPushButton::clicked, this, &ProductsTab::saveProduct);
    connect(remove, &QPushButton::clicked, this, &ProductsTab::deleteProduct);
    connect(clear, &QPushButton::clicked, this, &ProductsTab::clearEditor);
    connect(picture, &QPushButton::clicked, this, &ProductsTab::changePicture);
    connect(m_editor, &ListEditor::entrySelected, this, &ProductsTab::onRowSelected);
    connect(m_category, &QComboBox::activated, this, [this] { setFocusSink(); });
    colourRadios();
}

void ProductsTab::attach(Workspace &window, RelatedFiles &relatedFiles)
{
    m_window = &window;
    m_files = &relatedFiles;
    m_menu = new FileActionsMenu(window, this);
    connect(m_picture, &ProductPicture::openRequested, this, [this] {
        if (!m_picture->tag().isEmpty()) {
            m_menu->setFilePath(m_picture->tag());
            m_menu->openFile();
        }
    });
    connect(m_picture, &ProductPicture::menuRequested, this, [this](const QPoint &at) {
        if (!m_picture->tag().isEmpty())
            m_menu->popupFor(m_picture->tag(), at, m_picture);
    });
    connect(m_menu, &FileActionsMenu::removeRequested, this, [this](const QString &path) {
        // The stored product keeps its reference until it is saved.
        m_files->markForDeletion(path);
        m_picture->showDefault();
    });
}

void ProductsTab::load(const std::array<QList<customer::ProductEntry>, customer::ProductCategories> &lists)
{
    for (int i = 0; i < customer::ProductCategories; ++i) {
        m_lists[i] = lists[size_t(i)];
        m_current[i] = m_lists[i].isEmpty() ? 0 : 1;
    }
}

void ProductsTab::blank()
{
    for (int i = 0; i < customer::ProductCategories; ++i) {
        m_lists[i].clear();
        m_current[i] = 0;
    }
    display(0, true);
}

void ProductsTab::showForPerson()
{
    int first = 0;
    while (first < customer::ProductCategories && m_lists[first].isEmpty())
        ++first;
    display(first == customer::ProductCategories ? 0 : first, true);
}

void ProductsTab::display(int category, bool withEditor)
{
    m_displayed = category;
    m_radios[category]->setChecked(true);
    colourRadios();
    QList<QStringList> rows;
    for (const customer::ProductEntry &e : std::as_const(m_lists[category]))
        rows << e.row();
    m_editor->setRows(rows, m_current[category]);
    m_category->setCurrentIndex(category);
    if (!withEditor)
        return;
    const int current = m_current[category];
    if (current < 1 || current > m_lists[category].size())
        resetEditor();
    else
        fillEditor(m_lists[category].at(current - 1), false);
}

void ProductsTab::colourRadios()
{
    // The caption of the category on display is blue (0xFF0000 in the 0x00BBGGRR form colours are kept in).
    for (int i = 0; i < customer::ProductCategories; ++i)
        m_radios[i]->setStyleSheet(m_radios[i]->isChecked() ? QStringLiteral("color: #0000ff;")
                                                            : QStringLiteral("color: #000000;"));
}

void ProductsTab::fillEditor(const customer::ProductEntry &entry, bool emptyIfMissing)
{
    const QString path = entry.picture.isEmpty() || !m_files ? QString() : m_files->resolve(entry.picture);
    m_picture->showFile(path, emptyIfMissing);
    const QString *values[] = {&entry.number, &entry.name, &entry.spec, &entry.unit, &entry.price, &entry.cost};
    for (int i = 0; i < 6; ++i)
        m_texts[i]->setText(*values[i]);
    m_description->setPlainText(entry.description);
}

void ProductsTab::resetEditor()
{
    m_picture->showDefault();
    m_category->setCurrentIndex(-1);
    for (QLineEdit *box : m_texts)
        box->clear();
    m_description->clear();
}

void ProductsTab::onRowSelected(int current)
{
    const int category = m_displayed;
    m_category->setCurrentIndex(category);
    m_current[category] = current;
    if (current < 1 || current > m_lists[category].size()) {
        m_current[category] = 0;
        resetEditor();
        return;
    }
    fillEditor(m_lists[category].at(current - 1), true);
}

customer::ProductEntry ProductsTab::entryFromEditor(bool &ok)
{
    ok = true;
    customer::ProductEntry e;
    QString *targets[] = {&e.number, &e.name, &e.spec, &e.unit, &e.price, &e.cost};
    for (int i = 0; i < 6; ++i)
        *targets[i] = m_texts[i]->text();
    e.description = m_description->toPlainText();
    QString tag = m_picture->tag();
    if (!tag.isEmpty() && m_files && !RelatedFiles::liesInFolder(tag, m_files->folder())) {
        const FileWork::BroughtIn brought = FileWork::bringIn(*m_window, {tag});
        if (!brought.failed.isEmpty())
            FileWork::reportCopyFailures(*m_window, brought.failed);
        if (brought.paths.isEmpty() || brought.paths.first().isEmpty()) {
            ok = false; // nothing changes: the user may try again or choose another picture
            return e;
        }
        tag = brought.paths.first();
        m_picture->showFile(tag, false);
    }
    e.picture = tag.isEmpty() || !m_files ? QString() : m_files->storedForm(tag);
    // Fields are cleaned of separators and trailing spaces as they are encoded; keep memory in the same form.
    return customer::decodeProducts(customer::encodeProducts({e})).value(0);
}

void ProductsTab::writeBack(int category)
{
    // A person whose record has gone keeps the change on screen; nothing is written.
    if (customer::PersonCustomer(m_window->store())
            .writeProducts(m_window->currentPerson().itemNumber(), category, m_lists[category]) == WriteResult::Failed)
        m_window->dialogs().fail(QStringLiteral("数据保存失败，所做的修改尚未写入数据库。"));
}

void ProductsTab::addProduct()
{
    if (!m_window)
        return;
    Dialogs &dialogs = m_window->dialogs();
    if (!m_window->state().databaseOpen) {
        dialogs.inform(NeedDatabase);
        return;
    }
    if (text::removeAllSpaces(m_texts[1]->text()).isEmpty()) {
        dialogs.inform(QStringLiteral("商品名移不能为空。"));
        return;
    }
    const int category = m_category->currentIndex();
    if (category < 0) {
        dialogs.inform(QStringLiteral("商品类别不能为空。"));
        return;
    }
    bool ok = false;
    const customer::ProductEntry entry = entryFromEditor(ok);
    if (!ok)
        return;
    m_lists[category].append(entry);
    m_current[category] = int(m_lists[category].size());
    display(category, false);
    writeBack(category);
}

void ProductsTab::saveProduct()
{
    if (!m_window || !m_window->state().databaseOpen || m_editor->selectedRow() < 0)
        return;
    const int category = m_category->currentIndex();
    if (category < 0) {
        m_window->dialogs().inform(QStringLiteral("请设置商品的类别。"));
        return;
    }
    bool ok = false;
    const customer::ProductEntry entry = entryFromEditor(ok);
    if (!ok)
        return;
    if (category == m_displayed) {
        const int current = m_current[category];
        if (current < 1 || current > m_lists[category].size())
            return;
        m_lists[category][current - 1] = entry;
    } else {
        m_lists[category].append(entry);
        m_current[category] = int(m_lists[category].size());
    }
    display(category, false);
    writeBack(category);
}

void ProductsTab::deleteProduct()
{
    if (!m_window || !m_window->state().databaseOpen)
        return;
    const int row = m_editor->selectedRow();
    const int category = m_displayed;
    if (row < 0 || row >= m_lists[category].size())
        return;
    if (!customer::PersonCustomer(m_window->store()).exists(m_window->currentPerson().itemNumber()))
        return;
    m_lists[category].removeAt(row);
    writeBack(category);
    m_current[category] = 0;
    display(category, true);
}

void ProductsTab::clearEditor()
{
    m_editor->clearSelection();
    m_current[m_displayed] = 0;
    resetEditor();
}

void ProductsTab::changePicture()
{
    if (!m_window)
        return;
    DialogFolders folders(*m_window);
    const QString path = m_window->dialogs().openFile(QStringLiteral("打开图片"), folders.folderFor(FileKind::Picture),
                                                      QStringLiteral("图片 (*.bmp *.jpg *.jpeg *.png *.gif)"));
    folders.remember(FileKind::Picture, path);
    if (!path.isEmpty())
        m_picture->showFile(path, false);
}

void ProductsTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_editor->setColumnWidths(customer::productColumnWidths(width()));
}

void ProductsTab::setFocusSink()
{
    if (m_window)
        m_window->setFocusSink();
}

} // namespace yw
