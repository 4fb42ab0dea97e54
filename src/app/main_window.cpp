// Builds frmMain from the layout table and wires its events to their procedures.
#include "main_window.h"

#include "access/plot_accessible.h"
#include "access/plot_description.h"
#include "annotate/grid.h"
#include "app/crosshair_wiring.h"
#include "app/layout.h"
#include "app/placement.h"
#include "app/plot_copy.h"
#include "app/plot_look.h"
#include "app/readout_label.h"
#include "commands/commands.h"
#include "commands/copy_out.h"
#include "desktop/contrast_style.h"
#include "desktop/focus_ring.h"
#include "desktop/frame_watch.h"
#include "desktop/own_look.h"
#include "desktop/panel_style.h"
#include "interact/curve_sound.h"
#include "interact/key_filter.h"
#include "pictures/stored_pictures.h"
#include "surface/fonts.h"
#include "surface/surface_widget.h"
#include "values/values_window.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace telvaro {

namespace {

constexpr int PlotBorder = 2; // pixels of the plot area's sunken frame on each side

// The focus ring and the plot area's focus mark in the legacy look: black, 11.5:1 on the
// panel and 18.1:1 on the plot area's ground, where the selection blue was 2.0:1 on the panel.
constexpr QRgb LegacyFocusColour = qRgb(0, 0, 0);

int px(int twips) {
    return twips / TwipsPerPixel;
}

QColor qcolour(Colour c) {
    return QColor::fromRgb(c);
}

QString text(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// A text that assistive technology reads and the screen never shows: the y axis title is
// printed on the window's surface, pixels only, and this stands where it is printed.
class UnpaintedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {}
};

void setColours(QWidget* w, Colour back, Colour fore) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, qcolour(back));
    p.setColor(QPalette::WindowText, qcolour(fore));
    w->setPalette(p);
}

} // namespace

frmMain::frmMain(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
    const FormSpec form;
    setWindowTitle(text(form.caption));
    setWindowIcon(QPixmap::fromImage(StoredAtomIcon()));
    setColours(this, form.backColor, form.foreColor);
    setAutoFillBackground(true);
    // Every control inherits the window's font as it is made; only two set their own.
    setFont(ControlFont(DefaultFontPoints));
    resize(px(form.clientWidth), px(form.clientHeight));
    // The window manager is asked for its frame now, and answers while the controls are
    // made; Load takes the answer if it has come.
    frameWatch_ = new FrameWatch(this);
    // At a scale factor other than 1, Qt asks window managers for sizes in steps of the
    // factor counted from a base size of minus the factor, and fluxbox then makes the window
    // 65534 pixels wide. The steps count from nothing.
    if (QWindow* native = windowHandle()) {
        native->setBaseSize(QSize(0, 0));
    }
    // Queued: a window manager that frames the window also sets its size then (kwin fits
    // one larger than the screen to it), and the placement must come after that.
    connect(frameWatch_, &FrameWatch::frameTold, this, &frmMain::FrameTold, Qt::QueuedConnection);

    canvas_ = new SurfaceWidget(QSize(px(form.clientWidth), px(form.clientHeight)), form.backColor,
                                0, this);
    canvas_->setObjectName(QStringLiteral("frmMain"));
    Surface& window = canvas_->surface();
    window.SetForeColor(form.foreColor);
    window.SetAutoRedraw(true); // what is printed on the window stays

    for (const ControlSpec& c : FormLayout()) {
        build(c);
    }
    // Made after the controls, so that it goes after them when the window is destroyed.
    auto* frames = new PanelStyle;
    frames->setParent(this);
    for (QGroupBox* frame : findChildren<QGroupBox*>()) {
        frame->setStyle(frames);
    }
    applyTabOrder();
    wire();
    // The plot area shows its own mark on its frame; every other Tab stop gets the ring.
    picDiagram_->setProperty("ownFocusMark", true);
    focusRing_ = new FocusRing(this);
    applyLook(std::nullopt);
}

frmMain::~frmMain() {
    // The fields go before their filter could hear of it: no tint is set on a field that
    // is being destroyed.
    delete fields_;
    // Nor does the sound outlive the keyboard crosshair it rides, nor that the crosshair it
    // drives; the sound is silent once it has gone.
    delete curveSound_;
    delete keyboardCrosshair_;
}

