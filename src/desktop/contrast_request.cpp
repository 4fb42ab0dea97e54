// The parsers of the high-contrast signals; no window system here.
#include "contrast_request.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QtEndian>

#include <cstdint>

namespace telvaro {

namespace {

// The XDG configuration folder, as GTK and KDE read it: XDG_CONFIG_HOME, else ~/.config.
QString configHome() {
    // An unset variable and one set to nothing both read as empty here, so both fall back to
    // ~/.config. The result has no trailing slash; callers add their own.
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    return xdg.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : xdg;
}

// A file that cannot be opened gives the same empty array as an empty file, in which IniValue
// finds no key, so callers need no error path.
QByteArray readSmallFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return f.read(1 << 20); // a settings file; anything longer is not one
}

// "r,g,b" as KDE writes colours.
std::optional<QRgb> kdeColour(const std::optional<QString>& value) {
    if (!value) {
        return std::nullopt;
    }
    const QStringList parts = value->split(QLatin1Char(','));
    // Parts after the third are ignored: "49,54,59,255" gives the same colour as "49,54,59".
    if (parts.size() < 3) {
        return std::nullopt;
    }
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        rgb[i] = parts[i].trimmed().toInt(&ok);
        if (!ok || rgb[i] < 0 || rgb[i] > 255) {
            return std::nullopt;
        }
    }
    return qRgb(rgb[0], rgb[1], rgb[2]);
}

// Dark means nearer to black than to white by contrast ratio, which puts the border at a luminance
// of about 0.18, not at half: a grey of 128 already counts as light.
bool isDark(QRgb c) {
    return ContrastRatio(c, qRgb(0, 0, 0)) < ContrastRatio(c, qRgb(255, 255, 255));
}

} // namespace

std::optional<Ground> HighContrastGtkTheme(const QString& themeName) {
    const QString name = themeName.trimmed();
    // The whole name must match: a prefix test would take "HighContrastInverse" for the light
    // theme.
    if (name.compare(QLatin1String("HighContrast"), Qt::CaseInsensitive) == 0) {
        return Ground::Light;
    }
    if (name.compare(QLatin1String("HighContrastInverse"), Qt::CaseInsensitive) == 0) {
        return Ground::Dark;
    }
    return std::nullopt;
}

std::optional<QString> XSettingsString(const QByteArray& data, const QByteArray& name) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype size = data.size();
    // The fixed header is 12 bytes: the byte order at 0, the serial at 4 and the number of
    // settings at 8.
    if (size < 12) {
        return std::nullopt;
    }
    const bool bigEndian = p[0] == 1; // MSBFirst
    // Neither this reader nor card32 checks bounds, so each call must follow a check that its
    // bytes are there.
    auto card16 = [&](qsizetype at) {
        return bigEndian ? qFromBigEndian<std::uint16_t>(p + at)
                         : qFromLittleEndian<std::uint16_t>(p + at);
    };
    auto card32 = [&](qsizetype at) {
        return bigEndian ? qFromBigEndian<std::uint32_t>(p + at)
                         : qFromLittleEndian<std::uint32_t>(p + at);
    };
    // Names and strings are padded to a multiple of four bytes: 5 becomes 8, and 8 stays 8.
    auto padded = [](qsizetype n) { return (n + 3) & ~qsizetype(3); };
    // The count comes from the data itself, so the size checks in the loop, not the count, stop
    // the walk when the data is short.
    const std::uint32_t count = card32(8);
    qsizetype at = 12;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (at + 4 > size) {
            return std::nullopt;
        }
        const int type = p[at];
        const qsizetype nameLength = card16(at + 2);
        const qsizetype nameAt = at + 4;
        // For "Net/ThemeName", 13 bytes padded to 16 plus the serial puts the value 20 bytes after
        // nameAt. The check below must come before the name is compared, as fromRawData only
        // points into the data.
        at = nameAt + padded(nameLength) + 4; // the name, then the last-change serial
        if (at > size) {
            return std::nullopt;
        }
        const bool wanted = QByteArray::fromRawData(data.constData() + nameAt, nameLength) == name;
        switch (type) {
        case 0: // integer
            at += 4;
            break;
        case 1: { // string
            if (at + 4 > size) {
                return std::nullopt;
            }
            const qsizetype length = card32(at);
            // The check above keeps the right-hand side at zero or more, so the length is held
            // against the bytes really left.
            if (length > size - at - 4) {
                return std::nullopt;
            }
            if (wanted) {
                // Takes the unpadded length, so no padding bytes end up in the string.
                return QString::fromUtf8(data.constData() + at + 4, length);
            }
            at += 4 + padded(length);
            break;
        }
        case 2: // colour: four 16-bit channels
            at += 8;
            break;
        default:
            return std::nullopt; // a type this format does not have: nothing after it is sure
        }
        if (at > size) {
            return std::nullopt;
        }
    }
    // Also reached when the name is there but its value is an integer or a colour.
    return std::nullopt;
}

