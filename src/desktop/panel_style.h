// The look of the window's frames: an etched line around a face in the frame's own
// colour. Fusion draws frames with a tinted face, which would not be the panel colour.
#pragma once

#include <QProxyStyle>

namespace telvaro {

class PanelStyle : public QProxyStyle {
    Q_OBJECT
public:
    PanelStyle();
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
};

} // namespace telvaro