Surface& frmMain::windowSurface() {
    return canvas_->surface();
}
Surface& frmMain::plotSurface() {
    return picDiagram_->surface();
}

QWidget* frmMain::control(const QString& name) const {
    if (name == canvas_->objectName()) {
        return canvas_;
    }
    return canvas_->findChild<QWidget*>(name);
}

QWidget* frmMain::build(const ControlSpec& c) {
    QWidget* parent = control(text(c.container));
    Q_ASSERT(parent);
    // Places are measured from the container's inner top-left corner.
    int innerX = 0, innerY = 0;
    if (auto* surface = qobject_cast<SurfaceWidget*>(parent); surface && surface != canvas_) {
        innerX = innerY = surface->border();
    }
    const QString caption = text(c.caption);
    QWidget* w = nullptr;
    switch (c.kind) {
    case Kind::Frame:
        w = new QGroupBox(caption, parent);
        break;
    case Kind::OptionButton:
        w = new QRadioButton(caption, parent); // one group per frame: Qt groups by parent
        break;
    case Kind::Label: {
        auto* label = c.look == Look::Readout ? new ReadoutLabel(parent) : new QLabel(parent);
        label->setText(caption);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        w = label;
        break;
    }
    case Kind::TextBox: {
        auto* field = new QLineEdit(parent);
        field->setAlignment(Qt::AlignCenter);
        // A field reports its first caret position the first time it takes the focus, just
        // before the focus itself; a screen reader then follows the caret there and never
        // says which field it is in. Told its caret position now, it has nothing to report.
        field->setCursorPosition(0);
        txtPar_[std::size_t(c.index)] = field;
        w = field;
        break;
    }
    case Kind::CommandButton: {
        auto* button = new QPushButton(caption, parent);
        // Enter presses the button that has the focus; there is no default button.
        button->setAutoDefault(true);
        w = button;
        break;
    }
    case Kind::PictureBox: {
        const QSize inner(px(c.width) - 2 * PlotBorder, px(c.height) - 2 * PlotBorder);
        picDiagram_ = new SurfaceWidget(inner, colours::PlotBack, PlotBorder, parent);
        // Before anything asks for the plot area's accessible interface.
        plotAccessibility_ = new PlotAccessibility(picDiagram_);
        w = picDiagram_;
        break;
    }
    case Kind::Image: {
        auto* image = new QLabel(parent);
        image->setPixmap(QPixmap::fromImage(StoredResponseThumbnail()));
        image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        w = image;
        break;
    }
    }
    w->setObjectName(ObjectName(c));
    w->setGeometry(innerX + px(c.left), innerY + px(c.top), px(c.width), px(c.height));

    switch (c.look) {
    case Look::Default:
    case Look::Picture:
        break;
    case Look::Panel:
    case Look::PanelLabel: // labels are left-aligned from the start
        setColours(w, colours::Panel, colours::Navy);
        // Option buttons fill with the button colour unless told otherwise.
        w->setBackgroundRole(QPalette::Window);
        w->setAutoFillBackground(true);
        break;
    case Look::Field: {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, qcolour(FieldRestingColour)); // until it has the focus
        w->setPalette(p);
        break;
    }
    case Look::Plot: {
        Surface& s = picDiagram_->surface();
        s.SetForeColor(colours::WindowText);
        s.SetFontBold(true);
        picDiagram_->setCursor(Qt::CrossCursor);
        picDiagram_->setFocusPolicy(Qt::StrongFocus);
        picDiagram_->setAccessibleDescription(WithCrosshairKeys(EmptyGridDescription()));
        break;
    }
    case Look::Readout: {
        auto* label = static_cast<ReadoutLabel*>(w);
        setColours(w, colours::Panel, colours::ReadoutText);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(ControlFont(DefaultFontPoints, true));
        (c.name == "lblXcord" ? lblXcord_ : lblYcord_) = label;
        break;
    }
    case Look::AxisTitle:
        setColours(w, colours::Panel, colours::Navy);
        w->setFont(ControlFont(AxisTitleFontPoints));
        break;
    }
    return w;
}

