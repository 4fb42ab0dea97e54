// The window's look is its own under every desktop theme: light or dark, a platform theme
// changes none of its colours, fonts or pictures.
#pragma once

#include <QFont>
#include <QPalette>

namespace telvaro {

// Fusion's light palette: dark text on light fields and buttons. The window fixes its own
// panel, caption, field and plot colours; everything it leaves open (the buttons, the
// fields' text, the option buttons' circles, a field's context menu and selection) comes
// from here, so a dark theme cannot put near-white text on the fixed light colours.
QPalette LightPalette();

// Gives the application the light palette and `font`, keeps that font when a platform
// theme replaces it once the program runs, and lets no icon theme add pictures to a
// field's context menu. Call it once, after the style is set.
void KeepOwnLook(const QFont& font);

} // namespace telvaro
