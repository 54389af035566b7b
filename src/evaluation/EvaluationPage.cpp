#include "evaluation/EvaluationPage.h"

#include "evaluation/PersonAnalysis.h"
#include "evaluation/StarControl.h"
#include "evaluation/SystemAnalysis.h"
#include "pages/CoverLabel.h"
#include "pages/EditSession.h"
#include "pages/EditSessions.h"
#include "pages/PageWidgets.h"
#include "pages/PersonPages.h"
#include "pages/StarRow.h"
#include "platform/Dialogs.h"
#include "store/PersonFields.h"
#include "store/PersonRecord.h"
#include "tree/TreeModel.h"
#include "workspace/AppState.h"
#include "workspace/CurrentPerson.h"
#include "workspace/MainPage.h"
#include "workspace/TabSwitchGuard.h"
#include "workspace/Workspace.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace yw
{

namespace
{

constexpr int RootNumber = 1;

// The three scales the user grades themself on, in the order of their lists and of the save.
constexpr std::array<Scale, 3> MyScales = {Scale::Authority, Scale::Business, Scale::Technical};

QLabel *label(const QString &name, const QString &text)
{
    QLabel *label = named(new QLabel(text), name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel *hint(const QString &name, const QString &text)
{
    QLabel *hint = label(name, text);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #4b5563;"));
    return hint;
}

QLabel *result(const QString &name, const QString &text)
{
    QLabel *result = label(name, text);
    result->setWordWrap(true);
    result->setMinimumWidth(220);
    result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return result;
}

QComboBox *list(const QString &name, const QStringList &items)
{
    auto *list = named(new QComboBox, name);
    list->addItems(items);
    list->setCurrentIndex(-1);
    list->setMinimumWidth(170);
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return list;
}

// A stored level shows as the list item level − 1; 0, or a level the scale does not have, shows no selection.
void selectLevel(QComboBox *list, int level)
{
    list->setCurrentIndex(level >= 1 && level <= list->count() ? level - 1 : -1);
}

// The list label of each scale: the field name, and for "职权级别" the transparent label of that name.
QString labelNameOf(Scale scale)
{
    if (scale == Scale::Authority)
        return QStringLiteral("职权级别透明标签");
    return LevelTables::fieldName(scale) + QStringLiteral("标签");
}

QString myFieldListName(Scale scale)
{
    return QStringLiteral("我的") + LevelTables::fieldName(scale) + QStringLiteral("组合框");
}

QStringList levelFields()
{
    QStringList fields;
    for (Scale scale : AllScales)
        fields << LevelTables::fieldName(scale);
    return fields;
}

QStringList myFields()
{
    QStringList fields;
    for (Scale scale : MyScales)
        fields << LevelTables::fieldName(scale);
    return fields;
}

const QStringList &noteFields()
{
    static const QStringList fields = {F::对方人格个性, F::我的人际策略};
    return fields;
}

} // namespace

EvaluationPage::EvaluationPage(QWidget *parent) : MainPage(Page::Evaluation, QStringLiteral("人际评估"), parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    m_subTabs = named(new QTabWidget, QStringLiteral("人际评估选择夹"));
    m_subTabs->addTab(buildMyNetwork(), QStringLiteral("我的关系能量"));
    m_subTabs->addTab(buildMyEnergy(), QStringLiteral("我的个人能量"));
    m_subTabs->addTab(buildEvaluation(), QStringLiteral("能量评估"));
    m_subTabs->addTab(buildStrategy(), QStringLiteral("人际策略"));
    layout->addWidget(m_subTabs);
    m_subGuard = new TabSwitchGuard(m_subTabs, this);
    showPersonSubPages(false);
    connect(m_subGuard, &TabSwitchGuard::pageSelected, this, &EvaluationPage::onSubPageSelected);
}

QWidget *EvaluationPage::buildMyNetwork()
{
    auto *page = named(new QWidget, QStringLiteral("我的关系能量"));
    auto *layout = new QVBoxLayout(page);

    auto *intentRow = new QHBoxLayout;
    intentRow->addWidget(label(QStringLiteral("我的发展意向标签"), QStringLiteral("我的意向：")));
    m_intent = list(QStringLiteral("我的意向组合框"), LevelTables::intentTexts());
    m_intent->setMinimumWidth(140);
    intentRow->addWidget(m_intent);
    intentRow->addStretch(1);
    layout->addLayout(intentRow);
    connect(m_intent, &QComboBox::activated, this, &EvaluationPage::onIntentChosen);

    auto *energy = named(new QGroupBox(QStringLiteral("我的关系能量")), QStringLiteral("我的关系能量外形框"));
    auto *grid = new QGridLayout(energy);
    grid->addWidget(
        hint(QStringLiteral("社会能量提示标签"), QStringLiteral("我的关系能量根据所有已完成人际评估的人员算出。")), 0,
        0, 1, 2);
    const std::array<std::pair<const char16_t *, const char16_t *>, 6> results = {{
        {u"我的权力能量标签", u"权力能量"},
        {u"我的商业能量标签", u"商业能量"},
        {u"我的技术能量标签", u"技术能量"},
        {u"我的人际能量标签", u"人际能量"},
        {u"我的债务风险标签", u"债务风险"},
        {u"我的违法风险标签", u"违法风险"},
    }};
    for (int i = 0; i < 6; ++i) {
        m_energyLabels[i] = result(QString::fromUtf16(results[i].first), QString::fromUtf16(results[i].second));
        grid->addWidget(m_energyLabels[i], 1 + i / 2, i % 2);
    }
    m_trend = result(QStringLiteral("交往趋向标签"), QStringLiteral("交往趋向："));
    grid->addWidget(m_trend, 4, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    layout->addWidget(energy);

    layout->addWidget(label(QStringLiteral("系统分析标签"), QStringLiteral("系统分析：")));
    m_systemAnalysis = named(new QPlainTextEdit, QStringLiteral("我的交往建议编辑框"));
    m_systemAnalysis->setReadOnly(true);
    m_systemAnalysis->setMaximumHeight(110);
    layout->addWidget(m_systemAnalysis);
    layout->addStretch(1);
    return page;
}

QWidget *EvaluationPage::buildMyEnergy()
{
    auto *page = named(new QWidget, QStringLiteral("我的个人能量"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(
        hint(QStringLiteral("我的数据提示标签"), QStringLiteral("以我的人个能量来评估与他人交往的获益量。")));

    // The covered area: the three lists. The buttons lie outside it and stay usable.
    auto *area = named(new QWidget, QStringLiteral("我的数据区"));
    auto *grid = new QGridLayout(area);
    grid->setContentsMargins(0, 4, 0, 4);
    for (int i = 0; i < 3; ++i) {
        const Scale scale = MyScales[i];
        const QString field = LevelTables::fieldName(scale);
        grid->addWidget(label(QStringLiteral("我的") + field + QStringLiteral("标签"), QStringLiteral("我的") + field),
                        i, 0);
        m_myLists[i] = list(myFieldListName(scale), LevelTables::itemTexts(scale));
        grid->addWidget(m_myLists[i], i, 1);
        connect(m_myLists[i], &QComboBox::activated, this, [this, i](int index) { onMyLevelChosen(i, index); });
    }
    grid->setColumnStretch(2, 1);
    m_myCover = new CoverLabel(area, QStringLiteral("我的数据掩盖透明标签"));
    layout->addWidget(area);

    m_myModify = PageWidgets::sessionButton(QStringLiteral("我的数据修改按钮"), QStringLiteral("开始修改"));
    m_myCancel = PageWidgets::sessionButton(QStringLiteral("我的数据取消按钮"), QStringLiteral("取 消"));
    layout->addLayout(PageWidgets::buttonRow(m_myModify, m_myCancel));

    auto *use = new QHBoxLayout;
    use->addWidget(label(QStringLiteral("用途说明标签"), QStringLiteral("作用说明：")), 0, Qt::AlignTop);
    QLabel *content =
        hint(QStringLiteral("用途内容标签"),
             QStringLiteral("    完成上面三项评估后，程序以我的个人能量为基准来衡量各交往对象，分别计算其交往益处或风"
                            "险占您能力的百分比，以便对每个交往对象分别作出更准确的判断和建议。"));
    content->setMaximumWidth(760);
    use->addWidget(content, 1);
    layout->addLayout(use);
    layout->addStretch(1);
    return page;
}

QWidget *EvaluationPage::buildEvaluation()
{
    auto *page = named(new QWidget, QStringLiteral("能量评估"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(
        hint(QStringLiteral("交往评估提示标签"), QStringLiteral("完成下列九项评估后，程序才对此人进行统计分析。")));

    // The covered area: the nine lists and the stars. The stars stay above the cover, since their pointer rules
    // answer outside an edit too.
    auto *area = named(new QWidget, QStringLiteral("交往评估区"));
    auto *grid = new QGridLayout(area);
    grid->setContentsMargins(0, 4, 0, 4);
    grid->setHorizontalSpacing(10);
    for (int i = 0; i < ScaleCount; ++i) {
        const Scale scale = AllScales[i];
        const int row = i / 3;
        const int column = (i % 3) * 2;
        grid->addWidget(label(labelNameOf(scale), LevelTables::fieldName(scale)), row, column);
        m_levelLists[i] = list(LevelTables::fieldName(scale) + QStringLiteral("组合框"), LevelTables::itemTexts(scale));
        grid->addWidget(m_levelLists[i], row, column + 1);
        connect(m_levelLists[i], &QComboBox::activated, this, [this, i](int index) { onLevelChosen(i, index); });
    }
    auto *starLine = new QHBoxLayout;
    starLine->addWidget(label(QStringLiteral("星级设置标签"), QStringLiteral("星级设置：")));
    m_stars = new StarRow(StarRow::EvaluationRow);
    starLine->addWidget(m_stars);
    QLabel *starHint = hint(QStringLiteral("星级说明标签"), QStringLiteral("（修改时右击星星减一星，双击加一星）"));
    starHint->setWordWrap(false);
    starLine->addWidget(starHint);
    starLine->addStretch(1);
    grid->addLayout(starLine, 3, 0, 1, 6);
    grid->setColumnStretch(6, 1);
    m_evaluationCover = new CoverLabel(area, QStringLiteral("交往评估掩盖透明标签"));
    m_evaluationCover->keepAbove({m_stars});
    layout->addWidget(area);

    m_evaluationModify = PageWidgets::sessionButton(QStringLiteral("能量评估修改按钮"), QStringLiteral("开始修改"));
    m_evaluationCancel = PageWidgets::sessionButton(QStringLiteral("能量评估取消按钮"), QStringLiteral("取 消"));
    layout->addLayout(PageWidgets::buttonRow(m_evaluationModify, m_evaluationCancel));

    auto *analysis = named(new QGroupBox(QStringLiteral("交往分析")), QStringLiteral("交往分析外形框"));
    auto *rows = new QGridLayout(analysis);
    m_personEnergy = result(QStringLiteral("此人能量级别标签"), QStringLiteral("此人能量："));
    m_benefit = result(QStringLiteral("目前交往受益标签"), QStringLiteral("交往受益："));
    rows->addWidget(m_personEnergy, 0, 0, 1, 2);
    rows->addWidget(m_benefit, 0, 2);
    rows->addWidget(label(QStringLiteral("交往建议标签"), QStringLiteral("系统建议：")), 1, 0, Qt::AlignTop);
    m_advice = result(QStringLiteral("交往建议内容标签"), QString());
    rows->addWidget(m_advice, 1, 1, 1, 2);
    rows->setColumnStretch(1, 1);
    rows->setColumnStretch(2, 1);
    layout->addWidget(analysis);
    layout->addStretch(1);
    return page;
}

QWidget *EvaluationPage::buildStrategy()
{
    auto *page = named(new QWidget, QStringLiteral("人际策略"));
    auto *layout = new QVBoxLayout(page);
    auto *area = named(new QWidget, QStringLiteral("交往方法区"));
    auto *boxes = new QVBoxLayout(area);
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->addWidget(label(QStringLiteral("对方人格个性标签"), QStringLiteral("对方人格个性")));
    m_character = named(new QPlainTextEdit, QStringLiteral("对方人格个性编辑框"));
    boxes->addWidget(m_character, 1);
    boxes->addWidget(label(QStringLiteral("我的人际策略标签"), QStringLiteral("我的人际策略")));
    m_strategy = named(new QPlainTextEdit, QStringLiteral("我的人际策略编辑框"));
    boxes->addWidget(m_strategy, 1);
    m_strategyCover = new CoverLabel(area, QStringLiteral("交往方法掩盖透明标签"));
    layout->addWidget(area, 1);
    connect(m_character, &QPlainTextEdit::textChanged, this, [this] { onNoteChanged(F::对方人格个性, m_character); });
    connect(m_strategy, &QPlainTextEdit::textChanged, this, [this] { onNoteChanged(F::我的人际策略, m_strategy); });

    m_strategyModify = PageWidgets::sessionButton(QStringLiteral("交往方法修改按钮"), QStringLiteral("开始修改"));
    m_strategyCancel = PageWidgets::sessionButton(QStringLiteral("交往方法取消按钮"), QStringLiteral("取 消"));
    layout->addLayout(PageWidgets::buttonRow(m_strategyModify, m_strategyCancel));
    return page;
}

void EvaluationPage::attach(Workspace &window, EditSessions &sessions)
{
    if (m_window)
        return;
    m_window = &window;
    m_sessions = &sessions;
    m_values = &sessions.personValues();
    joinSessions(sessions);
    m_subGuard->setPendingEdit([this] { return m_sessions->firstDirtySession() != nullptr; },
                               [this] { return m_sessions->settlePendingEdit(); });

    m_starControl = new StarControl(window, sessions, m_subTabs, this);
    // Page 0 carries the row of pictures 1 to 3; both rows follow the same rules and show the same rating.
    if (MainPage *general = window.page(Page::General)) {
        for (StarRow *row : general->findChildren<StarRow *>()) {
            if (row->firstPicture() == StarRow::GeneralRow)
                m_starControl->addRow(row);
        }
    }
    m_starControl->addRow(m_stars);

    connect(&window.currentPerson(), &CurrentPerson::shown, this, &EvaluationPage::onPersonShown);
    connect(&window.currentPerson(), &CurrentPerson::blanked, this, &EvaluationPage::onPagesBlanked);
}

void EvaluationPage::joinSessions(EditSessions &sessions)
{
    Workspace &window = *m_window;

    m_mySession = new EditSession(window, sessions, EditSessions::MyEnergy, {m_myModify, m_myCancel, m_myCover},
                                  m_myValues, myFields(), EditSession::Target::Root);
    m_mySession->setSilentWithoutDatabase(true);
    m_mySession->setHooks({
        .started = {},
        .saved =
            [this](const FieldChanges &) {
                m_me.authority = m_myValues.stored(LevelTables::fieldName(Scale::Authority)).toInt();
                m_me.business = m_myValues.stored(LevelTables::fieldName(Scale::Business)).toInt();
                m_me.technical = m_myValues.stored(LevelTables::fieldName(Scale::Technical)).toInt();
                showRelationshipEnergy();
                showSystemAnalysis();
            },
        .ended =
            [this](bool saved) {
                if (!saved)
                    selectMyLists();
            },
    });

    QStringList evaluationFields = levelFields();
    evaluationFields << F::星级;
    m_evaluationSession =
        new EditSession(window, sessions, EditSessions::EnergyEvaluation,
                        {m_evaluationModify, m_evaluationCancel, m_evaluationCover}, *m_values, evaluationFields);
    m_evaluationSession->setHooks({
        .started = {},
        .saved =
            [this](const FieldChanges &) {
                showPersonAnalysis();
                showRelationshipEnergy();
                showSystemAnalysis();
            },
        .ended =
            [this](bool saved) {
                if (saved)
                    return;
                // The analysis texts stay: they reflect the stored levels, which did not change.
                selectLevelLists();
                m_stars->showRating(m_values->storedText(F::星级));
            },
    });

    m_strategySession = new EditSession(window, sessions, EditSessions::Strategy,
                                        {m_strategyModify, m_strategyCancel, m_strategyCover}, *m_values, noteFields());
    m_strategySession->setHooks({
        .started = {},
        .saved = {},
        .ended =
            [this](bool saved) {
                if (!saved)
                    showNotes();
            },
    });
}

void EvaluationPage::onPersonShown(int number)
{
    // A record that has gone meanwhile reads as empty.
    if (number == RootNumber) {
        // The root's level fields hold the user's own data; the person fields keep their values, since the root's
        // sub-pages do not show them.
        m_myValues.load(m_window->store(), number, myFields());
        QStringList levels;
        for (Scale scale : {Scale::Authority, Scale::Business, Scale::Technical, Scale::Closeness})
            levels << LevelTables::fieldName(scale);
        const std::vector<QVariant> values = PersonFields(m_window->store()).read(number, levels);
        PersonRecord root;
        for (qsizetype i = 0; i < levels.size(); ++i)
            root.setValue(levels[i], values[size_t(i)]);
        m_me = MyLevels::fromRootRecord(root);
    } else {
        m_values->load(m_window->store(), number, levelFields() + noteFields());
    }
    showPersonSubPages(number == RootNumber);
}

void EvaluationPage::onPagesBlanked(const QString &, bool resetMine)
{
    blank(resetMine);
}

void EvaluationPage::blank(bool resetMine)
{
    showPersonSubPages(false);
    if (m_values)
        m_values->clear(levelFields() + noteFields());
    for (QComboBox *list : m_levelLists)
        list->setCurrentIndex(-1);
    m_stars->showRating(0);
    if (resetMine) {
        m_me = MyLevels{};
        m_myValues.clear(myFields());
        selectMyLists();
        m_intent->setCurrentIndex(m_me.intent);
    }
    clearFilled();
}

void EvaluationPage::showPersonSubPages(bool root)
{
    // Show the new pair before hiding the old one, so that the tab never runs out of visible pages.
    const int first = root ? MyNetwork : Evaluation;
    const int other = root ? Evaluation : MyNetwork;
    m_subTabs->setTabVisible(first, true);
    m_subTabs->setTabVisible(first + 1, true);
    m_subGuard->selectQuietly(first);
    m_subTabs->setTabVisible(other, false);
    m_subTabs->setTabVisible(other + 1, false);
}

void EvaluationPage::fillWithCurrentPerson()
{
    if (!m_window || !m_window->state().databaseOpen)
        return;
    const int number = m_window->currentPerson().itemNumber();
    if (number == RootNumber)
        showMyData();
    else if (number > 0)
        showEvaluation();
}

void EvaluationPage::showEvaluation()
{
    selectLevelLists();
    m_stars->showRating(m_values->storedText(F::星级));
    showPersonAnalysis();
    showNotes();
    setFocusSink();
}

void EvaluationPage::showMyData()
{
    m_intent->setCurrentIndex(m_me.intent >= 0 && m_me.intent < m_intent->count() ? m_me.intent : -1);
    selectMyLists();
    showRelationshipEnergy();
    showSystemAnalysis();
}

PersonLevels EvaluationPage::storedLevels() const
{
    PersonLevels levels;
    if (m_values) {
        for (Scale scale : AllScales)
            levels[scale] = m_values->stored(LevelTables::fieldName(scale)).toInt();
    }
    return levels;
}

void EvaluationPage::selectLevelLists()
{
    const PersonLevels levels = storedLevels();
    for (int i = 0; i < ScaleCount; ++i)
        selectLevel(m_levelLists[i], levels[AllScales[i]]);
}

void EvaluationPage::selectMyLists()
{
    selectLevel(m_myLists[0], m_me.authority);
    selectLevel(m_myLists[1], m_me.business);
    selectLevel(m_myLists[2], m_me.technical);
}

void EvaluationPage::showNotes()
{
    if (!m_values)
        return;
    m_character->setPlainText(m_values->storedText(F::对方人格个性));
    m_strategy->setPlainText(m_values->storedText(F::我的人际策略));
}

void EvaluationPage::showPersonAnalysis()
{
    const PersonAnalysis analysis = analysePerson(storedLevels(), m_me);
    m_personEnergy->setText(analysis.energy);
    m_benefit->setText(analysis.benefit);
    m_advice->setText(analysis.advice);
}

void EvaluationPage::showRelationshipEnergy()
{
    if (!m_window)
        return;
    const std::optional<RelationshipEnergy> energy = RelationshipEnergy::scan(m_window->store(), m_me);
    // An unreadable store leaves the labels and the counters as they were.
    if (!energy)
        return;
    const RelationshipEnergyTexts texts = energy->texts();
    const std::array<const QString *, 6> values = {&texts.power,  &texts.business, &texts.technical,
                                                   &texts.social, &texts.debt,     &texts.legalRisk};
    for (int i = 0; i < 6; ++i)
        m_energyLabels[i]->setText(*values[i]);
    m_trend->setText(texts.trend);
    m_lastCounters = energy->counters();
}

void EvaluationPage::showSystemAnalysis()
{
    m_systemAnalysis->setPlainText(systemAnalysis(m_me, m_lastCounters));
}

void EvaluationPage::onSubPageSelected(int, bool byUser)
{
    // A page switch settles any open edit first; changing the person selects a sub-page too, but no edit can be
    // open then, since the tree is locked while a page is edited. That switch leaves the keyboard where it is.
    if (m_sessions)
        m_sessions->settlePendingEdit();
    if (byUser)
        setFocusSink();
}

void EvaluationPage::onLevelChosen(int scale, int index)
{
    if (m_evaluationSession && index >= 0)
        m_evaluationSession->recordChange(LevelTables::fieldName(AllScales[scale]), index + 1);
    setFocusSink();
}

void EvaluationPage::onMyLevelChosen(int scale, int index)
{
    if (m_mySession && index >= 0)
        m_mySession->recordChange(LevelTables::fieldName(MyScales[scale]), index + 1);
    setFocusSink();
}

void EvaluationPage::onIntentChosen(int index)
{
    if (!m_window || !m_window->state().databaseOpen || index < 0)
        return;
    m_me.intent = index;
    // Written at once, outside any edit; a missing root record only loses the write.
    PersonFields(m_window->store()).write(RootNumber, {{LevelTables::fieldName(Scale::Closeness), index}});
    showSystemAnalysis();
    setFocusSink();
}

void EvaluationPage::onNoteChanged(const QString &field, QPlainTextEdit *box)
{
    // The keyboard focus stays in the box while the user types.
    if (m_strategySession)
        m_strategySession->recordNote(field, box->toPlainText());
}

void EvaluationPage::setFocusSink()
{
    if (m_window)
        m_window->setFocusSink();
}

} // namespace yw
