#include "print/PrintPage.h"

#include "common/PlainText.h"
#include "files/FileRefs.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "print/Printing.h"
#include "store/PersonFields.h"
#include "workspace/AppState.h"
#include "workspace/CurrentPerson.h"
#include "workspace/Workspace.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace yw
{

namespace
{

constexpr int EntryRole = Qt::UserRole; // index of the entry or picture a check box belongs to
constexpr int PictureSide = 100;        // picture column width and picture row height
constexpr int CheckColumnWidth = 40;
constexpr int SpacerWidth = 25;
constexpr int HeaderHeight = 25;

const QString NeedDatabase = QStringLiteral("请打开一个数据库或新建一个数据库再操作。");

QTableWidget *grid(const QString &name)
{
    auto *table = new QTableWidget;
    table->setObjectName(name);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setWordWrap(false);
    return table;
}

QTableWidgetItem *readOnly(const QString &text, bool header = false)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    if (header) {
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
        item->setTextAlignment(Qt::AlignCenter);
        item->setBackground(QColor(0xe5, 0xe7, 0xeb));
    }
    return item;
}

QTableWidgetItem *checkBox(bool checked, bool editable, int entry)
{
    auto *item = new QTableWidgetItem;
    item->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemFlags());
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    item->setData(EntryRole, entry);
    return item;
}

QPushButton *button(const QString &name, const QString &text)
{
    auto *b = new QPushButton(text);
    b->setObjectName(name);
    b->setMinimumWidth(96);
    return b;
}

QRadioButton *option(const QString &name, const QString &text)
{
    auto *r = new QRadioButton(text);
    r->setObjectName(name);
    return r;
}

} // namespace

const QString PrintPage::NoPictureText = QStringLiteral("没有图片被选择，请选择要打印的图片。");

PrintPage::PrintPage(QWidget *parent)
    : MainPage(Page::Print, QStringLiteral("打印"), parent), m_printing(std::make_unique<QtPrinting>())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);

    m_fieldLabel = new QLabel(QStringLiteral("选择要打印资料："));
    m_fieldLabel->setObjectName(QStringLiteral("打印资料标签"));
    layout->addWidget(m_fieldLabel);
    m_fieldGrid = grid(QStringLiteral("资料高表"));
    layout->addWidget(m_fieldGrid, 3);

    auto *fieldRow = new QHBoxLayout;
    m_fieldOptions = new QGroupBox;
    m_fieldOptions->setObjectName(QStringLiteral("资料选择外形框"));
    auto *fieldOptions = new QHBoxLayout(m_fieldOptions);
    fieldOptions->setContentsMargins(8, 2, 8, 2);
    m_nonEmpty = option(QStringLiteral("非空资料单选框"), QStringLiteral("只显示非空资料"));
    m_allFields = option(QStringLiteral("所有资料单选框"), QStringLiteral("显示所有资料"));
    m_nonEmpty->setChecked(true);
    fieldOptions->addWidget(m_nonEmpty);
    fieldOptions->addWidget(m_allFields);
    fieldRow->addWidget(m_fieldOptions);
    m_selectAll = new QCheckBox(QStringLiteral("勾选全部"));
    m_selectAll->setObjectName(QStringLiteral("资料全选选择框"));
    m_selectNone = new QCheckBox(QStringLiteral("清空选择"));
    m_selectNone->setObjectName(QStringLiteral("资料不选选择框"));
    fieldRow->addWidget(m_selectAll);
    fieldRow->addWidget(m_selectNone);
    fieldRow->addStretch(1);
    m_dataPreview = button(QStringLiteral("资料打印预览按钮"), QStringLiteral("打印预览"));
    m_dataPrint = button(QStringLiteral("打印资料按钮"), QStringLiteral("打印资料"));
    fieldRow->addWidget(m_dataPreview);
    fieldRow->addWidget(m_dataPrint);
    layout->addLayout(fieldRow);

    m_pictureLabel = new QLabel(QStringLiteral("选择要打印图片："));
    m_pictureLabel->setObjectName(QStringLiteral("打印图片标签"));
    layout->addWidget(m_pictureLabel);
    m_pictureGrid = grid(QStringLiteral("图片高表"));
    m_pictureGrid->setIconSize(QSize(PictureSide - 4, PictureSide - 4));
    layout->addWidget(m_pictureGrid, 2);

    auto *pictureRow = new QHBoxLayout;
    m_pictureOptions = new QGroupBox;
    m_pictureOptions->setObjectName(QStringLiteral("图片选择外形框"));
    auto *pictureOptions = new QHBoxLayout(m_pictureOptions);
    pictureOptions->setContentsMargins(8, 2, 8, 2);
    m_withPictures = option(QStringLiteral("打印图片单选框"), QStringLiteral("我要打印图片"));
    m_noPictures = option(QStringLiteral("不印图片单选框"), QStringLiteral("我不打印图片"));
    m_withPictures->setChecked(true);
    pictureOptions->addWidget(m_withPictures);
    pictureOptions->addWidget(m_noPictures);
    pictureRow->addWidget(m_pictureOptions);
    pictureRow->addStretch(1);
    m_picturePreview = button(QStringLiteral("图片打印预览按钮"), QStringLiteral("打印预览"));
    m_picturePrint = button(QStringLiteral("打印图片按钮"), QStringLiteral("打印图片"));
    pictureRow->addWidget(m_picturePreview);
    pictureRow->addWidget(m_picturePrint);
    layout->addLayout(pictureRow);
}

