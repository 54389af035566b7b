#include "app/LoadingWindow.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>

namespace yw
{

LoadingWindow::LoadingWindow(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("数据正读入…"));
    setObjectName(windowTitle());
    auto *picture = new QLabel;
    picture->setPixmap(QIcon(QStringLiteral(":/images/app.svg")).pixmap(48, 48));
    auto *text = new QLabel(QStringLiteral("数据正读入……"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 16, 28, 16);
    layout->setSpacing(16);
    layout->addWidget(picture);
    layout->addWidget(text);
}

} // namespace yw