void frmMain::applyTabOrder() {
    std::vector<std::pair<int, QWidget*>> chain;
    for (const ControlSpec& c : FormLayout()) {
        QWidget* w = control(ObjectName(c));
        if (c.tabIndex != NoTabIndex && w->focusPolicy() != Qt::NoFocus) {
            chain.emplace_back(c.tabIndex, w);
        }
    }
    std::sort(chain.begin(), chain.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < chain.size(); ++i) {
        setTabOrder(chain[i - 1].second, chain[i].second);
    }
    // The fields are labelled by the label level with each of them.
    const char* labels[] = {"lbl_CentFreq", "lbl_N", "lbl_Riple", "lbl_BW", "lbl_Qu"};
    for (std::size_t i = 0; i < txtPar_.size(); ++i) {
        auto* label = static_cast<QLabel*>(control(QString::fromLatin1(labels[i])));
        txtPar_[i]->setAccessibleName(label->text().simplified());
    }
}

void frmMain::wire() {
    cmdPlot_ = static_cast<QPushButton*>(control(QStringLiteral("cmdPlot")));
    cmdClear_ = static_cast<QPushButton*>(control(QStringLiteral("cmdClear")));
    cmdExit_ = static_cast<QPushButton*>(control(QStringLiteral("cmdExit")));
    // The plot area's description follows what each command leaves in it.
    connect(cmdPlot_, &QPushButton::clicked, this, [this] {
        cmdPlot_Click(windowSurface(), plotSurface(), settings_);
        // The plot command samples the plot area's inner width in pixels.
        Plotted(TracedBy(settings_, plotSurface().pixelWidth()));
    });
    connect(cmdClear_, &QPushButton::clicked, this, [this] {
        cmdClear_Click(windowSurface(), plotSurface(), settings_);
        Plotted(std::nullopt);
    });
    connect(cmdExit_, &QPushButton::clicked, this, &QWidget::close);
    for (QPushButton* b : canvas_->findChildren<QPushButton*>()) {
        b->installEventFilter(this); // an access key moves the focus to its button
    }

    auto caption = [](ReadoutLabel* label) {
        return [label](const QString& s) { label->setCaption(s); };
    };
    crosshair_.reset(new Crosshair{
        plotSurface(), settings_, Readout{caption(lblXcord_), caption(lblYcord_)}, {}});
    // It hears the plot area's keys, focus and presses before the plot area does.
    keyboardCrosshair_ = new KeyboardCrosshair(*crosshair_, this);
    picDiagram_->installEventFilter(keyboardCrosshair_);
    // What the keyboard crosshair reads out reaches a screen reader as the crosshair taking
    // the accessibility focus inside the plot area.
    connect(keyboardCrosshair_, &KeyboardCrosshair::spokenReadoutChanged, plotAccessibility_,
            &PlotAccessibility::setReadout);
    keyboardCrosshair_->setSpokenWhen([] { return QAccessible::isActive(); });
    // The curves heard: installed after the keyboard crosshair, it hears the keys first.
    curveSound_ = new CurveSound(*keyboardCrosshair_, plotSurface(), this);
    picDiagram_->installEventFilter(curveSound_);
    connect(curveSound_, &CurveSound::spokenMessage, plotAccessibility_,
            &PlotAccessibility::setReadout);
    WireMouseToCrosshair(*picDiagram_, *crosshair_);
    // The picture is the diagram alone: a crosshair on the screen stays there, and out of it.
    plotCopy_ = new PlotCopy(
        picDiagram_,
        {[this] {
             return PlotPicture(plotSurface(), [this] { ToggleCrosshairPixels(*crosshair_); });
         },
         [this] {
             const TracedCurves* traced = keyboardCrosshair_->traced();
             return PlotValues(plotSurface(), traced ? std::optional(*traced) : std::nullopt);
         },
         [this] { return keyboardCrosshair_->traced() != nullptr; },
         [this] {
             const QPoint inner =
                 keyboardCrosshair_->shown()
                     ? keyboardCrosshair_->position()
                     : QPoint(plotSurface().pixelWidth() / 2, plotSurface().pixelHeight() / 2);
             return inner + QPoint(picDiagram_->border(), picDiagram_->border());
         },
         [this] { ShowValues(); }});
    // A jump with nowhere to go says so with the short low tone.
    connect(keyboardCrosshair_, &KeyboardCrosshair::nothingThere, curveSound_,
            &CurveSound::nothingHere);
    // The table's selection follows the keyboard crosshair.
    connect(keyboardCrosshair_, &KeyboardCrosshair::moved, this, [this](int column) {
        if (valuesWindow_ && valuesWindow_->isVisible()) {
            valuesWindow_->selectColumn(column);
        }
    });

    // The chart is named and labelled by its axis titles; the y title, printed as pixels
    // by the plot command, is given a text of its own where it stands.
    const PlotSettings titles = [] {
        PlotSettings s;
        AssignPlotDefaults(s);
        return s;
    }();
    auto* xTitle = static_cast<QLabel*>(control(QStringLiteral("Label2")));
    auto* yTitle = new UnpaintedLabel(titles.yTitle, canvas_);
    yTitle->setObjectName(QStringLiteral("yTitle"));
    yTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Left of the plot area, around where the title's letters go down from 4200 twips.
    constexpr int LetterPixels = 20; // a line of the 12-point title
    yTitle->setGeometry(0, px(4200), picDiagram_->x(), LetterPixels * int(titles.yTitle.size()));
    yTitle->lower();
    picDiagram_->setAccessibleName(ChartName(titles.yTitle, xTitle->text()));
    plotAccessibility_->setLabels({yTitle, xTitle});

    fields_ = new ParameterFields(
        [this](std::int16_t index, Colour c) {
            QLineEdit* field = txtPar_.at(std::size_t(index));
            QPalette p = field->palette();
            // The high-contrast look has a resting ground and a tint of its own.
            QColor shown = qcolour(c);
            if (look_) {
                shown = QColor::fromRgb(c == FieldFocusTint ? look_->fieldFocus : look_->back);
            }
            p.setColor(QPalette::Base, shown);
            field->setPalette(p);
        },
        this);
    for (std::size_t i = 0; i < txtPar_.size(); ++i) {
        fields_->watch(txtPar_[i], std::int16_t(i));
    }
}

