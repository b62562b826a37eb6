/*
 * Puts the find strip into its panel and lets two title pictures open and close it, showing just
 * one of them after each click.
 */
#include "app/parts/FindPart.h"

#include "documents/ui/FindStrip.h"

#include <QFrame>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

FindPart::FindPart(const FindView &view)
    : m_view(view)
{
    // Refers to the member copy, not the parameter, because the click slots keep using it after
    // the constructor.
    const FindView &c = m_view;
    m_strip = new FindStrip(c.Memo1, c.Panel7);
    auto *layout = new QVBoxLayout(c.Panel7);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_strip);

    QObject::connect(c.Image1, &QToolButton::clicked, c.Panel5, [&c] {
        c.Panel7->setFixedHeight(129);
        // The outer panel grows by the body's height, so both 129s must match: a 24 pixel Panel6
        // gives 153 open and 24 closed.
        c.Panel5->setFixedHeight(c.Panel6->height() + 129);
        c.Panel7->show();
        c.Image1->hide();
        c.Image2->show();
    });
    QObject::connect(c.Image2, &QToolButton::clicked, c.Panel5, [&c] {
        c.Panel5->setFixedHeight(c.Panel6->height());
        c.Panel7->hide();
        c.Image1->show();
        c.Image2->hide();
    });
}

} // namespace velmora
