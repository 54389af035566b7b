#include "customer/EvaluationChart.h"

#include <QMouseEvent>
#include <QPainter>

namespace yw
{

using customer::ChartGeometry;

EvaluationChart::EvaluationChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("客户评估柱状图控件"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void EvaluationChart::setValues(const customer::Evaluation &values)
{
    m_values = values;
    update();
}

void EvaluationChart::setValue(int bar, int value)
{
    if (bar < 1 || bar > customer::EvaluationItems)
        return;
    m_values[bar - 1] = std::clamp(value, 0, 100);
    update();
}

void EvaluationChart::setColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

QSize EvaluationChart::sizeHint() const
{
    return {560, 190};
}

QSize EvaluationChart::minimumSizeHint() const
{
    return {300, 190};
}

void EvaluationChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const ChartGeometry g(width());
    const double d = g.slot;
    const double right = ChartGeometry::Left + 8 * d;

    // Value axis with grid lines every 20.
    QFont small = font();
    small.setPointSizeF(std::max(7.0, small.pointSizeF() - 1));
    painter.setFont(small);
    for (int v = 0; v <= 100; v += 20) {
        const double y = ChartGeometry::topOf(v);
        painter.setPen(QColor(v == 0 ? 0x60 : 0xdd, v == 0 ? 0x60 : 0xdd, v == 0 ? 0x60 : 0xdd));
        painter.drawLine(QPointF(ChartGeometry::Left, y), QPointF(right, y));
        painter.setPen(QColor(0x4b, 0x55, 0x63));
        painter.drawText(QRectF(0, y - 8, ChartGeometry::Left - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(v));
    }
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.drawLine(QPointF(ChartGeometry::Left, ChartGeometry::Full),
                     QPointF(ChartGeometry::Left, ChartGeometry::Zero));

    // Bars, with their value above and their item below.
    painter.setFont(font());
    const QStringList items = customer::evaluationItems();
    const double margin = std::max(2.0, d * 0.18);
    for (int i = 0; i < customer::EvaluationItems; ++i) {
        const double x0 = ChartGeometry::Left + i * d;
        const double top = ChartGeometry::topOf(m_values[i]);
        const QRectF bar(x0 + margin, top, d - 2 * margin, ChartGeometry::Zero - top);
        painter.fillRect(bar, m_colour);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(x0, top - 16, d, 15), Qt::AlignHCenter | Qt::AlignBottom, QString::number(m_values[i]));
        painter.drawText(QRectF(x0, ChartGeometry::Zero + 3, d, 30), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                         items.at(i));
    }

    // The colour swatch.
    const QRectF swatch(8 * d + 43, 12, 7, 10);
    painter.fillRect(swatch, m_colour);
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.drawRect(swatch);
}

void EvaluationChart::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF at = event->position();
    const ChartGeometry g(width());
    if (g.isSwatch(at.x(), at.y())) {
        Q_EMIT swatchClicked();
        return;
    }
    Q_EMIT chartClicked(g.barAt(at.x(), at.y()), ChartGeometry::valueAt(at.y()));
}

} // namespace yw