void frmMain::Plotted(std::optional<TracedCurves> traced) {
    keyboardCrosshair_->setTracedCurves(traced);
    if (!traced) {
        picDiagram_->setAccessibleDescription(WithCrosshairKeys(EmptyGridDescription()));
        if (valuesWindow_) {
            valuesWindow_->setValues(std::nullopt, {});
        }
        return;
    }
    const TracedFeatures& features = *keyboardCrosshair_->features();
    QString description = DiagramDescription(settings_, plotSurface());
    if (const QString summary = DiagramSummary(*traced, features); !summary.isEmpty()) {
        description += QStringLiteral(". ") + summary;
    }
    picDiagram_->setAccessibleDescription(WithCrosshairKeys(description));
    if (valuesWindow_) {
        valuesWindow_->setValues(traced, features.columns);
    }
}

void frmMain::ShowValues() {
    const TracedCurves* traced = keyboardCrosshair_->traced();
    if (!valuesWindow_) {
        valuesWindow_ = new ValuesWindow(this);
        if (traced) {
            valuesWindow_->setValues(*traced, keyboardCrosshair_->features()->columns);
        }
        // A row chosen in the table puts the keyboard crosshair on its column here. Queued:
        // the click or key that chose it is over before this window is asked to the front,
        // so that its last release cannot take the table's window back there.
        connect(
            valuesWindow_, &ValuesWindow::chosen, this,
            [this](int column) {
                activateWindow();
                raise();
                picDiagram_->setFocus(Qt::OtherFocusReason);
                keyboardCrosshair_->showInColumn(column);
            },
            Qt::QueuedConnection);
    }
    // Read before the table takes the focus, which takes the crosshair away.
    const std::optional<int> column = keyboardCrosshair_->shown()
                                          ? std::optional(keyboardCrosshair_->position().x())
                                          : std::nullopt;
    valuesWindow_->open();
    if (column) {
        valuesWindow_->selectColumn(*column);
    }
}

void frmMain::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted() && valuesWindow_) {
        valuesWindow_->close();
    }
}

