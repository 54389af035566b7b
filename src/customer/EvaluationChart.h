#pragma once

#include "customer/CustomerData.h"

#include <QColor>
#include <QWidget>

namespace yw
{

// "客户评估柱状图控件": eight labelled bars from 0 to 100 in one colour, drawn on the fixed geometry of
// customer::ChartGeometry so that a click's position maps to a bar and a value. The chart only reports clicks;
// the page decides whether they count.
class EvaluationChart : public QWidget
{
    Q_OBJECT
public:
    explicit EvaluationChart(QWidget *parent = nullptr);

    void setValues(const customer::Evaluation &values);
    const customer::Evaluation &values() const { return m_values; }
    // bar 1..8
    void setValue(int bar, int value);
    void setColour(const QColor &colour);
    QColor colour() const { return m_colour; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A left click on the colour swatch.
    void swatchClicked();
    // A left click anywhere else: the bar it chooses (0 for none) and the value of its height.
    void chartClicked(int bar, int value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    customer::Evaluation m_values{};
    QColor m_colour = Qt::red;
};

} // namespace yw
