// frmMain: the one window. It builds its controls from the layout table, owns the plot
// settings, and hands each event to the procedure that handles it.
#pragma once

#include "app/placement.h"
#include "interact/crosshair.h"
#include "plot/plot_settings.h"
#include "surface/surface.h"

#include <QWidget>

#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace telvaro {

class ParameterFields;
class PlotAccessibility;
class ReadoutLabel;
class SurfaceWidget;
struct ControlSpec;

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

    // Moves and sizes the window's outer rectangle, in twips.
    void Move(float left, float top, float width, float height);

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* build(const ControlSpec& c);
    void applyTabOrder();
    void wire();
    void Activate();
    void Place();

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
    ParameterFields* fields_ = nullptr;
    bool activated_ = false;
    bool placeWhenFramed_ = false; // Load placed the window before its frame was known
};

} // namespace telvaro
