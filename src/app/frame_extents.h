// The frame a window manager will draw around a window that is not yet on the screen,
// asked of the window manager itself, so that the window can be placed once.
#pragma once

#include <QMargins>

#include <optional>

class QWidget;

namespace telvaro {

// Left, top, right and bottom widths of the frame in the window's logical pixels: none
// where no window manager runs, and no answer (nullopt) where one runs but does not tell,
// or the platform is not X11. Creates the window's native handle; waits for the answer at
// most timeoutMs.
std::optional<QMargins> AskFrameExtents(QWidget* window, int timeoutMs = 500);

} // namespace telvaro