std::optional<QString> IniValue(const QByteArray& text, const QString& section,
                                const QString& key) {
    std::optional<QString> found;
    bool inSection = false;
    for (const QByteArray& raw : text.split('\n')) {
        // Trimming also drops the '\r' of files with CRLF line ends.
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) ||
            line.startsWith(QLatin1Char(';'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A nested KDE header such as "[Colors:Window][Inactive]" becomes
            // "Colors:Window][Inactive", which does not equal "Colors:Window", so its keys are
            // kept apart.
            inSection = line.mid(1, line.size() - 2).trimmed() == section;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // An eq of -1 is a line without '=', and 0 is one with an empty key; both are passed over.
        if (inSection && eq > 0 && line.left(eq).trimmed() == key) {
            found = line.mid(eq + 1).trimmed();
        }
    }
    return found;
}

std::optional<ContrastRequest> KdeHighContrast(const QByteArray& kdeglobals) {
    const std::optional<QString> scheme =
        IniValue(kdeglobals, QStringLiteral("General"), QStringLiteral("ColorScheme"));
    if (!scheme) {
        return std::nullopt;
    }
    QString joined = *scheme;
    // "High Contrast Dark" and "high-contrast_dark" both become one word that the test below can
    // find.
    joined.remove(QLatin1Char(' ')).remove(QLatin1Char('-')).remove(QLatin1Char('_'));
    if (!joined.contains(QLatin1String("HighContrast"), Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    ContrastRequest r;
    r.on = true;
    const QString window = QStringLiteral("Colors:Window");
    r.back = kdeColour(IniValue(kdeglobals, window, QStringLiteral("BackgroundNormal")));
    r.text = kdeColour(IniValue(kdeglobals, window, QStringLiteral("ForegroundNormal")));
    // The background decides where it parsed. With only a text colour the test is turned round:
    // white text is not dark, so the ground is.
    if (r.back) {
        r.ground = isDark(*r.back) ? Ground::Dark : Ground::Light;
    } else if (r.text) {
        r.ground = isDark(*r.text) ? Ground::Light : Ground::Dark;
    } else {
        // Named, not coloured: KDE's own high-contrast scheme is light on dark unless it
        // says it is the light one.
        r.ground = joined.contains(QLatin1String("Light"), Qt::CaseInsensitive) ? Ground::Light
                                                                                : Ground::Dark;
    }
    return r;
}

QString GtkThemeFromEnvironmentOrFile() {
    const QString env = qEnvironmentVariable("GTK_THEME");
    if (!env.isEmpty()) {
        // The variant is dropped, so "HighContrast:dark" still counts as the light theme.
        return env.section(QLatin1Char(':'), 0, 0); // "Adwaita:dark" names a variant
    }
    const QByteArray ini = readSmallFile(configHome() + QStringLiteral("/gtk-3.0/settings.ini"));
    return IniValue(ini, QStringLiteral("Settings"), QStringLiteral("gtk-theme-name"))
        .value_or(QString());
}

QByteArray ReadKdeGlobals() {
    return readSmallFile(configHome() + QStringLiteral("/kdeglobals"));
}

// The first signal that applies decides alone; nothing is merged. A live theme name hides the
// other one even when it is not high contrast: "Adwaita" from XSETTINGS overrules
// GTK_THEME=HighContrast.
ContrastRequest CombineRequest(ContrastChoice choice, const std::optional<QString>& xsettingsTheme,
                               const QString& gtkThemeElsewhere, bool gnomeHighContrast,
                               const QByteArray& kdeglobals, bool darkPalette) {
    const Ground unsaid = darkPalette ? Ground::Dark : Ground::Light;
    // The live value wins over what the environment and the file said at start.
    const std::optional<Ground> gtk =
        HighContrastGtkTheme(xsettingsTheme ? *xsettingsTheme : gtkThemeElsewhere);
    if (choice == ContrastChoice::Off) {
        return {};
    }
    if (gtk) {
        return {true, *gtk, std::nullopt, std::nullopt};
    }
    if (gnomeHighContrast) {
        return {true, unsaid, std::nullopt, std::nullopt};
    }
    if (const std::optional<ContrastRequest> kde = KdeHighContrast(kdeglobals)) {
        return *kde;
    }
    // Tested last because the signals above can give a ground or colours of their own; the command
    // line's On only makes sure there is a request when none of them does.
    if (choice == ContrastChoice::On) {
        return {true, unsaid, std::nullopt, std::nullopt};
    }
    return {};
}

} // namespace telvaro
