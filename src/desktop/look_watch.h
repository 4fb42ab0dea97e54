// The look the desktop asks for, kept up to date while the program runs: the one place a
// window asks which look to wear, and hears when it changes.
#pragma once

#include "desktop/contrast_request.h"
#include "desktop/look.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPalette>

#include <cstdint>
#include <optional>

class QProcess;
class QWidget;

namespace telvaro {

class LookWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Reads the signals that are cheap at once (the XSETTINGS property on Qt's own X
    // connection, GTK_THEME, two small files); GNOME's setting is asked of gsettings a
    // moment later, in a process of its own, so start-up neither waits for it nor loads
    // a library for it. darkPalette: the desktop's own palette is dark (read before the
    // program puts its own in place).
    LookWatch(ContrastChoice choice, bool darkPalette, QObject* parent = nullptr);
    ~LookWatch() override;

    // The application's watch, once one is made; windows other than the main one ask it.
    static LookWatch* instance();

    const ContrastRequest& request() const { return request_; }
    // The high-contrast look in force, or none for the legacy look.
    std::optional<HighContrastLook> highContrast() const;
    // The palette of the look in force, for Qt's own drawing.
    QPalette palette() const;

    // Reads every signal again and tells of a change; what the watch does on its own when
    // the XSETTINGS value changes or Qt reports a theme or palette change.
    void reread();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The look in force changed: a window wears highContrast() (or the legacy look) now.
    void changed();

private:
    void findSettingsManager();
    std::optional<QString> readXSettingsTheme();
    void askGnome();
    void recompute();

    ContrastChoice choice_;
    bool darkPalette_;
    ContrastRequest request_;
    std::optional<QString> xsettingsTheme_;
    bool gnomeHighContrast_ = false;
    QProcess* gnome_ = nullptr;
    bool gnomeAgain_ = false;
    bool rereadQueued_ = false;
    // The XSETTINGS manager on Qt's connection: its selection, its window, the property.
    std::uint32_t selection_ = 0, manager_ = 0, settingsAtom_ = 0, managerAtom_ = 0;
};

// Gives a window (and what it holds) the palette of the look in force now and at every
// change, for a window that leaves its colours to Qt. Nothing while no watch is made.
void FollowLook(QWidget* window);

} // namespace telvaro
