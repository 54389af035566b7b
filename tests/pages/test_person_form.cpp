// PersonForm on its own: the controls a table describes, where they stand, the order of the Tab key, and how the
// form fills and empties them. Binding to an edit session is driven through the real window in test_pages_gui.
#include "pages/ByteLengthValidator.h"
#include "pages/PersonForm.h"
#include "workspace/PersonValues.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

using namespace yw;

namespace
{

using C = FormControl;

const QStringList Marriages = {QStringLiteral("未婚"), QStringLiteral("已婚"), QStringLiteral("未知")};

// Rows out of grid order on purpose: the second row of the grid comes first, so that the Tab key's order is seen to
// follow the table rather than the grid.
const PersonForm::Table &table()
{
    static const PersonForm::Table rows = {
        {C::Line, F::居住地址, u"地址框", {1, 1, 1, 3}, u"住址", u"地址标签"},
        {C::Line, F::姓名, u"姓名框", {0, 1}, u"姓名", u"姓名标签", C::Shared},
        {C::List, F::婚姻, u"婚姻框", {0, 3}, u"婚姻", {}, C::Form, Marriages, u"未知"},
        {C::Shown, {}, u"生肖框", {2, 1}, u"生肖", u"生肖标签"},
        {C::Own, {}, u"自有框", {2, 3, 1, 1, Qt::AlignLeft}, u"自有", u"自有标签"},
        {C::Contact, F::个人电话, u"电话框", {3, 1}, u"个话", u"电话按钮", C::Form, {F::个人电话, F::个人电话2}},
        {C::Own, {}, u"自有排", {3, 3}},
        {C::List, F::职业类型, u"类型框", {4, 1}, u"类型", u"类型标签", C::Page, {QStringLiteral("甲")}},
        {C::Note, F::一般备注, u"备注框", {6, 0, 1, 4}, u"备注：", u"备注标签"},
    };
    return rows;
}

struct Form {
    std::unique_ptr<QWidget> area = std::make_unique<QWidget>();
    PersonForm *form = new PersonForm(table(), area.get());
    QLineEdit *own = new QLineEdit;
    QLineEdit *inRow = new QLineEdit;

    Form()
    {
        own->setObjectName(QStringLiteral("自有框"));
        inRow->setObjectName(QStringLiteral("自有排框"));
        auto *row = new QHBoxLayout;
        row->addWidget(inRow);
        form->provide(u"自有框", own);
        form->provide(u"自有排", row);
        form->build(area.get());
    }
    QGridLayout *grid() const { return static_cast<QGridLayout *>(area->layout()); }
    template <typename T = QWidget> T *find(const QString &name) const { return area->findChild<T *>(name); }
};

struct Placed {
    const char16_t *name;
    int row, column, rowSpan, columnSpan;
};

TEST(PersonForm, EachControlAndCaptionStandsInItsCell)
{
    Form f;
    const Placed placed[] = {
        {u"地址标签", 1, 0, 1, 1}, {u"地址框", 1, 1, 1, 3}, {u"姓名标签", 0, 0, 1, 1}, {u"姓名框", 0, 1, 1, 1},
        {u"婚姻", 0, 2, 1, 1},     {u"婚姻框", 0, 3, 1, 1}, {u"生肖标签", 2, 0, 1, 1}, {u"生肖框", 2, 1, 1, 1},
        {u"自有标签", 2, 2, 1, 1}, {u"自有框", 2, 3, 1, 1}, {u"电话按钮", 3, 0, 1, 1}, {u"电话框", 3, 1, 1, 1},
        {u"类型标签", 4, 0, 1, 1}, {u"类型框", 4, 1, 1, 1}, {u"备注标签", 5, 0, 1, 2}, {u"备注框", 6, 0, 1, 4},
    };
    for (const Placed &p : placed) {
        const QString name = QString::fromUtf16(p.name);
        QWidget *widget = f.find(name);
        ASSERT_TRUE(widget) << name.toStdString();
        const int index = f.grid()->indexOf(widget);
        ASSERT_GE(index, 0) << name.toStdString();
        int row = -1, column = -1, rowSpan = -1, columnSpan = -1;
        f.grid()->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        EXPECT_EQ((std::vector{row, column, rowSpan, columnSpan}),
                  (std::vector{p.row, p.column, p.rowSpan, p.columnSpan}))
            << name.toStdString();
    }
    EXPECT_EQ(f.grid()->itemAt(f.grid()->indexOf(f.own))->alignment(), Qt::AlignLeft);
    // A layout of the page's own goes into its cell whole.
    EXPECT_EQ(f.inRow->parentWidget(), f.area.get());
    // The note takes the spare height, the two columns of controls the spare width.
    EXPECT_EQ(f.grid()->rowStretch(6), 1);
    EXPECT_EQ(f.grid()->rowStretch(1), 0);
    EXPECT_EQ((std::vector{f.grid()->columnStretch(0), f.grid()->columnStretch(1), f.grid()->columnStretch(2),
                           f.grid()->columnStretch(3)}),
              (std::vector{0, 1, 0, 1}));
}

TEST(PersonForm, ControlsAreMadeAsTheirKindSays)
{
    Form f;
    // Captions are plain text, named by the table or by their text.
    EXPECT_EQ(f.find<QLabel>(QStringLiteral("婚姻"))->text(), QStringLiteral("婚姻"));
    EXPECT_EQ(f.find<QLabel>(QStringLiteral("地址标签"))->text(), QStringLiteral("住址"));
    EXPECT_EQ(f.find<QLabel>(QStringLiteral("地址标签"))->textFormat(), Qt::PlainText);
    EXPECT_EQ(f.form->caption(u"地址框"), f.find<QLabel>(QStringLiteral("地址标签")));
    EXPECT_EQ(f.form->caption(F::居住地址), f.find<QLabel>(QStringLiteral("地址标签")));
    EXPECT_EQ(f.form->control(F::姓名), f.find(QStringLiteral("姓名框")));
    EXPECT_EQ(f.form->control<QComboBox>(u"婚姻框"), f.find<QComboBox>(QStringLiteral("婚姻框")));

    // A one-line box of a field holds at most the field's bytes; the others have no such limit.
    struct Limit {
        const char16_t *box;
        int bytes; // 0: no byte limit
    };
    for (const Limit &l : {Limit{u"地址框", 100}, Limit{u"姓名框", 30}, Limit{u"生肖框", 0}, Limit{u"电话框", 0}}) {
        auto *validator =
            qobject_cast<const ByteLengthValidator *>(f.find<QLineEdit>(QString::fromUtf16(l.box))->validator());
        EXPECT_EQ(validator ? validator->maxBytes() : 0, l.bytes) << QString::fromUtf16(l.box).toStdString();
    }
    EXPECT_TRUE(f.find<QLineEdit>(QStringLiteral("生肖框"))->isReadOnly());
    EXPECT_FALSE(f.find<QLineEdit>(QStringLiteral("姓名框"))->isReadOnly());

    auto *list = f.find<QComboBox>(QStringLiteral("婚姻框"));
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(1), QStringLiteral("已婚"));
    EXPECT_EQ(list->currentIndex(), -1);

