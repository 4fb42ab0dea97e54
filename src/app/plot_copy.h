// Copying out of the plot area: Ctrl+C (the desktop's Copy key sequence) while it has the
// focus, and its context menu, from a right click or from the Menu key or Shift+F10. What
// is copied comes from the window; this puts it on the clipboard.
#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace telvaro {

// What the copy takes from the window, each asked at the moment of a copy: the picture of
// the plot area, its values (nullopt while there is no plot), whether there are values
// (without making them), and where a menu opened from the keyboard points into the plot
// area, in its widget's coordinates.
struct CopySources {
    std::function<QImage()> picture;
    std::function<std::optional<QString>()> values;
    std::function<bool()> hasValues;
    std::function<QPoint()> keyboardAnchor;
    // Opens the values table (only asked while there are values).
    std::function<void()> showValues;
};

// Installed as an event filter of the plot area's widget. The menu's items are "Copy
// Picture", "Copy Values" (disabled while there are none), "Copy Both", the last with
// the Copy shortcut, and "Show Values" (disabled while there are none; T in the plot area
// does the same). A right click opens the menu when its button comes up, with no other
// button held at any time of the click: the press never reaches a popup's grab, so the
// plot area sees every release of every button, and a right click during a crosshair drag
// does nothing. Nothing of the menu is made before it is first opened.
class PlotCopy : public QObject {
    Q_OBJECT
public:
    PlotCopy(QWidget* plot, CopySources sources);

    // The three commands; each replaces what the clipboard held with one item.
    void copyPicture();
    void copyValues();
    void copyBoth();
    // Opens the values table, while there are values.
    void showValues();

    // The menu at a place of the plot area (its widget's coordinates); for a keyboard
    // user its first item is active. Returns at once: the menu is a popup.
    void openMenu(QPoint at, bool fromKeyboard);
    // The menu, once it has been opened; null before.
    QMenu* menu() const { return menu_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void put(bool picture, bool values);
    void openKeyboardMenu();

    QWidget* plot_;
    CopySources sources_;
    QAction* both_;
    QMenu* menu_ = nullptr;
    QAction* picture_ = nullptr;
    QAction* values_ = nullptr;
    QAction* show_ = nullptr;
    bool rightAlone_ = false; // the right button went down with no other held
    Qt::MouseButtons held_;   // the buttons held in the plot area
};

// For the program's end on Wayland, which skips Qt's teardown: there nothing hands the
// clipboard over at exit, and a clipboard manager reads the copy's types as the copy is
// made, while the program still runs. One that asks a moment late (busy, and the user
// quick with Alt+E) would find the program gone. While the program still holds the
// clipboard and its copy was made or read less than a second ago, this serves the reads
// that come, and returns once none has come for a second. Should a read never end (a
// reader that leaves its pipe full), the process ends with `status` after five seconds.
void ServeFreshCopy(int status);

} // namespace telvaro
