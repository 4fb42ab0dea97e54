// The handlers of the parameter fields and the translation of Qt key events to key codes.
#include "key_filter.h"

#include <QKeyEvent>

namespace telvaro {

void txtPar_KeyPress(std::int16_t, std::int16_t& keyAscii, const std::function<void()>& sendTab) {
    const bool accepted = keyAscii == keycode::Backspace || keyAscii == keycode::Enter ||
                          keyAscii == ',' || keyAscii == '-' || keyAscii == '.' ||
                          (keyAscii >= '0' && keyAscii <= '9');
    if (!accepted) {
        keyAscii = keycode::Dropped;
        return;
    }
    if (keyAscii == ',') {
        keyAscii = '.';
    }
    if (keyAscii == keycode::Enter) {
        sendTab();
    }
}

std::optional<int> KeyCodeOf(const QKeyEvent& e) {
    const int key = e.key();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return keycode::Enter;
    case Qt::Key_Backspace:
        return keycode::Backspace;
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
