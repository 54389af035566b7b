#include "pages/StarRow.h"

#include <QEvent>
#include <QPainter>
#include <QSvgRenderer>

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <algorithm>

static void initStarResources()
{
    Q_INIT_RESOURCE(stars);
}

namespace yw
{

namespace
{

constexpr int PictureSize = 22;

} // namespace

StarRow::StarRow(int firstPicture, QWidget *parent) : QWidget(parent), m_firstPicture(firstPicture)
{
    initStarResources();
    setObjectName(QStringLiteral("星级图片行%1").arg(firstPicture));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (int star = 0; star < 3; ++star) {
        auto *label = new QLabel;
        label->setObjectName(QStringLiteral("星级图片框%1").arg(firstPicture + star));
        label->setFixedSize(PictureSize, PictureSize);
        label->setAlignment(Qt::AlignCenter);
        label->setToolTip(QStringLiteral("右击减少一星，双击增加一星"));
        label->installEventFilter(this);
        layout->addWidget(label);
        m_pictures[star] = label;
    }
    layout->addStretch(1);
    showRating(0);
}

QPixmap StarRow::pixmapOf(StarPicture picture)
{
    QString file = QStringLiteral(":/images/stars/empty.svg");
    if (picture == StarPicture::Positive)
        file = QStringLiteral(":/images/stars/positive.svg");
    else if (picture == StarPicture::Negative)
        file = QStringLiteral(":/images/stars/negative.svg");
    // Drawn once per kind; the renderer needs no image-format plugin.
    static QHash<QString, QPixmap> drawn;
    auto it = drawn.find(file);
    if (it == drawn.end()) {
        QPixmap pixmap(PictureSize, PictureSize);
        pixmap.fill(Qt::transparent);
        QSvgRenderer renderer(file);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        it = drawn.insert(file, pixmap);
    }
    return *it;
}

void StarRow::showRating(const QString &text)
{
    if (const std::optional<int> rating = StarRating::parse(text))
        showRating(*rating);
}

void StarRow::linkWith(StarRow *other)
{
    if (!other || other == this)
        return;
    m_partner = other;
    other->m_partner = this;
}

void StarRow::showRating(int rating)
{
    showOwn(rating);
    if (m_partner)
        m_partner->showOwn(rating);
}

void StarRow::showOwn(int rating)
{
    m_shown = StarRating::pictures(rating);
    for (int star = 0; star < 3; ++star)
        m_pictures[star]->setPixmap(pixmapOf(m_shown[star]));
}

bool StarRow::eventFilter(QObject *watched, QEvent *event)
{
    const auto it = std::find(m_pictures.begin(), m_pictures.end(), watched);
    if (it == m_pictures.end())
        return QWidget::eventFilter(watched, event);
    const int picture = m_firstPicture + int(it - m_pictures.begin());
    // A press that has just switched pages leaves the rest of a double click to what lies under the pointer now.
    if (!isVisible() && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick))
        return true;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton)
            Q_EMIT rightPressed();
        else if (mouse->button() == Qt::LeftButton)
            Q_EMIT leftPressed(picture);
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        // The second press of a quick pair: a left pair raises the rating, a right pair is simply a second
        // right press.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            Q_EMIT doubleClicked();
        else if (mouse->button() == Qt::RightButton)
            Q_EMIT rightPressed();
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace yw
