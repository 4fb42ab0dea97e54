// The layout table of the main window.
#include "layout.h"

namespace telvaro {

namespace {

using K = Kind;
using L = Look;
// Marks a row that applyTabOrder leaves out of the focus chain, here just Image1. A tab index
// alone does not put a control into the chain: its widget must also accept the focus, so the
// numbers on plain labels are passed over.
constexpr int Off = NoTabIndex;
// Marks a name that stands alone. The txtPar rows carry 0 to 4 instead, and build uses that number
// as the slot in txtPar_, so each must be different and lie within that array.
constexpr int No = NotInArray;

// clang-format off
constexpr ControlSpec Controls[] = {
    // kind            container        name                   idx  left  top   width  height caption                           look          tab
    {K::Frame,         "frmMain",       "fra_FiltType",        No,  450,  150,  3015,  2295,  "FILTER TYPE",                    L::Panel,      22},
    {K::OptionButton,  "fra_FiltType",  "Option_LP",           No,  240,  360,  1965,  255,   "Low pass filter",                L::Panel,      26},
    {K::OptionButton,  "fra_FiltType",  "Option_BP",           No,  240,  720,  1935,  255,   "Band pass filter",               L::Panel,      25},
    {K::OptionButton,  "fra_FiltType",  "Option_HP",           No,  240,  1080, 1965,  255,   "High pass filter",               L::Panel,      24},
    {K::OptionButton,  "fra_FiltType",  "Option_BS",           No,  240,  1440, 1965,  255,   "Band stopp filter",              L::Panel,      23},
    {K::Frame,         "frmMain",       "fra_FiltChar",        No,  3660, 150,  3015,  2295,  "FILTER CHARACTERISTICS",         L::Panel,      16},
    {K::OptionButton,  "fra_FiltChar",  "Option_MaxFlat",      No,  240,  360,  2055,  195,   "Maximally flat amplitude",       L::Panel,      21},
    {K::OptionButton,  "fra_FiltChar",  "Option_Cheby",        No,  240,  720,  1935,  195,   "Chebychev",                      L::Panel,      20},
    {K::OptionButton,  "fra_FiltChar",  "Option_MaxFlatDelay", No,  240,  1080, 1995,  195,   "Maximally flat delay",           L::Panel,      19},
    {K::OptionButton,  "fra_FiltChar",  "Option_Bessel",       No,  240,  1440, 2025,  195,   "Bessel",                         L::Panel,      18},
    {K::OptionButton,  "fra_FiltChar",  "Option_RaisedCosine", No,  240,  1800, 1695,  195,   "Raised cosine",                  L::Panel,      17},
    {K::Frame,         "frmMain",       "fra_FiltParam",       No,  6870, 150,  4515,  2295,  "FILTER PARAMETERS",              L::Panel,      10},
    {K::Label,         "fra_FiltParam", "lbl_CentFreq",        No,  240,  270,  2295,  255,   "Center Frequency (MHz)",         L::PanelLabel, 11},
    {K::Label,         "fra_FiltParam", "lbl_N",               No,  270,  660,  2295,  255,   "Filter Sections       (N)",      L::PanelLabel, 12},
    {K::Label,         "fra_FiltParam", "lbl_Riple",           No,  240,  1080, 2415,  255,   "Riple                     (dB)", L::PanelLabel, 13},
    {K::Label,         "fra_FiltParam", "lbl_BW",              No,  240,  1500, 2295,  255,   "Band Width          (MHz)",      L::PanelLabel, 14},
    {K::Label,         "fra_FiltParam", "lbl_Qu",              No,  240,  1890, 2295,  255,   "Unloaded Q",                     L::PanelLabel, 15},
    {K::TextBox,       "fra_FiltParam", "txtPar",              0,   3000, 210,  1215,  285,   "",                               L::Field,      0},
    {K::TextBox,       "fra_FiltParam", "txtPar",              1,   3000, 630,  1215,  285,   "",                               L::Field,      1},
    {K::TextBox,       "fra_FiltParam", "txtPar",              2,   3000, 1050, 1215,  285,   "",                               L::Field,      2},
    {K::TextBox,       "fra_FiltParam", "txtPar",              3,   3000, 1470, 1215,  285,   "",                               L::Field,      3},
    {K::TextBox,       "fra_FiltParam", "txtPar",              4,   3000, 1890, 1215,  285,   "",                               L::Field,      4},
    {K::Frame,         "frmMain",       "Frame1",              No,  450,  2550, 6255,  765,   "CALCULATE",                      L::Panel,      6},
    {K::Image,         "Frame1",        "Image1",              No,  150,  210,  645,   480,   "",                               L::Picture,    Off},
    {K::CommandButton, "Frame1",        "cmd_Delay",           No,  1020, 270,  1005,  375,   "&Delay",                         L::Default,    8},
    {K::CommandButton, "Frame1",        "cmd_Phase",           No,  3030, 270,  1005,  375,   "&Phase",                         L::Default,    7},
    {K::CommandButton, "Frame1",        "cmd_Amplitude",       No,  4890, 270,  1005,  375,   "&Amplitude",                     L::Default,    9},
    {K::Frame,         "frmMain",       "Frame2",              No,  6870, 2550, 4515,  765,   "",                               L::Panel,      30},
    {K::CommandButton, "Frame2",        "cmdPlot",             No,  210,  270,  1215,  375,   "Print Pl&ots",                   L::Default,    31},
    {K::CommandButton, "Frame2",        "cmdClear",            No,  2040, 270,  1215,  375,   "&Clear Plots",                   L::Default,    33},
    {K::CommandButton, "Frame2",        "cmdExit",             No,  3690, 270,  555,   375,   "&Exit",                          L::Default,    32},
    {K::PictureBox,    "frmMain",       "picDiagram",          No,  1200, 3480, 10215, 3975,  "",                               L::Plot,       5},
    {K::Label,         "picDiagram",    "lblXcord",            No,  3555, 30,   105,   195,   "",                               L::Readout,    28},
    {K::Label,         "picDiagram",    "lblYcord",            No,  6015, 30,   105,   195,   "",                               L::Readout,    29},
    {K::Label,         "frmMain",       "Label2",              No,  4860, 7740, 2835,  285,   "Center Frequency (MHz)",         L::AxisTitle,  27},
};
// clang-format on

} // namespace

// The order of the rows matters. frmMain::build looks up a row's container by object name among
// the controls already made, so a container must come before its contents: fra_FiltType before
// Option_LP, picDiagram before lblXcord. Focus order comes from the tab column instead, sorted
// ascending: the fields 0 to 4, then picDiagram at 5, then cmd_Phase at 7 ahead of cmd_Delay at 8.
// Keep those numbers distinct, as the sort does not settle ties. Names such as cmdPlot and lbl_Qu
// are also looked up as strings in the main window and must change together with it.
std::span<const ControlSpec> FormLayout() {
    // The span refers to the static table itself, whose texts are literals, so it stays valid
    // while the program runs, and its length follows the rows.
    return Controls;
}

// The main window names each widget with this and finds it again with this. The index keeps array
// members apart: txtPar with index 3 gives "txtPar(3)", while cmdPlot stays "cmdPlot". With bare
// names, a search for any of the five fields would find the same one.
QString ObjectName(const ControlSpec& c) {
    // The length is passed because a string_view need not end in a null. Container names are
    // decoded as UTF-8 when they are looked up, which agrees with Latin-1 only for ASCII, so names
    // must stay ASCII.
    QString name = QString::fromLatin1(c.name.data(), qsizetype(c.name.size()));
    // Compared with the marker, not with zero, because 0 is a real position: the first field is
    // "txtPar(0)".
    if (c.index != NotInArray) {
        name += QStringLiteral("(%1)").arg(c.index);
    }
    return name;
}

} // namespace telvaro
