#include "app/AboutWindow.h"

#include "app/CommandLine.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace yw
{

AboutWindow::AboutWindow(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("关于"));
    setObjectName(windowTitle());

    auto *picture = new QLabel;
    picture->setPixmap(QIcon(QStringLiteral(":/images/app.svg")).pixmap(64, 64));
    auto *title = new QLabel(QStringLiteral("我的缘网簿"));
    title->setObjectName(QStringLiteral("软件标题标签"));
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);
    auto *version = new QLabel;
    version->setObjectName(QStringLiteral("软件版本标签"));
    version->setText(QStringLiteral("V") + CommandLine::version());
    auto *ok = new QPushButton(QStringLiteral("确定"));
    ok->setObjectName(QStringLiteral("关于按钮"));
    ok->setDefault(true);

    auto *texts = new QVBoxLayout;
    texts->addWidget(title);
    texts->addWidget(version);
    auto *top = new QHBoxLayout;
    top->addWidget(picture);
    top->addSpacing(12);
    top->addLayout(texts);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->addLayout(top);
    layout->addSpacing(12);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    setFixedSize(sizeHint().expandedTo(QSize(300, 160)));

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace yw
