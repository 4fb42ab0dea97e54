/*
 * Draws line-edit panels, radio indicators and button panels from the option's palette, with solid
 * edges in its text colours, and hands each other primitive to the Fusion base. What shows
 * therefore depends on the palette the control carries. Each branch saves and restores the
 * painter, so pens, brushes and hints do not leak into later drawing.
 */
#include "contrast_style.h"

#include <QPainter>
#include <QStyleOption>

namespace telvaro {

ContrastStyle::ContrastStyle() : QProxyStyle(QStringLiteral("Fusion")) {}

void ContrastStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
    const QPalette& pal = option->palette;
    const QRect r = option->rect;
    switch (element) {
    case PE_PanelLineEdit: {
        painter->save();
        painter->fillRect(r.adjusted(1, 1, -1, -1), pal.base());
        painter->setPen(pal.color(QPalette::Text));
        painter->setBrush(Qt::NoBrush);
        // A one-pixel outline covers one pixel more than its rectangle each way, so 99 by 19 fills
        // a 100 by 20 field exactly.
        painter->drawRect(r.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    }
    case PE_IndicatorRadioButton: {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        const QRectF circle = QRectF(r).adjusted(1, 1, -1, -1);
        painter->setPen(QPen(pal.color(QPalette::Text), 1.5));
        painter->setBrush(pal.base());
        painter->drawEllipse(circle);
        if (option->state & State_On) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(pal.color(QPalette::Text));
            // Insetting 28% on each side leaves a dot 44% as wide as the circle.
            const qreal in = circle.width() * 0.28;
            painter->drawEllipse(circle.adjusted(in, in, -in, -in));
        }
        painter->restore();
        return;
    }
    case PE_PanelButtonCommand:
    case PE_PanelButtonBevel: {
        painter->save();
        // A checked button counts as down too, so it keeps the second line after release.
        const bool down = option->state & (State_Sunken | State_On);
        painter->fillRect(r, pal.button());
        painter->setPen(pal.color(QPalette::ButtonText));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r.adjusted(0, 0, -1, -1));
        if (down) { // pressed: a second line inside the first
            painter->drawRect(r.adjusted(1, 1, -2, -2));
        }
        painter->restore();
        return;
    }
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
}

} // namespace telvaro
