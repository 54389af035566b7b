#include "events/EventsPage.h"

#include "common/DateText.h"
#include "common/TextRules.h"
#include "events/DueRule.h"
#include "events/PersonEvents.h"
#include "pages/GeneralPage.h"
#include "pages/ListEditor.h"
#include "pages/PersonPages.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "tree/TreeModel.h"
#include "workspace/AppState.h"
#include "workspace/CurrentPerson.h"
#include "workspace/Workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValidator>

namespace yw
{

namespace
{

const QString NeedDatabase = QStringLiteral("请打开一个数据库或新建一个数据库再操作。");
const QString BlankSubject = QStringLiteral("事务主题不能为空。");
const QString WriteFailed = QStringLiteral("数据保存失败，所做的修改尚未写入数据库。");
constexpr int MaxDayDigits = 5;

// The advance and overdue boxes take whole numbers of days: digits only (full-width digits become half-width),
// so that a typed "三" cannot silently count as 0.
class DayCountValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        input = text::toHalfWidth(input);
        if (input.size() > MaxDayDigits)
            return Invalid;
        for (QChar c : std::as_const(input)) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return Invalid;
        }
        return Acceptable;
    }
};

struct SideNames {
    const char16_t *prefix; // "当前" or "历史"
    const char16_t *note;
    const char16_t *moveCaption;
    const char16_t *moveName;
};

const SideNames Names[2] = {
    {u"当前", u"只对当前事务中待执行的进行提醒。", u"转为历史", u"转为历史按钮"},
    {u"历史", u"历史事务仅记录事件，无提醒功能。", u"转为当前", u"转为当前按钮"},
};

events::EventList listOf(EventsPage::Side side)
{
    return side == EventsPage::Current ? events::EventList::Current : events::EventList::History;
}

QString name(EventsPage::Side side, const char16_t *rest)
{
    return QString::fromUtf16(Names[side].prefix) + QString::fromUtf16(rest);
}

QList<QStringList> rowsOf(const QList<EventEntry> &entries)
{
    QList<QStringList> rows;
    rows.reserve(entries.size());
    for (const EventEntry &e : entries)
        rows.append({e.subject, e.setDate, e.advance, e.overdue, e.status,
                     e.isAnniversary() ? QStringLiteral("是") : QString()});
    return rows;
}

const QList<int> BaseWidths = {26, 250, 110, 70, 70, 70, 58};

} // namespace

EventsPage::EventsPage(QWidget *parent) : MainPage(Page::Events, QStringLiteral("事务处理"), parent)
{
    auto *layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("事务选择夹"));
    m_tabs->addTab(buildSide(Current), QStringLiteral("当前事务"));
    m_tabs->addTab(buildSide(History), QStringLiteral("历史事务"));
    layout->addWidget(m_tabs);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        if (m_window && !m_quietTabChange)
            m_window->setFocusSink();
    });
}

