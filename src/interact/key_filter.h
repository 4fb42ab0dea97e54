// The parameter fields txtPar(0..4): the KeyPress filter that lets only the characters of a
// decimal number through, the focus tint of GotFocus and LostFocus, and the event filter
// that hands Qt's key and focus events of the five field widgets to them.
#pragma once

#include "surface/surface.h"

#include <QHash>
#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>

class QInputMethodEvent;
class QKeyEvent;

namespace telvaro {

// Key codes with a meaning of their own to the filter; the printable ones it accepts are
// written as their characters ('0' to '9', '-', '.', ',').
namespace keycode {
constexpr std::int16_t Dropped = 0;   // the field receives nothing for this keystroke
constexpr std::int16_t Backspace = 8; // passes
constexpr std::int16_t Enter = 13;    // passes, and the focus moves on as Tab would move it
constexpr std::int16_t FirstPrintable = ' ';
} // namespace keycode

// Backspace, Enter, '-', '.' and the digits pass; a comma becomes a point; every other code,
// negative ones included, becomes 0 (the keystroke is dropped). After an Enter, sendTab
// moves the focus on as Tab would, and must have done so, focus handlers included, when it
// returns. The index is not looked at.
void txtPar_KeyPress(std::int16_t index, std::int16_t& keyAscii,
                     const std::function<void()>& sendTab);

// The code a key event types: its character's code, 1..26 for Ctrl and a letter whatever
// text the event carries, 13 for Enter and Return, 8 for Backspace. nullopt for keys that
// produce no character (arrows, Delete, Home, End, Tab, modifiers alone ...): those are not
// filtered.
std::optional<int> KeyCodeOf(const QKeyEvent& e);

constexpr Colour FieldRestingColour = Rgb(239, 239, 222);
constexpr Colour FieldFocusTint = Rgb(211, 240, 254);

void txtPar_GotFocus(std::int16_t index,
                     const std::function<void(std::int16_t, Colour)>& setBackColor);
void txtPar_LostFocus(std::int16_t index,
                      const std::function<void(std::int16_t, Colour)>& setBackColor);

// Installed on each field widget: filters every character typed into it through
// txtPar_KeyPress before the field sees it, whether it comes as a key press or as the text
// an input method commits (dead keys, compose sequences), and runs GotFocus and LostFocus as
// the keyboard focus moves within the window. It keeps which field is tinted, so that at
// most one ever is.
class ParameterFields : public QObject {
    Q_OBJECT
public:
    explicit ParameterFields(std::function<void(std::int16_t, Colour)> setBackColor,
                             QObject* parent = nullptr);

    // Filters field's events as txtPar(index).
    void watch(QObject* field, std::int16_t index);

    // The field that shows the focus tint, if any.
    std::optional<std::int16_t> tinted() const { return tinted_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keyPress(QObject* field, std::int16_t index, const QKeyEvent& e);
    bool severalCharacters(QObject* field, std::int16_t index, const QKeyEvent& e);
    bool inputMethod(QObject* field, std::int16_t index, const QInputMethodEvent& e);
    QString judged(QObject* field, std::int16_t index, const QString& text);
    void deliver(QObject* field, QEvent& replacement);
    void focusIn(std::int16_t index);
    void focusOut(std::int16_t index);

    std::function<void(std::int16_t, Colour)> setBackColor_;
    QHash<QObject*, std::int16_t> fields_;
    std::optional<std::int16_t> tinted_;
    bool delivering_ = false;
};

} // namespace telvaro
