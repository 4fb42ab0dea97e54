// The face behind the font name the layout uses, chosen in one place for the surfaces
// and the controls alike.
#pragma once

#include <QString>
#include <QStringList>

namespace telvaro {

// "Sans Serif" is drawn in Liberation Sans, whose widths match the classic sans-serif
// face the layout's sizes were made for; where it is missing, the system's sans serif.
inline QStringList FontFamilies(const QString& family) {
    if (family == QLatin1String("Sans Serif")) {
        return {QStringLiteral("Liberation Sans"), family};
    }
    return {family};
}

} // namespace telvaro
