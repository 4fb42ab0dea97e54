// The window's controls as one table: kind, name, container, place and size in twips,
// caption, look and tab index. The main window is built from it and from nothing else.
#pragma once

#include "surface/surface.h"

#include <span>
#include <string_view>

namespace telvaro {

enum class Kind { Frame, OptionButton, Label, TextBox, CommandButton, PictureBox, Image };

// The settings a control takes beyond its place and caption.
enum class Look {
    Default,    // the platform's own colours (command buttons)
    Panel,      // BackColor (192, 192, 192), ForeColor (0, 0, 128)
    PanelLabel, // panel colours, opaque, left-aligned
    Field,      // BackColor (239, 239, 222), centred, one line
    Plot,       // the plot area: see frmMain
    Picture,    // shown at its own size
    Readout,    // ForeColor (0, 0, 192), transparent, centred, sizes itself, bold
    AxisTitle,  // ForeColor (0, 0, 128), transparent, left-aligned, fixed size, 12 points
};

constexpr int NoTabIndex = -1;
constexpr int NotInArray = -1;

struct ControlSpec {
    Kind kind;
    std::string_view container;
    std::string_view name;
    int index; // position in a control array, or NotInArray
    int left, top, width, height;
    std::string_view caption;
    Look look;
    int tabIndex;
};

namespace colours {
constexpr Colour Panel = Rgb(192, 192, 192);
constexpr Colour Navy = Rgb(0, 0, 128);
constexpr Colour PlotBack = Rgb(239, 239, 222);
constexpr Colour ReadoutText = Rgb(0, 0, 192);
constexpr Colour WindowText = Rgb(0, 0, 0); // the system colour for window text
} // namespace colours

// The window: caption, client area as created (twips), and its own drawing settings.
struct FormSpec {
    std::string_view caption = "Telvaro";
    int clientWidth = 11880, clientHeight = 8115; // Load then sizes it (placement.h)
    Colour backColor = colours::Panel;
    Colour foreColor = colours::Navy;
};

constexpr float DefaultFontPoints = 8.25f;
constexpr float AxisTitleFontPoints = 12.0f;

std::span<const ControlSpec> FormLayout();

// The object name a control is known by: its name, with "(index)" for an array member.
QString ObjectName(const ControlSpec& c);

} // namespace telvaro
