#include "pages/SpinButtons.h"

#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace yw
{

SpinButtons::SpinButtons(const QString &name, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_up = new QToolButton;
    m_up->setObjectName(QStringLiteral("上调按钮"));
    m_up->setArrowType(Qt::UpArrow);
    m_down = new QToolButton;
    m_down->setObjectName(QStringLiteral("下调按钮"));
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton *button : {m_up, m_down}) {
        button->setFixedSize(16, 11);
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
    }
    setFixedSize(16, 22);
    connect(m_up, &QToolButton::clicked, this, [this] { Q_EMIT stepped(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { Q_EMIT stepped(-1); });
}

void SpinButtons::makeChoice(const QString &left, const QString &right)
{
    if (auto *box = qobject_cast<QBoxLayout *>(layout()))
        box->setDirection(QBoxLayout::RightToLeft);
    const QString captions[] = {right, left};
    int width = 0;
    int height = 0;
    int i = 0;
    for (QToolButton *button : {m_up, m_down}) {
        button->setArrowType(Qt::NoArrow);
        button->setText(captions[i++]);
        button->setAutoRepeat(false);
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setMinimumSize(0, 0);
        button->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        const QSize hint = button->sizeHint();
        button->setFixedSize(hint.width() + 6, std::max(hint.height(), 22));
        width += button->width();
        height = std::max(height, button->height());
    }
    setFixedSize(width, height);
}

void SpinButtons::setChosen(int chosen)
{
    m_up->setChecked(chosen > 0);
    m_down->setChecked(chosen < 0);
}

} // namespace yw
