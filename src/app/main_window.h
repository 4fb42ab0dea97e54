// frmMain: the one window. It builds its controls from the layout table, owns the plot
// settings, and hands each event to the procedure that handles it.
#pragma once

#include "app/placement.h"
#include "desktop/look.h"
#include "interact/crosshair.h"
#include "interact/keyboard_crosshair.h"
#include "plot/plot_settings.h"
#include "surface/surface.h"

#include <QMargins>
#include <QRect>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace telvaro {

class CurveSound;
class FocusRing;
class FrameWatch;
class ParameterFields;
class PlotCopy;
class PlotAccessibility;
class ReadoutLabel;
class SurfaceWidget;
class ValuesWindow;
struct ControlSpec;

// What placing the window reads of the desktop: the primary monitor, where the window
// goes, and the frame the window manager draws around it, in logical pixels, when that is
// known.
struct Surroundings {
    QRect monitor;
    std::optional<QMargins> frame;
};

class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // Places and sizes the window, then gives the plot settings their defaults.
    void Load();

    // The control of that object name ("cmdPlot", "txtPar(2)", ...), or null.
    QWidget* control(const QString& name) const;

    PlotSettings& settings() { return settings_; }
    // The plot area as a screen reader has it; its readout is what the crosshair says.
    PlotAccessibility* plotAccessibility() const { return plotAccessibility_; }
    Surface& windowSurface();
    Surface& plotSurface();
    // The crosshair driven from the plot area's keys; its spokenReadoutChanged signal says
    // what a screen reader should hear of it.
    KeyboardCrosshair* keyboardCrosshair() const { return keyboardCrosshair_; }
    // Ctrl+C and the context menu of the plot area.
    PlotCopy* plotCopy() const { return plotCopy_; }
    // The plot area heard: Space plays a curve, steps along one sound its samples.
    CurveSound* curveSound() const { return curveSound_; }
    // "Telvaro Values", once it has been opened; null before.
    ValuesWindow* valuesWindow() const { return valuesWindow_; }
    // Opens the values table beside the window (the same one again, once made), on the row
    // of the keyboard crosshair's column when it is shown.
    void ShowValues();

    // Wears the high-contrast look, or the legacy look for none: every colour and line style
    // of the window, its controls and the plot area, which is drawn again as it stood (the
    // diagram or the empty grid, the crosshair where it was); the fields keep their text.
    void applyLook(const std::optional<HighContrastLook>& look);
    const std::optional<HighContrastLook>& look() const { return look_; }
    // The ring round the control that has the keyboard focus (the plot area marks its own).
    FocusRing* focusRing() const { return focusRing_; }

    // Moves and sizes the window's outer rectangle, in twips from the primary monitor's
    // top-left corner.
    void Move(float left, float top, float width, float height);

    // Where placing reads the desktop from; the desktop itself unless a test says otherwise.
    void setSurroundings(std::function<Surroundings()> read) { surroundings_ = std::move(read); }
    // The frame the window manager told after Load, which Load did not know: the window is
    // placed once more, with it. Once the window has been placed with a frame it is the
    // user's, and nothing places it again.
    void FrameTold(const QMargins& frame);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* build(const ControlSpec& c);
    void applyTabOrder();
    void applyPlotLook();
    void wire();
    void Activate();
    // What the plot area now shows, told to its description and to the values table.
    void Plotted(std::optional<TracedCurves> traced);
    // Gives the window the cursor of the control under the pointer, as Qt does when the
    // pointer enters it, but before the window paints.
    void takeCursorUnderPointer();
    void Place(const Surroundings& around);
    Surroundings surroundings();

    SurfaceWidget* canvas_ = nullptr; // the window's own drawing surface, behind the controls
    SurfaceWidget* picDiagram_ = nullptr;
    PlotAccessibility* plotAccessibility_ = nullptr;
    ReadoutLabel* lblXcord_ = nullptr;
    ReadoutLabel* lblYcord_ = nullptr;
    std::array<QLineEdit*, 5> txtPar_{};
    QPushButton* cmdPlot_ = nullptr;
    QPushButton* cmdClear_ = nullptr;
    QPushButton* cmdExit_ = nullptr;

    PlotSettings settings_;
    std::unique_ptr<Crosshair> crosshair_;
    KeyboardCrosshair* keyboardCrosshair_ = nullptr;
    PlotCopy* plotCopy_ = nullptr;
    CurveSound* curveSound_ = nullptr;
    ValuesWindow* valuesWindow_ = nullptr;
    ParameterFields* fields_ = nullptr;
    FocusRing* focusRing_ = nullptr;
    std::optional<HighContrastLook> look_;
    bool lookApplied_ = false;
    bool activated_ = false;
    std::function<Surroundings()> surroundings_;
    FrameWatch* frameWatch_ = nullptr; // until the window is placed with its frame
    QRect monitor_;                    // the monitor of the last placement
    QMargins frame_;                   // the frame Move counts with
    bool placedWithFrame_ = false;
};

} // namespace telvaro
