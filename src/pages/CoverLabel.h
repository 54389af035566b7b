#pragma once

#include <QLabel>
#include <QList>
#include <QPointer>

#include <utility>
#include <vector>

namespace yw
{

// The transparent label that lies over a page's input controls while the page is viewed: clicks land on it, and
// the inputs under it take no keyboard focus either, so they cannot be changed. Controls that work at any time
// (selectors, spinners that only switch what is shown, the portrait button) are kept above it.
class CoverLabel : public QLabel
{
    Q_OBJECT
public:
    // The cover spans the whole area and follows its size.
    CoverLabel(QWidget *area, const QString &name);

    // Controls of the area that stay usable under the cover.
    void keepAbove(const QList<QWidget *> &controls);

    void cover();
    void uncover();
    bool isCovering() const { return m_covering; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isKeptAbove(const QWidget *widget) const;
    bool isTaken(const QWidget *widget) const;

    QWidget *m_area;
    QList<QPointer<QWidget>> m_above;
    // The focus policies taken by the cover, in the order the controls were found (parents before children); they go
    // back in the reverse order every time, so that a control whose policy passes on to another cannot win by chance.
    std::vector<std::pair<QPointer<QWidget>, Qt::FocusPolicy>> m_policies;
    bool m_covering = false;
};

} // namespace yw
