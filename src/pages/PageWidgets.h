#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace yw
{

// Gives a control its name in the system's vocabulary and hands it back, for building pages in one expression.
template <typename T> T *named(T *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// Makers of the controls the information pages share, each named after its control name.
class PageWidgets
{
public:
    // A plain-text label: whatever it is later given is shown as typed.
    static QLabel *label(const QString &text, const QString &name = {});
    // A one-line box that accepts at most the byte length of its record field.
    static QLineEdit *lineBox(const QString &name, const QString &field);
    static QPlainTextEdit *noteBox(const QString &name);
    static QComboBox *list(const QString &name, const QStringList &items);
    static QPushButton *button(const QString &name, const QString &caption);
    // A button of an edit session ("开始修改", "取 消", …), wide enough for its captions.
    static QPushButton *sessionButton(const QString &name, const QString &caption);
    // The modify and cancel buttons of a page, right-aligned under its inputs.
    static QHBoxLayout *buttonRow(QPushButton *modify, QPushButton *cancel);
    // A contact selector: a flat button whose caption names the field its box shows.
    static QPushButton *selector(const QString &name);
};

} // namespace yw