void frmMain::applyLook(const std::optional<HighContrastLook>& look) {
    if (lookApplied_ && look == look_) {
        return; // every setting below would stay as it is, but for the palette events
    }
    lookApplied_ = true;
    look_ = look;
    const FormSpec form;
    const Colour back = look ? Colour(look->back & 0xffffffu) : form.backColor;
    const Colour windowText = look ? Colour(look->text & 0xffffffu) : form.foreColor;
    // Qt's own drawing (buttons, the fields' text, option buttons, menus) first, so that what
    // each control sets of its own below resolves against it.
    // Set only when it changes: a new application palette is told to every widget.
    if (const QPalette wanted = look ? look->palette() : LightPalette();
        QApplication::palette() != wanted) {
        QApplication::setPalette(wanted);
    }
    // Fusion itself in the legacy look; its edges in the text colour in the other.
    const bool contrastStyled = qobject_cast<ContrastStyle*>(QApplication::style()) != nullptr;
    if (look && !contrastStyled) {
        QApplication::setStyle(new ContrastStyle);
    } else if (!look && contrastStyled) {
        QApplication::setStyle(QStringLiteral("Fusion"));
    }
    setColours(this, back, windowText);
    for (const ControlSpec& c : FormLayout()) {
        QWidget* w = control(ObjectName(c));
        switch (c.look) {
        case Look::Panel:
        case Look::PanelLabel:
        case Look::AxisTitle:
            setColours(w, look ? back : colours::Panel, look ? windowText : colours::Navy);
            if (c.kind == Kind::Frame) {
                // A frame's etched line: in the high-contrast look the frames' grey, which a
                // focus ring drawn across it still stands 3:1 against.
                QPalette p = w->palette();
                const QPalette app = QApplication::palette();
                p.setColor(QPalette::Light,
                           look ? QColor::fromRgb(look->back) : app.color(QPalette::Light));
                p.setColor(QPalette::Dark,
                           look ? QColor::fromRgb(look->plotFrame) : app.color(QPalette::Dark));
                w->setPalette(p);
            }
            break;
        case Look::Readout:
            setColours(w, look ? back : colours::Panel, look ? windowText : colours::ReadoutText);
            break;
        default:
            break;
        }
    }
    for (std::size_t i = 0; i < txtPar_.size(); ++i) {
        const bool tinted = fields_->tinted() == std::optional<std::int16_t>(std::int16_t(i));
        QPalette p = txtPar_[i]->palette();
        const Colour legacy = tinted ? FieldFocusTint : FieldRestingColour;
        p.setColor(QPalette::Base, look ? QColor::fromRgb(tinted ? look->fieldFocus : look->back)
                                        : qcolour(legacy));
        txtPar_[i]->setPalette(p);
    }
    focusRing_->setColour(look ? look->focusRing : LegacyFocusColour);
    {
        // The plot area's frame: in the high-contrast look a grey that both its ground and
        // its focus mark stand 3:1 or more against, so the mark is seen to come and go.
        QPalette p = QApplication::palette();
        p.setColor(QPalette::Active, QPalette::Highlight,
                   QColor::fromRgb(look ? look->focusRing : LegacyFocusColour));
        if (look) {
            const QColor frame = QColor::fromRgb(look->plotFrame);
            for (QPalette::ColorRole role : {QPalette::Light, QPalette::Midlight, QPalette::Mid,
                                             QPalette::Dark, QPalette::Shadow}) {
                p.setColor(role, frame);
            }
        }
        picDiagram_->setPalette(p);
    }

    applyPlotLook();

    // The surfaces in the new ground, and what stood on them drawn again.
    Surface& window = windowSurface();
    Surface& plot = plotSurface();
    if (window.BackColor() == back && plot.BackColor() == PlotGround(look) && !activated_) {
        return; // nothing drawn yet, and the grounds are right: the first look of a new window
    }
    window.SetForeColor(windowText);
    window.SetBackColor(back);
    plot.SetForeColor(look ? windowText : colours::WindowText);
    RestyleCrosshair(*crosshair_, [&] {
        plot.SetBackColor(PlotGround(look));
        if (!activated_) {
            return; // the grid comes with the first activation
        }
        if (keyboardCrosshair_->traced()) {
            cmdPlot_Click(window, plot, settings_);
        } else {
            cmdClear_Click(window, plot, settings_);
        }
    });
}

void frmMain::applyPlotLook() {
    WearPlotLook(settings_, look_);
}

