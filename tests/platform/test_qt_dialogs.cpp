// The real message boxes and password prompt show their texts as typed, whatever markup the texts hold.
#include "support/PlainTextChecks.h"

#include "platform/QtDialogs.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QMessageBox>
#include <gtest/gtest.h>

using namespace yw;
using namespace yw::test;

namespace
{

// Names and paths as a user or an outside file may spell them; Qt would take each of them for HTML.
const QStringList MarkupTexts = {
    QStringLiteral("<b>粗</b>"),
    QStringLiteral("<img src=x>"),
    QStringLiteral("<font color=red>红</font>"),
    QStringLiteral("恢复 &lt;甲&gt;.edb"),
};

TEST(QtDialogsTest, MessageBoxShowsTitleAndTextAsTyped)
{
    for (const QString &typed : MarkupTexts) {
        SCOPED_TRACE(typed.toStdString());
        const QString text = QStringLiteral("无法恢复“%1”。").arg(typed);
        bool seen = false;
        whenShown<QMessageBox>([&](QMessageBox *box) {
            seen = true;
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->text(), text);
            EXPECT_EQ(box->windowTitle(), typed);
            EXPECT_EQ(richLabelsShowing({box}, {typed}).toStdString(), "");
            box->button(QMessageBox::Ok)->click();
        });
        QtDialogs dialogs;
        EXPECT_EQ(dialogs.message(typed, text, MessageIcon::Stop, MessageButtons::Ok), MessageAnswer::Ok);
        EXPECT_TRUE(seen);
    }
}

TEST(QtDialogsTest, PasswordPromptShowsItsLabelAsTyped)
{
    const QString label = QStringLiteral("请输入发件邮箱 %1 的登录密码：").arg(MarkupTexts.front());
    bool seen = false;
    whenShown<QInputDialog>([&](QInputDialog *prompt) {
        seen = true;
        EXPECT_EQ(prompt->labelText(), label);
        EXPECT_EQ(richLabelsShowing({prompt}, {MarkupTexts.front()}).toStdString(), "");
        prompt->reject();
    });
    QtDialogs dialogs;
    EXPECT_EQ(dialogs.password(QStringLiteral("发件箱配置"), label), std::nullopt);
    EXPECT_TRUE(seen);
}

} // namespace