QWidget *EventsPage::buildSide(Side side)
{
    SideWidgets &w = m_sides[side];
    w.field = events::fieldOf(listOf(side));

    auto *page = new QWidget;
    page->setObjectName(w.field + QStringLiteral("页"));
    auto *layout = new QVBoxLayout(page);
    w.editor = new ListEditor(w.field + QStringLiteral("超级列表框"), BaseWidths[0],
                              {{QStringLiteral("事务主题"), BaseWidths[1]},
                               {QStringLiteral("设定时间"), BaseWidths[2]},
                               {QStringLiteral("提前提醒"), BaseWidths[3]},
                               {QStringLiteral("延误提醒"), BaseWidths[4]},
                               {QStringLiteral("执行状况"), BaseWidths[5]},
                               {QStringLiteral("纪念日"), BaseWidths[6]}});
    layout->addWidget(w.editor);

    auto label = [](const QString &text) {
        auto *l = new QLabel(text);
        l->setObjectName(text + QStringLiteral("标签"));
        return l;
    };
    w.subject = new QLineEdit;
    w.subject->setObjectName(name(side, u"事务主题编辑框"));
    w.content = new QPlainTextEdit;
    w.content->setObjectName(name(side, u"事务内容编辑框"));
    w.strategy = new QPlainTextEdit;
    w.strategy->setObjectName(name(side, u"事务策略编辑框"));
    // The list takes the height the editor leaves: about four lines for each text.
    for (QPlainTextEdit *box : {w.content, w.strategy}) {
        box->setTabChangesFocus(true);
        box->setFixedHeight(84);
    }
    w.date = new QDateEdit;
    w.date->setObjectName(name(side, u"事务日期框"));
    w.date->setCalendarPopup(true);
    w.date->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    w.date->setMinimumDate(QDate(1753, 1, 1));
    w.date->setMaximumDate(QDate(9998, 12, 31));
    w.advance = new QLineEdit;
    w.advance->setObjectName(name(side, u"事务提前提醒编辑框"));
    w.overdue = new QLineEdit;
    w.overdue->setObjectName(name(side, u"事务延误提醒编辑框"));
    for (QLineEdit *box : {w.advance, w.overdue}) {
        box->setValidator(new DayCountValidator(box));
        box->setMaximumWidth(60);
        box->setToolTip(QStringLiteral("天数，只能填写整数"));
    }
    w.status = new QComboBox;
    w.status->setObjectName(name(side, u"事务执行状况组合框"));
    w.status->addItems(EventStatus::items());
    w.anniversary = new QCheckBox(QStringLiteral("设为纪念日"));
    w.anniversary->setObjectName(name(side, u"纪念日选择框"));
    w.anniversary->setToolTip(QStringLiteral("纪念日每年的这一天都会提醒"));

    auto *grid = new QGridLayout(w.editor->editorArea());
    grid->setContentsMargins(0, 4, 0, 4);
    // Column 6 is empty in the second row and takes the width the page has to spare.
    grid->addWidget(label(QStringLiteral("事务主题")), 0, 0);
    grid->addWidget(w.subject, 0, 1, 1, 6);
    grid->addWidget(label(QStringLiteral("设定时间")), 0, 7);
    grid->addWidget(w.date, 0, 8);
    grid->addWidget(label(QStringLiteral("提前提醒(天)")), 1, 0);
    grid->addWidget(w.advance, 1, 1);
    grid->addWidget(label(QStringLiteral("延误提醒(天)")), 1, 2);
    grid->addWidget(w.overdue, 1, 3);
    grid->addWidget(label(QStringLiteral("执行状况")), 1, 4);
    grid->addWidget(w.status, 1, 5);
    grid->addWidget(w.anniversary, 1, 8);
    grid->addWidget(label(QStringLiteral("主要内容")), 2, 0, Qt::AlignTop);
    grid->addWidget(w.content, 2, 1, 1, 8);
    grid->addWidget(label(QStringLiteral("策略方法")), 3, 0, Qt::AlignTop);
    grid->addWidget(w.strategy, 3, 1, 1, 8);
    grid->setColumnStretch(6, 1);
    w.editor->guardEditor();

    w.editor->addNote(name(side, u"事务注释标签"), QString::fromUtf16(Names[side].note));
    // "加入当前事务按钮", "保存历史事务按钮" and so on.
    auto buttonName = [&](const QString &verb) { return verb + name(side, u"事务按钮"); };
    QPushButton *add = w.editor->addButton(buttonName(QStringLiteral("加入")), QStringLiteral("加入事务"));
    QPushButton *save = w.editor->addButton(buttonName(QStringLiteral("保存")), QStringLiteral("保存修改"));
    QPushButton *remove = w.editor->addButton(buttonName(QStringLiteral("删除")), QStringLiteral("删除事务"));
    QPushButton *clear = w.editor->addButton(buttonName(QStringLiteral("清空")), QStringLiteral("清空内容"));
    w.move = w.editor->addButton(QString::fromUtf16(Names[side].moveName), QString::fromUtf16(Names[side].moveCaption));

    connect(add, &QPushButton::clicked, this, [this, side] { addEntry(side); });
    connect(save, &QPushButton::clicked, this, [this, side] { saveEntry(side); });
    connect(remove, &QPushButton::clicked, this, [this, side] { deleteEntry(side); });
    connect(clear, &QPushButton::clicked, this, [this, side] { clearEditor(side); });
    connect(w.move, &QPushButton::clicked, this, [this, side] { moveEntry(side); });
    connect(w.editor, &ListEditor::entrySelected, this, [this, side](int current) { onEntrySelected(side, current); });
    connect(w.status, &QComboBox::activated, this, [this] {
        if (m_window)
            m_window->setFocusSink();
    });
    resetEditor(side);
    return page;
}

