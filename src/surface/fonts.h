// The face behind the font name the layout uses, chosen in one place for the surfaces
// and the controls alike.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <cmath>

namespace telvaro {

// "Sans Serif" is drawn in Liberation Sans, whose widths match the classic sans-serif
// face the layout's sizes were made for; where it is missing, the system's sans serif.
inline QStringList FontFamilies(const QString& family) {
    if (family == QLatin1String("Sans Serif")) {
        return {QStringLiteral("Liberation Sans"), family};
    }
    return {family};
}

// A control's font: the face above, its size in points at 96 dots per inch, so the layout
// does not change with the display server's idea of its resolution.
inline QFont ControlFont(float points, bool bold = false) {
    QFont f;
    f.setFamilies(FontFamilies(QStringLiteral("Sans Serif")));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(int(std::lround(points * 96 / 72)));
    f.setBold(bold);
    return f;
}

} // namespace telvaro
