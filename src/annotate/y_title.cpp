// The axis title: one Print per character, so each stands one line below the last.
#include "y_title.h"

namespace telvaro {

void DrawYTitle(Surface& frmMain, const Surface& picDiagram, const PlotSettings& settings) {
    // Placed by the widest y label so far, which only grows: the title never moves right.
    const float baseX =
        static_cast<float>((double(picDiagram.Left()) - 1.5 * settings.yLabelWidth) / 2);
    frmMain.SetFontSize(12);
    frmMain.SetCurrentX(baseX);
    frmMain.SetCurrentY(4200);
    const double centre = baseX + double(frmMain.TextWidth(QStringLiteral("X")));
    // By code point, so a character outside the basic plane is not split in two.
    for (const uint code : settings.yTitle.toUcs4()) {
        const char32_t c = code;
        const QString s = QString::fromUcs4(&c, 1);
        frmMain.SetCurrentX(centre - frmMain.TextWidth(s) / 2.0);
        frmMain.Print(s);
    }
    frmMain.SetFontSize(8);
}

} // namespace telvaro