void frmMain::Move(float left, float top, float width, float height) {
    // The outer rectangle is the client area plus the frame the window manager draws. The
    // client area is placed itself, inside where the frame goes: window managers put a
    // client that asks for a place where it asks (static gravity), while a request for
    // the frame's corner is read in more than one way.
    auto pixels = [](float twips) { return int(std::lround(twips / TwipsPerPixel)); };
    const QPoint corner = monitor_.topLeft() + QPoint(pixels(left), pixels(top));
    setGeometry(QRect(corner + QPoint(frame_.left(), frame_.top()),
                      QSize(pixels(width) - frame_.left() - frame_.right(),
                            pixels(height) - frame_.top() - frame_.bottom())));
}

void frmMain::Load() {
    Place(surroundings());
    AssignPlotDefaults(settings_);
    applyPlotLook(); // the defaults are the legacy look's
    txtPar_[0]->setFocus(Qt::OtherFocusReason);
}

Surroundings frmMain::surroundings() {
    if (surroundings_) {
        return surroundings_();
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    return {primary ? primary->geometry() : QRect(),
            frameWatch_ ? frameWatch_->frame() : std::nullopt};
}

void frmMain::Place(const Surroundings& around) {
    monitor_ = around.monitor;
    frame_ = around.frame.value_or(QMargins());
    placedWithFrame_ = around.frame.has_value();
    if (placedWithFrame_ && frameWatch_) {
        frameWatch_->deleteLater(); // nothing more to learn
        frameWatch_ = nullptr;
    }
    const float frameWidth = float((frame_.left() + frame_.right()) * TwipsPerPixel);
    const float frameHeight = float((frame_.top() + frame_.bottom()) * TwipsPerPixel);
    const FormSpec form;
    const auto clientWidth = float(form.clientWidth), clientHeight = float(form.clientHeight);
    // The size as created is the layout's client area plus the frame.
    const auto screenWidth = float(monitor_.width() * TwipsPerPixel);
    const auto screenHeight = float(monitor_.height() * TwipsPerPixel);
    const WindowPlacement p = PlaceWindow(screenWidth, screenHeight, clientWidth + frameWidth,
                                          clientHeight + frameHeight);
    // Until the frame is known the client area keeps its size as created: the full outer
    // size would make it as wide as a small screen, which window managers take as asking
    // to be maximised.
    const OuterSize outer = around.frame ? PlacedOuterSize(clientWidth, clientHeight, frameWidth,
                                                           frameHeight, screenWidth, screenHeight)
                                         : OuterSize{clientWidth, clientHeight};
    Move(p.left, p.top, outer.width, outer.height);
}

void frmMain::Activate() {
    if (activated_) {
        return;
    }
    activated_ = true;
    DrawGrid(plotSurface(), settings_);
}

void frmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    windowHandle()->installEventFilter(this); // for its exposures; once is all it takes
    // Without a window manager nothing may ever activate the window; the first show
    // stands in for the first activation, whichever comes first.
    Activate();
}

void frmMain::FrameTold(const QMargins& frame) {
    // Told once the window is on the screen, when the window manager frames it, before the
    // user can have moved it: a move the window gets later may well be the user's.
    if (!placedWithFrame_) {
        Place({monitor_, frame});
    }
}

void frmMain::takeCursorUnderPointer() {
    // Qt gives the window the cursor of the control under the pointer when the pointer's
    // entry reaches it, which comes right after the window's first paint: over the plot
    // area, the cross. An X server that draws the pointer itself (Xvfb and VNC servers, or
    // any without a hardware cursor) redraws it in the same turn as that paint, and under a
    // compositor that frames the window at another depth, as metacity's does, that turn
    // copies the window's new pixels into its frame without telling the compositor, which
    // then shows the window black until it paints again. Given before the paint, the cursor
    // is already the one Qt would set, and Qt changes nothing.
    QWidget* under = childAt(mapFromGlobal(QCursor::pos()));
    while (under && !under->testAttribute(Qt::WA_SetCursor)) {
        under = under->parentWidget();
    }
    if (under) {
        windowHandle()->setCursor(under->cursor());
    }
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose) {
        takeCursorUnderPointer(); // before the window paints what was exposed
    }
    // Qt clicks a button for its access key but leaves the focus where it was; the focus
    // goes to the button first, as it would with a click.
    if (event->type() == QEvent::Shortcut) {
        if (auto* button = qobject_cast<QPushButton*>(watched)) {
            button->setFocus(Qt::ShortcutFocusReason);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmMain::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        Activate();
    }
}

} // namespace telvaro
