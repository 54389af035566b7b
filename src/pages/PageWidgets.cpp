#include "pages/PageWidgets.h"

#include "pages/ByteLengthValidator.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace yw
{

QLabel *PageWidgets::label(const QString &text, const QString &name)
{
    auto *label = new QLabel(text);
    label->setObjectName(name.isEmpty() ? text : name);
    // Page labels also show stored texts (a birthday that is no date), so Qt never guesses HTML in them.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLineEdit *PageWidgets::lineBox(const QString &name, const QString &field)
{
    auto *box = new QLineEdit;
    box->setObjectName(name);
    if (!field.isEmpty())
        ByteLengthValidator::limitToField(box, field);
    return box;
}

QPlainTextEdit *PageWidgets::noteBox(const QString &name)
{
    auto *box = new QPlainTextEdit;
    box->setObjectName(name);
    return box;
}

QComboBox *PageWidgets::list(const QString &name, const QStringList &items)
{
    auto *list = new QComboBox;
    list->setObjectName(name);
    list->addItems(items);
    list->setCurrentIndex(-1);
    return list;
}

QPushButton *PageWidgets::button(const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption);
    button->setObjectName(name);
    return button;
}

QPushButton *PageWidgets::sessionButton(const QString &name, const QString &caption)
{
    QPushButton *made = button(name, caption);
    made->setMinimumWidth(90);
    return made;
}

QHBoxLayout *PageWidgets::buttonRow(QPushButton *modify, QPushButton *cancel)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(modify);
    row->addWidget(cancel);
    return row;
}

QPushButton *PageWidgets::selector(const QString &name)
{
    auto *button = new QPushButton;
    button->setObjectName(name);
    button->setFixedWidth(76);
    button->setToolTip(QStringLiteral("选择此框显示的联系方式"));
    return button;
}

} // namespace yw
