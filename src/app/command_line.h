// What the program answers on its command line before it opens any window: --help and
// --version, and a refusal of anything else.
#pragma once

#include "desktop/contrast_request.h"

#include <cstdio>
#include <optional>

namespace telvaro {

// With no arguments, or only --high-contrast and --no-high-contrast, nullopt: the window is
// to be opened, and `contrast` (when given) says what those asked for, the last of them
// deciding. Otherwise the exit status, once the answer is written: --help writes the usage,
// what the program does and its keys to out, --version the program's name and version to
// out, both with status 0; any other argument, one line naming it and --help to err, with
// status 2. Arguments are read in order and the first of these decides, as getopt_long's
// callers do. Needs no display and no QApplication.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::FILE* out,
                                     std::FILE* err, ContrastChoice* contrast = nullptr);

} // namespace telvaro