void EventsPage::attach(Workspace &window, PersonPages &pages)
{
    if (m_window)
        return;
    m_window = &window;
    m_pages = &pages;
    connect(&window.currentPerson(), &CurrentPerson::shown, this, &EventsPage::onPersonShown);
    connect(&window.currentPerson(), &CurrentPerson::blanked, this, &EventsPage::onPagesBlanked);
    if (GeneralPage *general = generalPage())
        connect(general, &GeneralPage::eventMarkerClicked, this, [this] { m_window->showPage(Page::Events); });
    for (Side side : {Current, History})
        resetEditor(side);
}

GeneralPage *EventsPage::generalPage() const
{
    return m_pages ? m_pages->general() : nullptr;
}

QList<int> EventsPage::columnWidthsFor(int pageWidth)
{
    return ListEditor::widenedWidths(BaseWidths, pageWidth, 715);
}

void EventsPage::resizeEvent(QResizeEvent *event)
{
    MainPage::resizeEvent(event);
    const QList<int> widths = columnWidthsFor(width());
    for (const SideWidgets &w : m_sides)
        w.editor->setColumnWidths(widths);
}

void EventsPage::onPersonShown(int number)
{
    const std::array<QList<EventEntry>, 2> stored = events::PersonEvents(m_window->store()).read(number);
    m_owner = number;
    for (Side side : {Current, History}) {
        SideWidgets &w = m_sides[side];
        w.entries = stored[side];
        w.current = w.entries.isEmpty() ? 0 : 1;
    }
    showDueMarker();
    showCurrentTabQuietly();
}

void EventsPage::onPagesBlanked()
{
    m_owner = 0;
    for (Side side : {Current, History}) {
        m_sides[side].entries.clear();
        m_sides[side].current = 0;
        draw(side, true);
    }
    showCurrentTabQuietly();
    clearFilled();
}

void EventsPage::showCurrentTabQuietly()
{
    // Showing another person moves no keyboard focus; only the user's and the buttons' page changes do.
    m_quietTabChange = true;
    m_tabs->setCurrentIndex(Current);
    m_quietTabChange = false;
}

void EventsPage::fillWithCurrentPerson()
{
    for (Side side : {Current, History})
        draw(side, true);
}

void EventsPage::draw(Side side, bool withEditor)
{
    SideWidgets &w = m_sides[side];
    w.editor->setRows(rowsOf(w.entries), w.current);
    if (!withEditor)
        return;
    if (w.current >= 1 && w.current <= w.entries.size())
        fillEditor(side, w.entries[w.current - 1]);
    else
        resetEditor(side);
}

void EventsPage::onEntrySelected(Side side, int current)
{
    SideWidgets &w = m_sides[side];
    w.current = current;
    if (current >= 1 && current <= w.entries.size())
        fillEditor(side, w.entries[current - 1]);
    else
        resetEditor(side);
}

EventEntry EventsPage::entryFromEditor(Side side) const
{
    const SideWidgets &w = m_sides[side];
    EventEntry e;
    e.subject = text::trimMemoEnd(w.subject->text());
    e.content = text::trimMemoEnd(w.content->toPlainText());
    e.strategy = text::trimMemoEnd(w.strategy->toPlainText());
    e.setDate = text::dateText(w.date->date());
    e.advance = text::removeAllSpaces(w.advance->text());
    e.overdue = text::removeAllSpaces(w.overdue->text());
    e.status = w.status->currentText();
    e.anniversary = text::logicalText(w.anniversary->isChecked());
    return e;
}

void EventsPage::fillEditor(Side side, const EventEntry &entry)
{
    SideWidgets &w = m_sides[side];
    w.subject->setText(entry.subject);
    w.content->setPlainText(entry.content);
    w.strategy->setPlainText(entry.strategy);
    w.advance->setText(entry.advance);
    w.overdue->setText(entry.overdue);
    // A stored date that is no date shows today rather than the previous entry's date.
    const QDate date = text::parseDateText(entry.setDate);
    if (date.isValid())
        w.date->setDate(date);
    else if (m_window)
        w.date->setDate(m_window->clock().today());
    w.anniversary->setChecked(entry.isAnniversary());
    const int status = w.status->findText(entry.status, Qt::MatchExactly);
    if (status >= 0)
        w.status->setCurrentIndex(status);
}

