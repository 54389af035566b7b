#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace yw
{

// Makers of the controls the information pages share, each named after its control name.
class PageWidgets
{
public:
    static QLabel *label(const QString &text, const QString &name = {});
    // A one-line box that accepts at most the byte length of its record field.
    static QLineEdit *lineBox(const QString &name, const QString &field);
    static QPlainTextEdit *noteBox(const QString &name);
    static QComboBox *list(const QString &name, const QStringList &items);
    static QPushButton *button(const QString &name, const QString &caption);
    // A contact selector: a flat button whose caption names the field its box shows.
    static QPushButton *selector(const QString &name);
};

} // namespace yw