PrintPage::~PrintPage() = default;

void PrintPage::attach(Workspace &window)
{
    if (m_window)
        return;
    m_window = &window;
    connect(m_fieldGrid, &QTableWidget::itemChanged, this, &PrintPage::onFieldItemChanged);
    connect(m_pictureGrid, &QTableWidget::itemChanged, this, &PrintPage::onPictureItemChanged);
    // An option change rebuilds its grid with the default selections.
    connect(m_allFields, &QRadioButton::toggled, this, [this] {
        loadEntries();
        drawFields();
    });
    connect(m_withPictures, &QRadioButton::toggled, this, [this] {
        loadPictures();
        drawPictures();
    });
    connect(m_selectAll, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            return;
        const QSignalBlocker block(m_selectNone);
        m_selectNone->setChecked(false);
        setAllSelections(true);
    });
    connect(m_selectNone, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            return;
        const QSignalBlocker block(m_selectAll);
        m_selectAll->setChecked(false);
        setAllSelections(false);
    });
    connect(m_dataPreview, &QPushButton::clicked, this, &PrintPage::previewData);
    connect(m_dataPrint, &QPushButton::clicked, this, &PrintPage::printData);
    connect(m_picturePreview, &QPushButton::clicked, this, &PrintPage::previewPictures);
    connect(m_picturePrint, &QPushButton::clicked, this, &PrintPage::printPictures);
}

void PrintPage::setPrinting(std::unique_ptr<Printing> printing)
{
    m_printing = std::move(printing);
    m_printing->setDocumentName(m_personName);
}

bool PrintPage::hasPerson() const
{
    return m_window && m_window->state().databaseOpen && m_window->currentPerson().isShown();
}

void PrintPage::fillWithCurrentPerson()
{
    loadEntries();
    loadPictures();
    drawFields();
    drawPictures();
}

void PrintPage::resizeEvent(QResizeEvent *event)
{
    MainPage::resizeEvent(event);
    // A new width lays the grids out again; the selections stay.
    if (isFilled()) {
        drawFields();
        drawPictures();
    }
}

