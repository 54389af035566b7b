#include "workspace/MainPage.h"

#include <QLayout>

namespace yw
{

MainPage::MainPage(int index, const QString &caption, QWidget *parent)
    : QWidget(parent), m_index(index), m_caption(caption)
{
    setObjectName(caption);
}

void MainPage::layOut()
{
    if (layout())
        layout()->activate();
    m_laidOut = true;
}

void MainPage::fill()
{
    fillWithCurrentPerson();
    m_filled = true;
}

} // namespace yw
