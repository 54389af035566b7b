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
    // A control kept above keeps its own focus: what an earlier cover took from it (the constructor covers at once)
    // goes back now, and uncovering will not touch it.
    // Children go back before their parents (the reverse of the order they were taken in), so that a control whose
    // policy passes on to another ends with its own.
    for (auto it = m_policies.rbegin(); it != m_policies.rend(); ++it) {
        if (it->first && isKeptAbove(it->first))
            it->first->setFocusPolicy(it->second);
    }
    std::erase_if(m_policies, [this](const auto &taken) { return !taken.first || isKeptAbove(taken.first); });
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

bool CoverLabel::isTaken(const QWidget *widget) const
{
    for (const auto &taken : m_policies) {
        if (taken.first == widget)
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
        if (input == this || input->focusPolicy() == Qt::NoFocus || isKeptAbove(input) || isTaken(input))
            continue;
        m_policies.emplace_back(input, input->focusPolicy());
        if (input->hasFocus())
            input->clearFocus();
        input->setFocusPolicy(Qt::NoFocus);
    }
}

void CoverLabel::uncover()
{
    m_covering = false;
    hide();
    for (auto it = m_policies.rbegin(); it != m_policies.rend(); ++it) {
        if (it->first)
            it->first->setFocusPolicy(it->second);
    }
    m_policies.clear();
}

bool CoverLabel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area && event->type() == QEvent::Resize)
        setGeometry(m_area->rect());
    return QLabel::eventFilter(watched, event);
}

} // namespace yw