void EventsPage::resetEditor(Side side)
{
    SideWidgets &w = m_sides[side];
    w.anniversary->setChecked(false);
    if (m_window)
        w.date->setDate(m_window->clock().today());
    w.status->setCurrentIndex(0);
    w.advance->setText(QStringLiteral("0"));
    w.overdue->setText(QStringLiteral("0"));
    w.subject->clear();
    w.content->clear();
    w.strategy->clear();
}

bool EventsPage::refuseBlankSubject(Side side)
{
    if (!text::removeAllSpaces(m_sides[side].subject->text()).isEmpty())
        return false;
    m_window->dialogs().message(Dialogs::infoTitle(), BlankSubject, MessageIcon::Warning, MessageButtons::Ok);
    return true;
}

void EventsPage::addEntry(Side side)
{
    if (!m_window || !m_window->state().databaseOpen) {
        if (m_window)
            m_window->dialogs().inform(NeedDatabase);
        return;
    }
    if (refuseBlankSubject(side))
        return;
    SideWidgets &w = m_sides[side];
    w.entries.append(entryFromEditor(side));
    w.current = int(w.entries.size());
    events::sortByDate(w.entries, w.current);
    listChanged(side, false);
}

void EventsPage::saveEntry(Side side)
{
    SideWidgets &w = m_sides[side];
    const int row = w.editor->selectedRow();
    if (!m_window || !m_window->state().databaseOpen || row < 0 || row >= w.entries.size())
        return;
    if (refuseBlankSubject(side))
        return;
    w.entries[row] = entryFromEditor(side);
    w.current = row + 1;
    events::sortByDate(w.entries, w.current);
    listChanged(side, false);
}

void EventsPage::deleteEntry(Side side)
{
    SideWidgets &w = m_sides[side];
    const int row = w.editor->selectedRow();
    if (!m_window || !m_window->state().databaseOpen || row < 0 || row >= w.entries.size())
        return;
    w.entries.removeAt(row);
    w.current = 0;
    listChanged(side, true);
}

void EventsPage::clearEditor(Side side)
{
    m_sides[side].editor->clearSelection();
    m_sides[side].current = 0;
    resetEditor(side);
}

void EventsPage::moveEntry(Side from)
{
    const Side to = from == Current ? History : Current;
    SideWidgets &source = m_sides[from];
    SideWidgets &target = m_sides[to];
    const int row = source.editor->selectedRow();
    if (!m_window || !m_window->state().databaseOpen || row < 0 || row >= source.entries.size())
        return;
    // The entry as stored moves: edits not saved in the editor stay behind.
    const EventEntry moved = source.entries.takeAt(row);
    source.current = 0;
    draw(from, true);
    target.entries.append(moved);
    target.current = int(target.entries.size());
    events::sortByDate(target.entries, target.current);
    draw(to, true);
    m_tabs->setCurrentIndex(to);
    showDueMarker();
    writeBack({Current, History});
    Q_EMIT currentListChanged(m_owner);
}

void EventsPage::listChanged(Side side, bool withEditor)
{
    draw(side, withEditor);
    writeBack({side});
    if (side == Current) {
        showDueMarker();
        Q_EMIT currentListChanged(m_owner);
    }
}

void EventsPage::writeBack(std::initializer_list<Side> sides)
{
    std::vector<std::pair<events::EventList, QList<EventEntry>>> lists;
    for (Side side : sides)
        lists.emplace_back(listOf(side), m_sides[side].entries);
    if (events::PersonEvents(m_window->store()).write(m_owner, lists) == WriteResult::Failed)
        m_window->dialogs().fail(WriteFailed);
}

void EventsPage::showDueMarker()
{
    if (GeneralPage *general = generalPage())
        general->showEventMarker(due::anyDue(m_sides[Current].entries, m_window->clock().today()));
}

} // namespace yw