void PrintPage::loadEntries()
{
    m_entries.clear();
    m_portrait.clear();
    m_personName.clear();
    m_printing->setDocumentName(m_personName);
    const QSignalBlocker blockAll(m_selectAll);
    const QSignalBlocker blockNone(m_selectNone);
    m_selectAll->setChecked(false);
    m_selectNone->setChecked(false);
    if (!hasPerson())
        return;
    const QStringList &fields = printsheet::sourceFields();
    const std::vector<QVariant> values =
        PersonFields(m_window->store()).read(m_window->currentPerson().itemNumber(), fields);
    printsheet::PersonFields person;
    for (qsizetype i = 0; i < fields.size(); ++i)
        person.insert(fields[i], values[size_t(i)]);
    m_portrait = person.value(F::头像).toByteArray();
    m_personName = person.value(F::姓名).toString();
    m_printing->setDocumentName(m_personName);
    m_entries = printsheet::fieldEntries(person, m_allFields->isChecked(), m_window->clock().today());
}

void PrintPage::loadPictures()
{
    m_pictures.clear();
    if (!hasPerson() || !m_withPictures->isChecked())
        return;
    const QVariant pictures =
        PersonFields(m_window->store()).read(m_window->currentPerson().itemNumber(), {F::图片资料})[0];
    const QStringList paths = fileref::decodeList(pictures.toString(), m_window->state().relatedFilesFolder);
    for (const QString &path : paths)
        m_pictures.append({path, false});
}

void PrintPage::drawFields()
{
    m_drawing = true;
    m_fieldGrid->clear();
    m_fieldGrid->setRowCount(0);
    m_fieldGrid->setColumnCount(0);
    if (!hasPerson()) {
        m_drawing = false;
        return;
    }
    const int width = std::max(m_fieldGrid->viewport()->width(), 300);
    const int u = (width - 20) / 15;
    const QList<int> widths = {3 * u, 2 * u, 2 * u, width - 20 - 14 * u, 3 * u, 2 * u, 2 * u};
    m_fieldGrid->setColumnCount(7);
    for (int c = 0; c < 7; ++c)
        m_fieldGrid->setColumnWidth(c, widths[c]);
    const int rows = 1 + int((m_entries.size() + 1) / 2);
    m_fieldGrid->setRowCount(rows);
    const QStringList headers = {QStringLiteral("资料项目"), QStringLiteral("数据有否"), QStringLiteral("选择与否")};
    for (int half = 0; half < 2; ++half)
        for (int i = 0; i < 3; ++i)
            m_fieldGrid->setItem(0, half * 4 + i, readOnly(headers[i], true));
    for (int r = 0; r < rows; ++r) {
        m_fieldGrid->setItem(r, 3, readOnly(QString()));
        m_fieldGrid->setRowHeight(r, 24);
    }
    for (int i = 0; i < m_entries.size(); ++i) {
        const PrintFieldEntry &e = m_entries[i];
        const int row = 1 + i / 2;
        const int column = (i % 2) * 4;
        m_fieldGrid->setItem(row, column, readOnly(e.label));
        m_fieldGrid->setItem(row, column + 1, readOnly(e.state));
        m_fieldGrid->setItem(row, column + 2, checkBox(e.selected, i >= printsheet::FixedCount, i));
    }
    // The empty right half of an odd last row shows nothing to choose.
    if (m_entries.size() % 2)
        for (int c = 4; c < 7; ++c)
            m_fieldGrid->setItem(rows - 1, c, readOnly(QString()));
    m_drawing = false;
}

void PrintPage::onFieldItemChanged(QTableWidgetItem *item)
{
    if (m_drawing || !(item->flags() & Qt::ItemIsUserCheckable))
        return;
    {
        const QSignalBlocker blockAll(m_selectAll);
        const QSignalBlocker blockNone(m_selectNone);
        m_selectAll->setChecked(false);
        m_selectNone->setChecked(false);
    }
    const int entry = item->data(EntryRole).toInt();
    if (entry >= printsheet::FixedCount && entry < m_entries.size())
        m_entries[entry].selected = item->checkState() == Qt::Checked;
}

void PrintPage::setAllSelections(bool selected)
{
    for (qsizetype i = printsheet::FixedCount; i < m_entries.size(); ++i)
        m_entries[i].selected = selected;
    drawFields();
}

