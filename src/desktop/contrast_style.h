// The controls' style in the high-contrast look: Fusion, with the edges Fusion shades from
// the ground (a field's frame, an option button's circle, a button's outline) drawn in the
// text colour instead, so every control's edge stands as far from its ground as its text.
#pragma once

#include <QProxyStyle>

namespace telvaro {

class ContrastStyle : public QProxyStyle {
    Q_OBJECT
public:
    ContrastStyle();
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
};

} // namespace telvaro
