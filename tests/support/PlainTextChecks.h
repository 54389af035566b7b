#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QStringList>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace yw::test
{

// Whether a label draws its text as HTML: set to rich text (or Markdown), or left to Qt's guess and guessed so.
inline bool drawsRichText(const QLabel *label)
{
    switch (label->textFormat()) {
    case Qt::PlainText:
        return false;
    case Qt::AutoText:
        return Qt::mightBeRichText(label->text());
    default:
        return true;
    }
}

// What a tooltip shows: Qt guesses rich text for tooltips, so the text is read as HTML when it looks like HTML.
inline QString shownToolTip(const QString &toolTip)
{
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

// The labels under these widgets (themselves included) whose text holds one of the given texts and is drawn as
// HTML, one "objectName: text" line each; empty when every such label shows its text as typed.
inline QString richLabelsShowing(const QList<QWidget *> &roots, const QStringList &texts)
{
    QStringList found;
    for (QWidget *root : roots) {
        QList<QLabel *> labels = root->findChildren<QLabel *>();
        if (auto *self = qobject_cast<QLabel *>(root))
            labels.prepend(self);
        for (const QLabel *label : std::as_const(labels)) {
            for (const QString &text : texts) {
                if (label->text().contains(text) && drawsRichText(label)) {
                    found << label->objectName() + QStringLiteral(": ") + label->text();
                    break;
                }
            }
        }
    }
    return found.join(QLatin1Char('\n'));
}

// The tooltips of widgets and of view items under these widgets that hold one of the given texts unescaped where
// Qt reads them as HTML, one "objectName: tooltip" line each; empty when every tooltip shows its text as typed.
inline QString richToolTipsShowing(const QList<QWidget *> &roots, const QStringList &texts)
{
    QStringList found;
    auto check = [&](const QString &owner, const QString &tip) {
        if (!Qt::mightBeRichText(tip))
            return;
        for (const QString &text : texts) {
            if (tip.contains(text)) {
                found << owner + QStringLiteral(": ") + tip;
                return;
            }
        }
    };
    std::function<void(const QAbstractItemModel *, const QModelIndex &, const QString &)> walk =
        [&](const QAbstractItemModel *model, const QModelIndex &parent, const QString &owner) {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                for (int column = 0; column < model->columnCount(parent); ++column) {
                    const QModelIndex index = model->index(row, column, parent);
                    check(owner, index.data(Qt::ToolTipRole).toString());
                    if (column == 0)
                        walk(model, index, owner);
                }
            }
        };
    for (QWidget *root : roots) {
        QList<QWidget *> widgets = root->findChildren<QWidget *>();
        widgets.prepend(root);
        for (const QWidget *widget : std::as_const(widgets)) {
            check(widget->objectName(), widget->toolTip());
            // A header shows the same model as its view.
            auto *view = qobject_cast<const QAbstractItemView *>(widget);
            if (view && view->model() && !qobject_cast<const QHeaderView *>(view))
                walk(view->model(), view->rootIndex(), widget->objectName());
        }
    }
    return found.join(QLatin1Char('\n'));
}

// Runs handle on the first visible top-level window of type T once a modal loop shows it (a message box, a prompt),
// checking from the event loop without sleeping. The handler closes the window.
template <typename T> void whenShown(const std::function<void(T *)> &handle)
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, handle] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *shown = qobject_cast<T *>(window); shown && shown->isVisible()) {
                poll->stop();
                poll->deleteLater();
                handle(shown);
                return;
            }
        }
    });
    poll->start();
}

} // namespace yw::test