    // A contact box: its selector names the first field and stands where a caption would.
    ASSERT_EQ(f.form->contactBoxes().size(), 1);
    const ContactBoxSpec &spec = f.form->contactBoxes().front();
    EXPECT_EQ(spec.box, f.find<QLineEdit>(QStringLiteral("电话框")));
    EXPECT_EQ(spec.selector, f.find<QPushButton>(QStringLiteral("电话按钮")));
    EXPECT_EQ(spec.selector->text(), F::个人电话.name());
    EXPECT_EQ(spec.defaultCaption, F::个人电话.name());
    EXPECT_EQ(spec.menu, QStringLiteral("个话"));
    EXPECT_EQ(spec.offered, (QStringList{F::个人电话, F::个人电话2}));
    EXPECT_EQ(f.form->selectors(), QList<QWidget *>{spec.selector});
    EXPECT_EQ(f.form->caption(u"电话框"), nullptr);
}

TEST(PersonForm, TheTabKeyFollowsTheTable)
{
    Form f;
    f.area->show();
    QStringList order;
    for (QWidget *w = f.area->nextInFocusChain(); w != f.area.get(); w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus && f.area->isAncestorOf(w))
            order << w->objectName();
    }
    const QStringList expected = {QStringLiteral("地址框"), QStringLiteral("姓名框"),   QStringLiteral("婚姻框"),
                                  QStringLiteral("生肖框"), QStringLiteral("自有框"),   QStringLiteral("电话按钮"),
                                  QStringLiteral("电话框"), QStringLiteral("自有排框"), QStringLiteral("类型框"),
                                  QStringLiteral("备注框")};
    EXPECT_EQ(order, expected);
}

TEST(PersonForm, FillShowsTheStoredValuesOfTheFormsOwnFieldsAndClearEmptiesThem)
{
    Form f;
    auto *address = f.find<QLineEdit>(QStringLiteral("地址框"));
    auto *name = f.find<QLineEdit>(QStringLiteral("姓名框"));
    auto *marriage = f.find<QComboBox>(QStringLiteral("婚姻框"));
    auto *type = f.find<QComboBox>(QStringLiteral("类型框"));
    auto *notes = f.find<QPlainTextEdit>(QStringLiteral("备注框"));
    // Shared and page-bound controls are shown by others; the form leaves them as they are.
    name->setText(QStringLiteral("留着"));
    type->setCurrentIndex(0);

    struct Case {
        const char *what;
        QString marriage;
        int item;
    };
    const Case cases[] = {
        {"in the list", QStringLiteral("已婚"), 1},
        {"empty shows its item", QString(), 2},
        {"outside the list shows none", QStringLiteral("离异"), -1},
    };
    for (const Case &c : cases) {
        PersonValues values;
        values.setStored(F::居住地址, QStringLiteral("北京"));
        values.setStored(F::一般备注, QStringLiteral("第一行\n第二行"));
        values.setStored(F::姓名, QStringLiteral("张三"));
        values.setStored(F::婚姻, c.marriage);
        values.setStored(F::职业类型, QString());
        f.form->fill(values);
        EXPECT_EQ(address->text(), QStringLiteral("北京")) << c.what;
        EXPECT_EQ(notes->toPlainText(), QStringLiteral("第一行\n第二行")) << c.what;
        EXPECT_EQ(marriage->currentIndex(), c.item) << c.what;
        EXPECT_EQ(name->text(), QStringLiteral("留着")) << c.what;
        EXPECT_EQ(type->currentIndex(), 0) << c.what;
    }

    marriage->setCurrentIndex(1);
    f.form->clear();
    EXPECT_EQ(address->text(), QString());
    EXPECT_EQ(notes->toPlainText(), QString());
    EXPECT_EQ(marriage->currentIndex(), -1);
    EXPECT_EQ(name->text(), QStringLiteral("留着"));
    EXPECT_EQ(type->currentIndex(), 0);
}

} // namespace
