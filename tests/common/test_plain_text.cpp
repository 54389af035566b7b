// Tooltips made from data show the text as typed.
#include "support/PlainTextChecks.h"

#include "common/PlainText.h"

#include <gtest/gtest.h>

using namespace yw;

TEST(PlainToolTip, ShowsTheTextAsTyped)
{
    const QString cases[] = {
        QStringLiteral("<b>粗</b>"),
        QStringLiteral("/照片/<img src=x>.png"),
        QStringLiteral("<font color=red>红</font> 与 &lt;甲&gt; & \"乙\" '丙'"),
        QStringLiteral("两个  空格\t制表"),
        QStringLiteral("第一行\n第二行"),
        QStringLiteral("普通文件.txt"),
    };
    for (const QString &text : cases) {
        SCOPED_TRACE(text.toStdString());
        const QString tip = text::plainToolTip(text);
        EXPECT_TRUE(Qt::mightBeRichText(tip)); // Qt reads it as HTML, and the HTML shows the text
        EXPECT_EQ(test::shownToolTip(tip), text);
    }
    EXPECT_EQ(text::plainToolTip(QString()), QString());
}
