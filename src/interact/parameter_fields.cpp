// The Qt glue of the parameter fields: key and focus events of the five field widgets
// turned into KeyPress, GotFocus and LostFocus.
#include "key_filter.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include <limits>

namespace telvaro {

namespace {

// Key codes are 16-bit; a character beyond that range must not wrap onto an accepted code.
std::int16_t keyAsciiOf(int code) {
    const bool fits = code >= std::numeric_limits<std::int16_t>::min() &&
                      code <= std::numeric_limits<std::int16_t>::max();
    return fits ? std::int16_t(code) : std::int16_t(-1);
}

bool isControlLetter(const QKeyEvent& e) {
    return (e.modifiers() & Qt::ControlModifier) && e.key() >= Qt::Key_A && e.key() <= Qt::Key_Z;
}

// The keystroke the platform would deliver for an accepted code.
QKeyEvent keyEventFor(std::int16_t code) {
    switch (code) {
    case keycode::Backspace:
        return QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    case keycode::Enter:
        return QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    default:
        // The remaining accepted codes ('-', '.', digits) are their own Qt key numbers.
        return QKeyEvent(QEvent::KeyPress, code, Qt::NoModifier, QString(QChar(char16_t(code))));
    }
}

// Tab sent straight into the field: Qt turns it into a focus move before sendEvent returns,
// with the FocusOut and FocusIn of the fields concerned.
void sendTab(QObject* field) {
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QCoreApplication::sendEvent(field, &tab);
}

} // namespace

ParameterFields::ParameterFields(std::function<void(std::int16_t, Colour)> setBackColor,
                                 QObject* parent)
    : QObject(parent), setBackColor_(std::move(setBackColor)) {}

void ParameterFields::watch(QObject* field, std::int16_t index) {
    fields_.insert(field, index);
    field->installEventFilter(this);
    connect(field, &QObject::destroyed, this, [this, field] { fields_.remove(field); });
}

bool ParameterFields::eventFilter(QObject* watched, QEvent* event) {
    const auto it = fields_.constFind(watched);
    if (it == fields_.constEnd()) {
        return false;
    }
    const std::int16_t index = it.value();
    switch (event->type()) {
    case QEvent::KeyPress:
        return !delivering_ && keyPress(watched, index, *static_cast<QKeyEvent*>(event));
    case QEvent::InputMethod:
        return !delivering_ && inputMethod(watched, index, *static_cast<QInputMethodEvent*>(event));
    case QEvent::FocusIn:
        focusIn(index);
        break;
    case QEvent::FocusOut: {
        // The window losing or regaining activation and a context menu opening take the
        // focus without moving it within the window: the field stays tinted.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            focusOut(index);
        }
        break;
    }
    default:
        break;
    }
    return false;
}

bool ParameterFields::keyPress(QObject* field, std::int16_t index, const QKeyEvent& e) {
    const std::optional<int> code = KeyCodeOf(e);
    if (!code) {
        return false;
    }
    if (e.text().toUcs4().size() > 1 && !isControlLetter(e) && *code != keycode::Backspace &&
        *code != keycode::Enter) {
        return severalCharacters(field, index, e);
    }
    const std::int16_t typed = keyAsciiOf(*code);
    std::int16_t keyAscii = typed;
    txtPar_KeyPress(index, keyAscii, [field] { sendTab(field); });
    if (keyAscii == keycode::Dropped) {
        return true;
    }
    // An unchanged code reaches the field as the keystroke it came with; a comma turned
    // into a point, and Ctrl+H or Ctrl+M, which stand for Backspace and Enter, reach it as
    // the keystroke of their code.
    if (keyAscii == typed && !isControlLetter(e)) {
        return false;
    }
    QKeyEvent replacement = keyEventFor(keyAscii);
    deliver(field, replacement);
    return true;
}

bool ParameterFields::severalCharacters(QObject* field, std::int16_t index, const QKeyEvent& e) {
    // One event that types several characters (an input tool may send them so).
    const QString kept = judged(field, index, e.text());
    if (kept == e.text()) {
        return false;
    }
    if (!kept.isEmpty()) {
        QKeyEvent replacement(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, kept);
        deliver(field, replacement);
    }
    return true;
}

bool ParameterFields::inputMethod(QObject* field, std::int16_t index, const QInputMethodEvent& e) {
    // What an input method commits (a dead key and the letter after it, a compose
    // sequence, an input tool's text) is typed as surely as a keystroke. The preedit text
    // it shows while composing is not the field's text and passes as it is.
    const QString kept = judged(field, index, e.commitString());
    if (kept == e.commitString()) {
        return false;
    }
    // Delivered even when nothing is left, so the field ends its composition.
    QInputMethodEvent replacement(e.preeditString(), e.attributes());
    replacement.setCommitString(kept, e.replacementStart(), e.replacementLength());
    deliver(field, replacement);
    return true;
}

QString ParameterFields::judged(QObject* field, std::int16_t index, const QString& text) {
    // Each character is judged by itself; the field receives the printable ones that pass.
    QString kept;
    for (const uint ch : text.toUcs4()) {
        std::int16_t keyAscii = keyAsciiOf(int(ch));
        txtPar_KeyPress(index, keyAscii, [field] { sendTab(field); });
        if (keyAscii >= keycode::FirstPrintable) {
            kept += QChar(char16_t(keyAscii));
        }
    }
    return kept;
}

void ParameterFields::deliver(QObject* field, QEvent& replacement) {
    // The replacement has been judged already; it must not be filtered again.
    const bool was = delivering_;
    delivering_ = true;
    QCoreApplication::sendEvent(field, &replacement);
    delivering_ = was;
}

void ParameterFields::focusIn(std::int16_t index) {
    if (tinted_ == index) {
        return;
    }
    if (tinted_) {
        const std::int16_t other = *tinted_;
        tinted_.reset();
        txtPar_LostFocus(other, setBackColor_);
    }
    tinted_ = index;
    txtPar_GotFocus(index, setBackColor_);
}

void ParameterFields::focusOut(std::int16_t index) {
    if (tinted_ != index) {
        return;
    }
    tinted_.reset();
    txtPar_LostFocus(index, setBackColor_);
}

} // namespace telvaro
