// Whether the desktop asks for high contrast, and on which ground: read from where Linux
// desktops say it, each place cheap enough to read before the first frame.
#pragma once

#include "desktop/look.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace telvaro {

// What the command line says: nothing, --high-contrast or --no-high-contrast.
enum class ContrastChoice { Desktop, On, Off };

struct ContrastRequest {
    bool on = false;
    Ground ground = Ground::Light;
    std::optional<QRgb> back, text; // the scheme's own colours, where it names them
    bool operator==(const ContrastRequest&) const = default;
};

// The GTK themes that are high contrast: "HighContrast" on a light ground,
// "HighContrastInverse" on a dark one (as GNOME names them; any case).
std::optional<Ground> HighContrastGtkTheme(const QString& themeName);

// A string setting from the XSETTINGS manager's property data (the _XSETTINGS_SETTINGS
// format: byte order, serial, then each setting's type, name and value), or none when it
// is not there or the data is cut short.
std::optional<QString> XSettingsString(const QByteArray& data, const QByteArray& name);

// A value from an INI-style file (GTK's settings.ini, KDE's kdeglobals): `key` in
// `[section]`, spaces round the '=' left out; the last one where a key is repeated.
std::optional<QString> IniValue(const QByteArray& text, const QString& section, const QString& key);

// A KDE colour scheme named as high contrast in kdeglobals ([General] ColorScheme, its
// words run together in any case: "BreezeHighContrast", "High Contrast Dark"...), with
// the ground and text colours of its windows ([Colors:Window]) where it gives them.
std::optional<ContrastRequest> KdeHighContrast(const QByteArray& kdeglobals);

// The GTK theme in force without a settings daemon: GTK_THEME (its name before any ':'),
// else the theme of the user's gtk-3.0/settings.ini under the XDG configuration folder.
QString GtkThemeFromEnvironmentOrFile();

// The user's kdeglobals, read from the XDG configuration folder (empty when absent).
QByteArray ReadKdeGlobals();

// Puts the signals together: the command line first; then a high-contrast GTK theme (the
// live XSETTINGS Net/ThemeName if a manager serves one, else the environment or the
// file), GNOME's a11y high-contrast key, a KDE scheme. `darkPalette` is the desktop
// palette's polarity, for a request that does not say its ground.
ContrastRequest CombineRequest(ContrastChoice choice, const std::optional<QString>& xsettingsTheme,
                               const QString& gtkThemeElsewhere, bool gnomeHighContrast,
                               const QByteArray& kdeglobals, bool darkPalette);

} // namespace telvaro
