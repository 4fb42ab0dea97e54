// Where a control of the window stands on the screen, from the layout's figures.
#pragma once

#include "layout_figures.h"

#include <QRect>
#include <QString>

#include <string_view>

namespace telvaro::e2e {

// The control's rectangle in screen pixels, adding up its containers' places from the
// client area's top-left corner; an empty rectangle for a name the layout does not have.
inline QRect onScreen(const QRect& client, std::string_view name) {
    using test::TwipsPerPixel;
    const test::Figures* f = test::figuresOf(name);
    if (!f) {
        return {};
    }
    QRect r(0, 0, f->width / TwipsPerPixel, f->height / TwipsPerPixel);
    QPoint offset = client.topLeft();
    for (; f; f = test::figuresOf(f->container)) {
        offset += QPoint(f->left / TwipsPerPixel, f->top / TwipsPerPixel);
        if (f->container == "picDiagram") {
            offset += QPoint(test::PlotBorderPx, test::PlotBorderPx);
        }
    }
    return r.translated(offset);
}

inline QRect onScreen(const QRect& client, const char* name) {
    return onScreen(client, std::string_view(name));
}

inline QRect onScreen(const QRect& client, const QString& name) {
    const QByteArray latin = name.toLatin1();
    return onScreen(client, std::string_view(latin.constData(), std::size_t(latin.size())));
}

} // namespace telvaro::e2e
