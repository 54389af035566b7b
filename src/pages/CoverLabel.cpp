#include "pages/CoverLabel.h"

#include <QEvent>

namespace yw
{

CoverLabel::CoverLabel(QWidget *area, const QString &name) : QLabel(area), m_area(area)
{
    setObjectName(name);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    area->installEventFilter(this);
    setGeometry(area->rect());
    cover();
}

void CoverLabel::keepAbove(const QList<QWidget *> &controls)
{
    for (QWidget *control : controls)
        m_above.append(control);
    if (m_covering)
        cover();
}

bool CoverLabel::isKeptAbove(const QWidget *widget) const
{
    for (const QPointer<QWidget> &above : m_above) {
        if (above && (above == widget || above->isAncestorOf(widget)))
            return true;
    }
    return false;
}

void CoverLabel::cover()
{
    m_covering = true;
    setGeometry(m_area->rect());
    show();
    raise();
    for (const QPointer<QWidget> &above : m_above) {
        if (above)
            above->raise();
    }
    for (QWidget *input : m_area->findChildren<QWidget *>()) {
        if (input == this || input->focusPolicy() == Qt::NoFocus || isKeptAbove(input) || m_policies.contains(input))
            continue;
        m_policies.insert(input, input->focusPolicy());
        if (input->hasFocus())
            input->clearFocus();
        input->setFocusPolicy(Qt::NoFocus);
    }
}

void CoverLabel::uncover()
{
    m_covering = false;
    hide();
    for (auto it = m_policies.constBegin(); it != m_policies.constEnd(); ++it)
        it.key()->setFocusPolicy(it.value());
    m_policies.clear();
}

bool CoverLabel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area && event->type() == QEvent::Resize)
        setGeometry(m_area->rect());
    return QLabel::eventFilter(watched, event);
}

} // namespace yw
