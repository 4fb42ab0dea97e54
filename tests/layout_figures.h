// The window's controls as the tests know them: names, containers, places and sizes in
// twips, captions with their access keys, colours and tab indices, written out here so that
// the window is checked against these figures and never against the table it was built from.
#pragma once

#include <QRgb>

#include <string_view>

namespace telvaro::test {

// Holds the expected figures of the window's controls in one compile-time table, with a lookup by
// name. Each row gives its place relative to its container, so a place in the window is found by
// following container names from row to row and adding up the offsets. That walk ends at frmMain,
// which is named as a container but has no row of its own. A container's row stands before those
// of its children, so the table can also be read from top to bottom.
enum class Control { Frame, OptionButton, Label, TextBox, CommandButton, PictureBox, Image };

// This is 1440 twips per inch at 96 pixels per inch. Every position and size in the table divides
// evenly by 15: picDiagram's 10215 x 3975 twips are 681 x 265 pixels, and taking PlotBorderPx off
// each side leaves 677 x 261.
constexpr int TwipsPerPixel = 15;
// Real tab indices start at 0, so -1 cannot clash with one. Image1 is the row that uses it.
constexpr int NoTabIndex = -1;
// No colour of the control's own: the platform's default, or transparent.
constexpr QRgb NoColour = 0xffffffffu;

// These values have a zero top byte, so none can equal NoColour, which has all bits set.
// QImage::pixel and qRgb give opaque colours with 0xff in that byte, so mask it off before
// comparing with them.
constexpr QRgb PanelBack = 0xc0c0c0, Navy = 0x000080, FieldBack = 0xefefde;
constexpr QRgb PlotBack = 0xefefde, ReadoutBlue = 0x0000c0;

// An aggregate filled by position: the order of the fields is the order of the table's columns.
// Swapping two fields of the same type, such as top and width, would still compile and silently
// change the meaning of each row. The string views point at literals, so they stay valid for the
// whole run.
struct Figures {
    std::string_view container;
    std::string_view name; // a member of txtPar is named with its index: "txtPar(2)"
    Control kind;
    int left, top, width, height; // twips, from the container's inner top-left corner
    // The ampersand stands before the access letter: "Print Pl&ots" answers to O, since P belongs
    // to "&Phase". Runs of spaces inside a caption are part of the text.
    std::string_view caption;     // with the ampersand of its access key
    QRgb back, fore;              // 0xRRGGBB, or NoColour
    // Apart from NoTabIndex, each index from 0 to 33 occurs once. Row order is not tab order:
    // Option_LP comes first among its buttons with 26, Option_BS last with 23.
    int tabIndex;
};

namespace figures {
using C = Control;
constexpr int Off = NoTabIndex;
constexpr QRgb Own = NoColour;

// clang-format off
inline constexpr Figures Controls[] = {
    // container     name                   kind               left  top   width  height caption                           back       fore         tab
    {"frmMain",       "fra_FiltType",        C::Frame,         450,  150,  3015,  2295,  "FILTER TYPE",                    PanelBack, Navy,        22},
    {"fra_FiltType",  "Option_LP",           C::OptionButton,  240,  360,  1965,  255,   "Low pass filter",                PanelBack, Navy,        26},
    {"fra_FiltType",  "Option_BP",           C::OptionButton,  240,  720,  1935,  255,   "Band pass filter",               PanelBack, Navy,        25},
    {"fra_FiltType",  "Option_HP",           C::OptionButton,  240,  1080, 1965,  255,   "High pass filter",               PanelBack, Navy,        24},
    {"fra_FiltType",  "Option_BS",           C::OptionButton,  240,  1440, 1965,  255,   "Band stopp filter",              PanelBack, Navy,        23},
    {"frmMain",       "fra_FiltChar",        C::Frame,         3660, 150,  3015,  2295,  "FILTER CHARACTERISTICS",         PanelBack, Navy,        16},
    {"fra_FiltChar",  "Option_MaxFlat",      C::OptionButton,  240,  360,  2055,  195,   "Maximally flat amplitude",       PanelBack, Navy,        21},
    {"fra_FiltChar",  "Option_Cheby",        C::OptionButton,  240,  720,  1935,  195,   "Chebychev",                      PanelBack, Navy,        20},
    {"fra_FiltChar",  "Option_MaxFlatDelay", C::OptionButton,  240,  1080, 1995,  195,   "Maximally flat delay",           PanelBack, Navy,        19},
    {"fra_FiltChar",  "Option_Bessel",       C::OptionButton,  240,  1440, 2025,  195,   "Bessel",                         PanelBack, Navy,        18},
    {"fra_FiltChar",  "Option_RaisedCosine", C::OptionButton,  240,  1800, 1695,  195,   "Raised cosine",                  PanelBack, Navy,        17},
    {"frmMain",       "fra_FiltParam",       C::Frame,         6870, 150,  4515,  2295,  "FILTER PARAMETERS",              PanelBack, Navy,        10},
    {"fra_FiltParam", "lbl_CentFreq",        C::Label,         240,  270,  2295,  255,   "Center Frequency (MHz)",         PanelBack, Navy,        11},
    {"fra_FiltParam", "lbl_N",               C::Label,         270,  660,  2295,  255,   "Filter Sections       (N)",      PanelBack, Navy,        12},
    {"fra_FiltParam", "lbl_Riple",           C::Label,         240,  1080, 2415,  255,   "Riple                     (dB)", PanelBack, Navy,        13},
    {"fra_FiltParam", "lbl_BW",              C::Label,         240,  1500, 2295,  255,   "Band Width          (MHz)",      PanelBack, Navy,        14},
    {"fra_FiltParam", "lbl_Qu",              C::Label,         240,  1890, 2295,  255,   "Unloaded Q",                     PanelBack, Navy,        15},
    {"fra_FiltParam", "txtPar(0)",           C::TextBox,       3000, 210,  1215,  285,   "",                               FieldBack, Own,         0},
    {"fra_FiltParam", "txtPar(1)",           C::TextBox,       3000, 630,  1215,  285,   "",                               FieldBack, Own,         1},
    {"fra_FiltParam", "txtPar(2)",           C::TextBox,       3000, 1050, 1215,  285,   "",                               FieldBack, Own,         2},
    {"fra_FiltParam", "txtPar(3)",           C::TextBox,       3000, 1470, 1215,  285,   "",                               FieldBack, Own,         3},
    {"fra_FiltParam", "txtPar(4)",           C::TextBox,       3000, 1890, 1215,  285,   "",                               FieldBack, Own,         4},
    {"frmMain",       "Frame1",              C::Frame,         450,  2550, 6255,  765,   "CALCULATE",                      PanelBack, Navy,        6},
    {"Frame1",        "Image1",              C::Image,         150,  210,  645,   480,   "",                               Own,       Own,         Off},
    {"Frame1",        "cmd_Delay",           C::CommandButton, 1020, 270,  1005,  375,   "&Delay",                         Own,       Own,         8},
    {"Frame1",        "cmd_Phase",           C::CommandButton, 3030, 270,  1005,  375,   "&Phase",                         Own,       Own,         7},
    {"Frame1",        "cmd_Amplitude",       C::CommandButton, 4890, 270,  1005,  375,   "&Amplitude",                     Own,       Own,         9},
    {"frmMain",       "Frame2",              C::Frame,         6870, 2550, 4515,  765,   "",                               PanelBack, Navy,        30},
    {"Frame2",        "cmdPlot",             C::CommandButton, 210,  270,  1215,  375,   "Print Pl&ots",                   Own,       Own,         31},
    {"Frame2",        "cmdClear",            C::CommandButton, 2040, 270,  1215,  375,   "&Clear Plots",                   Own,       Own,         33},
    {"Frame2",        "cmdExit",             C::CommandButton, 3690, 270,  555,   375,   "&Exit",                          Own,       Own,         32},
    {"frmMain",       "picDiagram",          C::PictureBox,    1200, 3480, 10215, 3975,  "",                               PlotBack,  Own,         5},
    {"picDiagram",    "lblXcord",            C::Label,         3555, 30,   105,   195,   "",                               Own,       ReadoutBlue, 28},
    {"picDiagram",    "lblYcord",            C::Label,         6015, 30,   105,   195,   "",                               Own,       ReadoutBlue, 29},
    {"frmMain",       "Label2",              C::Label,         4860, 7740, 2835,  285,   "Center Frequency (MHz)",         Own,       Navy,        27},
};
// clang-format on
} // namespace figures

using figures::Controls;

// The figures of the control of that name, or null.
constexpr const Figures* figuresOf(std::string_view name) {
    // A linear search for the exact name, case included. "txtPar(2)" finds the box with top 1050,
    // while plain "txtPar" finds nothing. Names must stay unique, because the first match wins.
    for (const Figures& f : Controls) {
        if (f.name == name) {
            // The pointer refers to the static table, so it stays valid throughout the run and the
            // caller must not free it.
            return &f;
        }
    }
    // Also the answer for "frmMain", so code that climbs through containers has to expect null
    // there.
    return nullptr;
}

// The plot area's frame: its children and its drawing sit this many pixels inside it.
constexpr int PlotBorderPx = 2;

} // namespace telvaro::test
