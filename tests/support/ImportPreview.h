#pragma once

#include "excel/ImportPlanModel.h"
#include "excel/ImportPreviewWindow.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace yw::test
{

// The window "导入预览" that an import has opened and shows; null, and a failure of the running test, when none
// comes up.
inline ImportPreviewWindow *importPreview()
{
    ImportPreviewWindow *shown = nullptr;
    waitFor([&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *preview = qobject_cast<ImportPreviewWindow *>(widget); preview && preview->isVisible())
                shown = preview;
        return shown != nullptr;
    });
    EXPECT_NE(shown, nullptr) << "no import preview is shown";
    return shown;
}

// Whether a preview is shown now (after a refusal none should be).
inline bool previewShown()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<ImportPreviewWindow *>(widget) && widget->isVisible())
            return true;
    return false;
}

// Picks the entry of a combo box as the user's click in its list does.
inline void pick(QComboBox *box, const QString &text)
{
    ASSERT_NE(box, nullptr);
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

// Clicks a button of the preview and lets the import run to its end.
inline void click(QPushButton *button)
{
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
}

// "导入" with the choices as they stand.
inline void acceptPreview()
{
    if (ImportPreviewWindow *preview = importPreview())
        click(preview->importButton());
}

} // namespace yw::test
