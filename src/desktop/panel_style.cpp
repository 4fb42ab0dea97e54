#include "panel_style.h"

#include <QGroupBox>
#include <QStyleOption>
#include <qdrawutil.h>

#include <algorithm>

namespace telvaro {

PanelStyle::PanelStyle() : QProxyStyle(QStringLiteral("Fusion")) {}

void PanelStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    if (element != PE_FrameGroupBox) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // The line starts where Fusion starts its frame: below the caption, if there is one,
    // so that the caption keeps the place Fusion gives it.
    constexpr int gap = 3;
    int top = gap;
    const auto* box = qobject_cast<const QGroupBox*>(widget);
    if (!box || !box->title().isEmpty()) {
        top += std::max(proxy()->pixelMetric(PM_ExclusiveIndicatorHeight, option, widget),
                        option->fontMetrics.height());
    }
    qDrawShadeRect(painter, option->rect.adjusted(0, top, 0, 0), option->palette, true, 1, 0);
}

} // namespace telvaro
