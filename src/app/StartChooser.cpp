#include "app/StartChooser.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace yw
{

StartChooser::StartChooser(QWidget *parent) : QWidget(parent, Qt::Dialog | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("请选择一项操作"));
    setObjectName(windowTitle());
    setAttribute(Qt::WA_DeleteOnClose);

    auto *create = new QPushButton(QStringLiteral("新建一个缘网簿"));
    create->setObjectName(QStringLiteral("新建按钮"));
    auto *open = new QPushButton(QStringLiteral("打开已有缘网簿"));
    open->setObjectName(QStringLiteral("打开按钮"));
    for (QPushButton *button : {create, open}) {
        button->setMinimumSize(150, 36);
        button->setAutoDefault(false);
    }
    auto *dontShow = new QCheckBox(QStringLiteral("登录时不再显示本窗口"));
    dontShow->setObjectName(QStringLiteral("不要登录窗选择框"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(create);
    buttons->addSpacing(16);
    buttons->addWidget(open);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 14, 20, 10);
    layout->addLayout(buttons);
    layout->addStretch();
    layout->addWidget(dontShow);
    setFixedHeight(100);
    setMinimumWidth(360);

    connect(create, &QPushButton::clicked, this, &StartChooser::createRequested);
    connect(open, &QPushButton::clicked, this, &StartChooser::openRequested);
    connect(dontShow, &QCheckBox::clicked, this, &StartChooser::dontShowAgainChanged);
}

} // namespace yw
