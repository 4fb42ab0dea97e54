// The GNU answers to --help and --version, in the form help2man reads back into the
// manual page's sections.
#include "command_line.h"

#include <cstring>

#ifndef TELVARO_VERSION
#error "the build gives the project's version as TELVARO_VERSION"
#endif

namespace telvaro {

namespace {

// Lines within 80 columns; the option lines as help2man expects them (two blanks, the
// option, two blanks or more, its description). The section headings end in a colon.
constexpr const char* Help =
    "Usage: telvaro [OPTION]...\n"
    "Plot the response curves of a radio-frequency filter design.\n"
    "\n"
    "Opens one window, the plot panel of a radio-frequency filter-design tool.\n"
    "\"Print Plots\" (Alt+O) draws three built-in response curves over the plot\n"
    "area, scaled to fit, with a dotted grid, tick marks, numeric axis labels and a\n"
    "vertical axis title; \"Clear Plots\" (Alt+C) takes them away again; \"Exit\"\n"
    "(Alt+E) or closing the window ends the program. While the left mouse button\n"
    "is held in the plot area, a crosshair follows the pointer and two labels show\n"
    "its position in the units of the diagram. The five parameter fields accept\n"
    "only the characters of a number.\n"
    "\n"
    "Options:\n"
    "      --high-contrast     use the high-contrast look, whatever the desktop asks\n"
    "      --no-high-contrast  use the usual look, whatever the desktop asks\n"
    "      --help              display this help and exit\n"
    "      --version           output version information and exit\n"
    "Without either of the first two, the high-contrast look follows the desktop: a\n"
    "HighContrast or HighContrastInverse GTK theme (from the XSETTINGS manager, else\n"
    "GTK_THEME, else gtk-3.0/settings.ini), GNOME's high-contrast setting, or a KDE\n"
    "colour scheme named as high contrast; it changes while the program runs when\n"
    "the desktop's setting does.\n"
    "\n"
    "Keys in the plot area:\n"
    "  Left, Right, Up, Down  one pixel; ten with Shift\n"
    "  Home, End              to the left or the right edge\n"
    "  Page Up, Page Down     to the top or the bottom edge\n"
    "  1, 2, 3                after a plot, the horizontal line onto curve 1, 2 or 3\n"
    "                         in the crosshair's column; Left, Right, Home and End\n"
    "                         then follow that curve\n"
    "  Escape                 take the crosshair away\n"
    "  Ctrl+C                 copy the plot area's picture and, after a plot, the\n"
    "                         values of its curves as tab-separated text\n"
    "  Menu, Shift+F10        the plot area's menu (a right click opens it too):\n"
    "                         Copy Picture, Copy Values, Copy Both, Show Values\n"
    "  Space                  after a plot, play the followed curve (or curve 1) as\n"
    "                         a tone from the crosshair to the right edge, high for\n"
    "                         high values; any key stops it\n"
    "  ], [                   after a plot, the next or the previous peak or valley\n"
    "                         of the followed curve (or curve 1)\n"
    "  ., ,                   after a plot, the next or the previous place where\n"
    "                         another curve crosses the followed curve (or curve 1)\n"
    "  G, Shift+G             the next or the previous vertical grid line, the\n"
    "                         edges included; on the followed curve while one is\n"
    "  T                      after a plot, the \"Telvaro Values\" window: a table of\n"
    "                         the plotted values, one row per pixel column; Enter\n"
    "                         on a row takes the crosshair there, Ctrl+C copies the\n"
    "                         selected rows, Escape closes it\n"
    "The crosshair works from the keyboard while the plot area has the focus (Tab\n"
    "from the last parameter field, or Enter in it). A key that moves it shows it\n"
    "when it is not shown: at once where that key takes it, and for an arrow where\n"
    "the keyboard last left it (the middle the first time). A jump with nowhere to\n"
    "go plays a short low tone.\n"
    "\n"
    "Exit status:\n"
    "  0  the window was closed, or after --help or --version\n"
    "  1  no display to open the window on, or the answer could not be written\n"
    "  2  an argument the program does not know\n";

} // namespace

// The loop only decides; the answer is written after it, in one place for both --help and
// --version. An unknown argument is the exception and returns from inside the loop.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::FILE* out,
                                     std::FILE* err, ContrastChoice* contrast) {
    // Serves both as the text to write and as the sign to stop reading: while it is null, no
    // argument has asked for an answer.
    const char* answer = nullptr;
    // Kept apart from the caller's variable, which therefore stays untouched whenever an exit
    // status is returned.
    ContrastChoice asked = ContrastChoice::Desktop;
    // Skips argv[0], the program's name. Since the loop ends at the first answer, "--help --other"
    // prints the help with status 0, while "--other --help" is refused with status 2.
    for (int i = 1; i < argc && !answer; ++i) {
        const char* const arg = argv[i];
        // Whole arguments are compared, so shortened forms such as "--high" or "-h" end in the
        // refusal below, and so does an empty argument.
        if (std::strcmp(arg, "--high-contrast") == 0) {
            asked = ContrastChoice::On;
        } else if (std::strcmp(arg, "--no-high-contrast") == 0) {
            // Overwrites an earlier choice and reads on: "--high-contrast --no-high-contrast"
            // yields Off, and a later --version is still answered.
            asked = ContrastChoice::Off;
        } else if (std::strcmp(arg, "--help") == 0) {
            answer = Help;
        } else if (std::strcmp(arg, "--version") == 0) {
            // The three pieces are joined at compile time, so TELVARO_VERSION must be defined as a
            // quoted string literal.
            answer = "telvaro " TELVARO_VERSION "\n";
        } else {
            // The argument is passed as data for %s, not as part of the format, so a percent sign
            // in it is printed as it stands. Whether this line could be written does not change
            // the status.
            std::fprintf(err, "telvaro: unrecognized argument '%s'; try 'telvaro --help'\n", arg);
            return 2;
        }
    }
    // Reached with no answer only when every argument was a contrast option, or there was none.
    if (!answer) {
        // The pointer is null by default, for a caller with no use for the choice. When given, it
        // is always set here, to Desktop if neither option appeared.
        if (contrast) {
            *contrast = asked;
        }
        // Not the same as status 0: an empty result means go on and open the window, a zero means
        // the work is done and the program should exit.
        return std::nullopt;
    }
    // An answer that did not reach its reader (a full disk, a closed pipe) is a failure,
    // as it is for the GNU tools.
    if (std::fputs(answer, out) == EOF || std::fflush(out) != 0) {
        // The flush in the condition matters because fputs may only fill the stream's buffer, and
        // a full disk then shows up first when that is emptied. This message goes to err, as out
        // has just failed, and its own result is ignored: the status is 1 either way.
        std::fputs("telvaro: write error\n", err);
        return 1;
    }
    // The text has been handed over in full, buffer included, so the caller can exit without
    // flushing out again.
    return 0;
}

} // namespace telvaro
