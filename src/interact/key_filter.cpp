// The handlers of the parameter fields and the translation of Qt key events to key codes.
#include "key_filter.h"

#include <QKeyEvent>

namespace telvaro {

void txtPar_KeyPress(std::int16_t, std::int16_t& keyAscii, const std::function<void()>& sendTab) {
    const bool accepted = keyAscii == 8 || keyAscii == 13 || (keyAscii >= 44 && keyAscii <= 46) ||
                          (keyAscii >= 48 && keyAscii <= 57);
    if (!accepted) {
        keyAscii = 0;
        return;
    }
    if (keyAscii == 44) {
        keyAscii = 46;
    }
    if (keyAscii == 13) {
        sendTab();
    }
}

std::optional<int> KeyCodeOf(const QKeyEvent& e) {
    const int key = e.key();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Backspace:
        return 8;
    // These may carry a control character as their text, but they type nothing.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return std::nullopt;
    default:
        break;
    }
    // Ctrl and a letter is its control code whether the event's text holds that code, the
    // letter itself or nothing, as it differs between platforms and test tools.
    if ((e.modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z) {
        return key - Qt::Key_A + 1;
    }
    const QList<uint> chars = e.text().toUcs4();
    if (chars.isEmpty()) {
        return std::nullopt;
    }
    return int(chars.front());
}

void txtPar_GotFocus(std::int16_t index,
                     const std::function<void(std::int16_t, Colour)>& setBackColor) {
    setBackColor(index, FieldFocusTint);
}

void txtPar_LostFocus(std::int16_t index,
                      const std::function<void(std::int16_t, Colour)>& setBackColor) {
    setBackColor(index, FieldRestingColour);
}

} // namespace telvaro
