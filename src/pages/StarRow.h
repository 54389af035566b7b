#pragma once

#include "pages/StarRating.h"

#include <QPointer>
#include <QWidget>

#include <array>

class QLabel;

namespace yw
{

// A row of three star pictures showing a star rating. Page 0 "一般信息" carries the row of pictures 1 to 3
// (星级图片框1..3), sub-page "能量评估" the row of pictures 4 to 6. The row only shows and reports the pointer; what
// an action does depends on the edit state of both pages and is decided by the evaluation page.
class StarRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int GeneralRow = 1;    // pictures 1 to 3
    static constexpr int EvaluationRow = 4; // pictures 4 to 6

    explicit StarRow(int firstPicture, QWidget *parent = nullptr);

    int firstPicture() const { return m_firstPicture; }
    QLabel *picture(int star) const { return m_pictures.at(star); } // star 0..2

    // Shows a stored "星级" text; a text that is not one of -3 to 3 changes no picture.
    void showRating(const QString &text);
    void showRating(int rating);
    // Rows linked together show the same rating: showing it on one shows it on both.
    void linkWith(StarRow *other);
    // What each of the three pictures shows now.
    std::array<StarPicture, 3> shownPictures() const { return m_shown; }

    static QPixmap pixmapOf(StarPicture picture);

Q_SIGNALS:
    // The right button pressed on a picture: one star down.
    void rightPressed();
    // A double click with the left button: one star up.
    void doubleClicked();
    // The left button pressed on picture number `picture` (1 to 6).
    void leftPressed(int picture);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showOwn(int rating);

    int m_firstPicture;
    QPointer<StarRow> m_partner;
    std::array<QLabel *, 3> m_pictures{};
    std::array<StarPicture, 3> m_shown{StarPicture::Empty, StarPicture::Empty, StarPicture::Empty};
};

} // namespace yw
