// The frame a window manager draws around the window, learnt without ever waiting for the
// window manager: asked for before the window is shown, and taken when the answer comes or
// when the window manager frames the window, whichever is first.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>

#include <cstdint>
#include <optional>

class QWidget;

namespace telvaro {

// _NET_FRAME_EXTENTS lists left, right, top and bottom in device pixels; the margins are
// left, top, right and bottom in logical pixels at that device pixel ratio.
QMargins MarginsFromFrameExtents(std::uint32_t left, std::uint32_t right, std::uint32_t top,
                                 std::uint32_t bottom, double ratio);

// On X11: where no EWMH window manager runs, the frame is none from the start. Where one
// runs, it is asked for the frame (_NET_REQUEST_FRAME_EXTENTS) if it takes that request,
// and the frame is known as soon as the window carries _NET_FRAME_EXTENTS, which the window
// manager sets in answer or when it frames the window. Nothing here waits on the window
// manager; a silent one only leaves the frame unknown. Elsewhere the frame is known where
// the platform draws it itself, and unknown where a compositor does.
class FrameWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Makes the window native and sends the request at once.
    explicit FrameWatch(QWidget* window);
    ~FrameWatch() override;
    FrameWatch(const FrameWatch&) = delete;
    FrameWatch& operator=(const FrameWatch&) = delete;

    // The frame as far as the display server knows it now, or nullopt.
    std::optional<QMargins> frame() const;

signals:
    // The frame, the first time the window manager sets it on the window; told once.
    void frameTold(const QMargins& frame);

protected:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void stopListening();

    QWidget* window_;
    bool x11_ = false;
    bool windowManager_ = false;
    bool listening_ = false;
    std::uint32_t id_ = 0;      // the window's native id
    std::uint32_t extents_ = 0; // the _NET_FRAME_EXTENTS atom
};

} // namespace telvaro