void PrintPage::drawPictures()
{
    m_drawing = true;
    m_pictureGrid->clear();
    m_pictureGrid->setRowCount(0);
    if (!hasPerson() || !m_withPictures->isChecked()) {
        m_pictureGrid->setColumnCount(1);
        m_drawing = false;
        return;
    }
    const int width = m_pictureGrid->viewport()->width();
    const int perRow = std::max(1, (width + SpacerWidth - 4) / (PictureSide + CheckColumnWidth + SpacerWidth));
    m_pictureGrid->setColumnCount(3 * perRow - 1);
    for (int g = 0; g < perRow; ++g) {
        m_pictureGrid->setColumnWidth(3 * g, PictureSide);
        m_pictureGrid->setColumnWidth(3 * g + 1, CheckColumnWidth);
        if (g + 1 < perRow)
            m_pictureGrid->setColumnWidth(3 * g + 2, SpacerWidth);
    }
    const int rows = 1 + int((m_pictures.size() + perRow - 1) / perRow);
    m_pictureGrid->setRowCount(rows);
    m_pictureGrid->setRowHeight(0, HeaderHeight);
    for (int g = 0; g < perRow; ++g) {
        m_pictureGrid->setItem(0, 3 * g, readOnly(QStringLiteral("图片"), true));
        m_pictureGrid->setItem(0, 3 * g + 1, readOnly(QStringLiteral("选择"), true));
    }
    for (int r = 1; r < rows; ++r)
        m_pictureGrid->setRowHeight(r, PictureSide);
    for (int i = 0; i < m_pictures.size(); ++i) {
        const int row = 1 + i / perRow;
        const int group = i % perRow;
        auto *picture = readOnly(QString());
        QImageReader reader(m_pictures[i].path);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        if (size.isValid())
            reader.setScaledSize(size.scaled(PictureSide - 4, PictureSide - 4, Qt::KeepAspectRatio));
        const QImage image = reader.read();
        if (!image.isNull())
            picture->setData(Qt::DecorationRole, QPixmap::fromImage(image));
        picture->setToolTip(text::plainToolTip(m_pictures[i].path));
        m_pictureGrid->setItem(row, 3 * group, picture);
        m_pictureGrid->setItem(row, 3 * group + 1, checkBox(m_pictures[i].selected, true, i));
    }
    m_drawing = false;
}

void PrintPage::onPictureItemChanged(QTableWidgetItem *item)
{
    if (m_drawing || !(item->flags() & Qt::ItemIsUserCheckable))
        return;
    const int entry = item->data(EntryRole).toInt();
    if (entry >= 0 && entry < m_pictures.size())
        m_pictures[entry].selected = item->checkState() == Qt::Checked;
}

bool PrintPage::buildDataSheet()
{
    if (!m_window)
        return false;
    if (!m_window->state().databaseOpen) {
        m_window->dialogs().inform(NeedDatabase);
        return false;
    }
    if (m_entries.isEmpty())
        return false;
    m_sheet = printsheet::buildDataSheet(m_entries, m_portrait);
    return true;
}

bool PrintPage::buildPictureSheet()
{
    if (!m_window || !m_withPictures->isChecked())
        return false;
    if (!m_window->state().databaseOpen) {
        m_window->dialogs().inform(NeedDatabase);
        return false;
    }
    QStringList chosen;
    for (const PrintPictureEntry &p : std::as_const(m_pictures))
        if (p.selected)
            chosen.append(p.path);
    if (chosen.isEmpty()) {
        m_window->dialogs().inform(NoPictureText);
        return false;
    }
    m_sheet = printsheet::buildPictureSheet(chosen);
    return true;
}

void PrintPage::previewData()
{
    if (buildDataSheet())
        m_printing->preview(m_sheet, m_window->widget());
}

void PrintPage::printData()
{
    if (buildDataSheet())
        m_printing->print(m_sheet, m_window->widget());
}

void PrintPage::previewPictures()
{
    if (buildPictureSheet())
        m_printing->preview(m_sheet, m_window->widget());
}

void PrintPage::printPictures()
{
    if (buildPictureSheet())
        m_printing->print(m_sheet, m_window->widget());
}

} // namespace yw
