// The real binary asked for high contrast by each place a Linux desktop says it, judged from
// screenshots with the WCAG contrast formula: the look it then wears, the same look when
// the desktop asks for nothing, the switch while it runs, and the focus on every Tab stop.
#include "layout_figures.h"
#include "on_screen.h"
#include "wcag.h"
#include "x_session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

using namespace telvaro;
using namespace telvaro::e2e;
using telvaro::test::contrastRatio;
using telvaro::test::relativeLuminance;

namespace {

// The legacy look's grid and curve 1, to know the default run has plotted and drawn its grid.
constexpr QRgb LegacyGrid = 0x505050, LegacyRed = 0xff0000;

// GNOME's setting, as its schema declares it: the test's own copy, compiled for the run.
const char* const A11yInterfaceSchema =
    "<schemalist>\n"
    "  <schema id=\"org.gnome.desktop.a11y.interface\" "
    "path=\"/org/gnome/desktop/a11y/interface/\">\n"
    "    <key name=\"high-contrast\" type=\"b\"><default>false</default></key>\n"
    "  </schema>\n"
    "</schemalist>\n";

bool writeFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

std::map<QRgb, int> coloursIn(const QImage& shot, const QRect& area) {
    std::map<QRgb, int> n;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            ++n[shot.pixel(x, y) & 0xffffffu];
        }
    }
    return n;
}

std::map<QRgb, int> coloursIn(const QImage& shot, const QRegion& area) {
    std::map<QRgb, int> n;
    for (const QRect& r : area) {
        for (const auto& [c, k] : coloursIn(shot, r)) {
            n[c] += k;
        }
    }
    return n;
}

QRgb mostCommon(const std::map<QRgb, int>& n) {
    QRgb best = 0;
    int most = -1;
    for (const auto& [c, k] : n) {
        if (k > most) {
            best = c;
            most = k;
        }
    }
    return best;
}

// A text's ink against its ground: the ground is the area's most common colour, the ink
// the colour of at least `inkPixels` pixels that stands out most from it (antialiased
// edges lie between the two).
double textRatio(const QImage& shot, const QRect& area, int inkPixels = 8) {
    const std::map<QRgb, int> n = coloursIn(shot, area);
    const QRgb ground = mostCommon(n);
    double best = 1;
    for (const auto& [c, k] : n) {
        if (k >= inkPixels) {
            best = std::max(best, contrastRatio(c, ground));
        }
    }
    return best;
}

// The pixels of a rectangle's outline band from `from` to `to` pixels outside it (negative:
// inside), as a region.
QRegion band(const QRect& r, int from, int to) {
    return QRegion(r.adjusted(-to, -to, to, to)).subtracted(r.adjusted(-from, -from, from, from));
}

// Whether an XSETTINGS manager owns its selection for the first screen of a display.
bool settingsManagerOn(const QString& display) {
    const QByteArray name = display.toLatin1();
    xcb_connection_t* c = xcb_connect(name.constData(), nullptr);
    bool owned = false;
    if (!xcb_connection_has_error(c)) {
        const char* selection = "_XSETTINGS_S0";
        xcb_intern_atom_reply_t* a = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(selection)), selection), nullptr);
        if (a) {
            xcb_get_selection_owner_reply_t* o =
                xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, a->atom), nullptr);
            owned = o && o->owner != XCB_WINDOW_NONE;
            std::free(o);
            std::free(a);
        }
    }
    xcb_disconnect(c);
    return owned;
}

int pixelsOf(const QImage& shot, const QRect& area, QRgb colour) {
    const std::map<QRgb, int> n = coloursIn(shot, area);
    const auto it = n.find(colour);
    return it == n.end() ? 0 : it->second;
}

struct Signal {
    QString kind;  // xsettings, GTK_THEME, settings.ini, gsettings, kdeglobals, or none
    QString value; // the theme or scheme name, or "true"
};

} // namespace

class TestContrastEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void eachSignalAsksForHighContrast_data();
    void eachSignalAsksForHighContrast();
    void theDefaultLookStaysWhenNothingIsAsked_data();
    void theDefaultLookStaysWhenNothingIsAsked();
    void followsTheDesktopWhileRunning();
    void focusIsSeenOnEveryTabStop_data();
    void focusIsSeenOnEveryTabStop();

private:
    // A session with the signal in place and the program started in it.
    struct Run {
        std::unique_ptr<XSession> x;
        QTemporaryDir home;
        std::unique_ptr<QProcess> daemon; // xsettingsd
        QString daemonConfig;
        std::unique_ptr<App> app;
        QRect client, plot; // the plot's inner area
    };
    std::unique_ptr<Run> start(const Signal& signal, const QStringList& args);
    void judgeHighContrast(Run& run, bool dark);
};

std::unique_ptr<TestContrastEndToEnd::Run> TestContrastEndToEnd::start(const Signal& signal,
                                                                       const QStringList& args) {
    auto run = std::make_unique<Run>();
    run->x = std::make_unique<XSession>(QSize(1024, 768), false);
    if (!run->x->ok() || !run->home.isValid()) {
        qWarning("Xvfb did not start");
        return nullptr;
    }
    QProcessEnvironment env = run->x->environment();
    const QString home = run->home.path(), config = home + QStringLiteral("/.config");
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    // GNOME's setting is read from a key file of the test's own, in a schema of its own.
    const QString schemas = home + QStringLiteral("/schemas");
    writeFile(schemas + QStringLiteral("/org.gnome.desktop.a11y.interface.gschema.xml"),
              A11yInterfaceSchema);
    if (QProcess::execute(QStringLiteral("glib-compile-schemas"), {schemas}) != 0) {
        qWarning("glib-compile-schemas failed (scripts/deps.sh test installs libglib2.0-bin)");
        return nullptr;
    }
    env.insert(QStringLiteral("GSETTINGS_SCHEMA_DIR"), schemas);
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), home + QStringLiteral("/share"));

    if (signal.kind == QLatin1String("xsettings")) {
        run->daemonConfig = home + QStringLiteral("/xsettingsd.conf");
        writeFile(run->daemonConfig, "Net/ThemeName \"" + signal.value.toUtf8() + "\"\n");
        run->daemon = std::make_unique<QProcess>();
        run->daemon->setProcessEnvironment(env);
        run->daemon->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run->daemon->start(QStringLiteral("xsettingsd"), {QStringLiteral("-c"), run->daemonConfig});
        if (!run->daemon->waitForStarted(5000)) {
            qWarning("xsettingsd did not start (scripts/deps.sh test installs it)");
            return nullptr;
        }
        // The manager is there once it owns its selection on the screen.
        if (!eventually([&] { return settingsManagerOn(run->x->display()); })) {
            qWarning("xsettingsd took no XSETTINGS selection");
            return nullptr;
        }
    } else if (signal.kind == QLatin1String("GTK_THEME")) {
        env.insert(QStringLiteral("GTK_THEME"), signal.value);
    } else if (signal.kind == QLatin1String("settings.ini")) {
        writeFile(config + QStringLiteral("/gtk-3.0/settings.ini"),
                  "[Settings]\ngtk-theme-name=" + signal.value.toUtf8() + "\n");
    } else if (signal.kind == QLatin1String("gsettings")) {
        writeFile(config + QStringLiteral("/glib-2.0/settings/keyfile"),
                  "[org/gnome/desktop/a11y/interface]\nhigh-contrast=" + signal.value.toUtf8() +
                      "\n");
    } else if (signal.kind == QLatin1String("kdeglobals")) {
        writeFile(config + QStringLiteral("/kdeglobals"), signal.value.toUtf8());
    }
    run->app = std::make_unique<App>(*run->x, QStringLiteral(TELVARO_BINARY), env, QString(), args);
    if (!run->app->waitForWindow()) {
        qWarning("the window Telvaro did not appear");
        return nullptr;
    }
    run->client = run->app->clientRect();
    run->plot = onScreen(run->client, "picDiagram").adjusted(2, 2, -2, -2);
    return run;
}

void TestContrastEndToEnd::eachSignalAsksForHighContrast_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("dark");
    const QStringList none;
    QTest::newRow("XSETTINGS HighContrast") << "xsettings"
                                            << "HighContrast" << none << false;
    QTest::newRow("XSETTINGS HighContrastInverse") << "xsettings"
                                                   << "HighContrastInverse" << none << true;
    QTest::newRow("GTK_THEME HighContrastInverse") << "GTK_THEME"
                                                   << "HighContrastInverse" << none << true;
    QTest::newRow("settings.ini HighContrast") << "settings.ini"
                                               << "HighContrast" << none << false;
    QTest::newRow("GNOME high-contrast") << "gsettings"
                                         << "true" << none << false;
    QTest::newRow("KDE high-contrast scheme")
        << "kdeglobals"
        << "[General]\nColorScheme=BreezeHighContrast\n\n[Colors:Window]\n"
           "BackgroundNormal=0,0,0\nForegroundNormal=255,255,255\n"
        << none << true;
    QTest::newRow("--high-contrast") << "none"
                                     << "" << QStringList{"--high-contrast"} << false;
}

void TestContrastEndToEnd::eachSignalAsksForHighContrast() {
    QFETCH(QString, kind);
    QFETCH(QString, value);
    QFETCH(QStringList, args);
    QFETCH(bool, dark);
    std::unique_ptr<Run> run = start({kind, value}, args);
    QVERIFY(run);
    judgeHighContrast(*run, dark);
}

void TestContrastEndToEnd::judgeHighContrast(Run& run, bool dark) {
    XSession& x = *run.x;
    const QRect plot = run.plot, client = run.client;
    // The empty grid: a ground of one polarity, and every other pixel 3:1 or more on it.
    QRgb ground = 0;
    const QImage empty = x.stillScreenshot([&](const QImage& s) {
        const std::map<QRgb, int> n = coloursIn(s, plot);
        ground = mostCommon(n);
        // The whole window in the look: the panels on the plot area's ground (GNOME's
        // setting is heard a moment after start-up).
        return n.size() >= 2 && (relativeLuminance(ground) < 0.5) == dark &&
               mostCommon(coloursIn(s, onScreen(client, "fra_FiltType"))) == ground;
    });
    QVERIFY2(!empty.isNull(), dark ? "the plot area is not on a dark ground"
                                   : "the plot area is not on a light ground");
    for (const auto& [c, k] : coloursIn(empty, plot)) {
        if (c != ground) {
            QVERIFY2(contrastRatio(c, ground) >= 3,
                     qPrintable(QStringLiteral("a grid colour %1 stands %2:1 on the ground")
                                    .arg(c, 6, 16, QLatin1Char('0'))
                                    .arg(contrastRatio(c, ground))));
        }
    }
    // The window, the panels and the fields stand on the same ground.
    for (const char* name : {"fra_FiltType", "fra_FiltParam", "txtPar(1)", "Frame1"}) {
        QCOMPARE(mostCommon(coloursIn(empty, onScreen(client, name))), ground);
    }

    // Typed, plotted: the texts, the captions and the field's text, 7:1 or more.
    run.app->type(QStringLiteral("12.5"));
    run.app->key(QStringLiteral("alt+o"));
    std::set<QRgb> before;
    for (const auto& [c, k] : coloursIn(empty, plot)) {
        before.insert(c);
    }
    std::vector<QRgb> curves;
    const QImage plotted = x.stillScreenshot([&](const QImage& s) {
        curves.clear();
        for (const auto& [c, k] : coloursIn(s, plot)) {
            if (!before.contains(c) && k > 150) {
                curves.push_back(c);
            }
        }
        return curves.size() == 3;
    });
    QVERIFY2(!plotted.isNull(), "the plot did not draw three curves of their own colours");
    for (const char* name : {"lbl_CentFreq", "lbl_N", "lbl_Riple", "lbl_BW", "lbl_Qu", "Option_LP",
                             "Option_MaxFlat", "cmdPlot", "cmd_Delay", "Label2", "txtPar(0)"}) {
        const double ratio = textRatio(plotted, onScreen(client, name));
        QVERIFY2(ratio >= 7, qPrintable(QStringLiteral("%1's text stands %2:1 on its ground")
                                            .arg(QString::fromLatin1(name))
                                            .arg(ratio)));
    }
    // The axis value labels, printed on the window left of and below the plot area.
    const QRect diagram = onScreen(client, "picDiagram");
    const QRect yLabels(client.left(), diagram.top(), diagram.left() - client.left(),
                        diagram.height());
    const QRect xLabels(diagram.left(), diagram.bottom() + 1, diagram.width(), 14);
    QVERIFY2(textRatio(plotted, yLabels) >= 7, "the y axis labels stand under 7:1");
    QVERIFY2(textRatio(plotted, xLabels) >= 7, "the x axis labels stand under 7:1");

    // The curves: each 4.5:1 or more on the ground, two device pixels thick where it runs
    // flat, and broken into dashes of its own pattern.
    std::set<int> patterns;
    for (QRgb c : curves) {
        QVERIFY2(contrastRatio(c, ground) >= 4.5,
                 qPrintable(QStringLiteral("curve colour %1 stands %2:1 on the ground")
                                .arg(c, 6, 16, QLatin1Char('0'))
                                .arg(contrastRatio(c, ground))));
        std::map<int, int> thickness; // pixels of the colour in a column -> columns
        std::vector<bool> on;
        for (int px = plot.left(); px <= plot.right(); ++px) {
            int k = 0;
            for (int py = plot.top(); py <= plot.bottom(); ++py) {
                k += (plotted.pixel(px, py) & 0xffffffu) == c;
            }
            if (k > 0) {
                ++thickness[k];
            }
            on.push_back(k > 0);
        }
        int flat = 0, most = 0;
        for (const auto& [k, n] : thickness) {
            if (n > most) {
                flat = k;
                most = n;
            }
        }
        QCOMPARE(flat, 2);
        // Short dashes (the dots of a dash-dot) against long ones, along the columns.
        int shortRuns = 0, longRuns = 0, run = 0;
        for (std::size_t i = 0; i <= on.size(); ++i) {
            if (i < on.size() && on[i]) {
                ++run;
                continue;
            }
            shortRuns += run > 0 && run <= 3;
            longRuns += run >= 6;
            run = 0;
        }
        QVERIFY2(longRuns > 10, "a curve is not broken into dashes");
        patterns.insert(int(std::lround(double(shortRuns) / longRuns)));
    }
    QCOMPARE(patterns.size(), std::size_t(3)); // three patterns: no short dash, one, two

    // The crosshair, held in the middle: 3:1 or more on the ground, and where it crosses a
    // curve 3:1 or more against that curve; the readouts 7:1 or more.
    const QPoint at = plot.topLeft() + QPoint(plot.width() / 2, plot.height() / 2);
    run.app->mouse({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
    run.app->mouse({"mousedown", "1"});
    run.app->mouse({"mousemove", "--sync", QString::number(at.x() + 40), QString::number(at.y())});
    const QImage held = x.stillScreenshot([&](const QImage& s) {
        return coloursIn(s, onScreen(client, "lblYcord").adjusted(-40, 0, 60, 0)).size() > 2 &&
               s.copy(plot) != plotted.copy(plot);
    });
    QVERIFY2(!held.isNull(), "no crosshair and readouts while the button is held");
    int onGround = 0, crossings = 0;
    const std::set<QRgb> curveSet(curves.begin(), curves.end());
    // The readouts stand in the plot area's top rows: the crosshair is judged below them.
    const int belowReadouts = onScreen(client, "lblXcord").bottom() + 1;
    for (int py = belowReadouts; py <= plot.bottom(); ++py) {
        for (int px = plot.left(); px <= plot.right(); ++px) {
            const QRgb was = plotted.pixel(px, py) & 0xffffffu,
                       now = held.pixel(px, py) & 0xffffffu;
            if (was == now) {
                continue;
            }
            if (was == ground) {
                ++onGround;
                QVERIFY2(contrastRatio(now, ground) >= 3,
                         "the crosshair stands under 3:1 on the ground");
            } else if (curveSet.contains(was)) {
                ++crossings;
                QVERIFY2(contrastRatio(now, was) >= 3,
                         qPrintable(QStringLiteral("the crosshair crossing curve colour %1 stands "
                                                   "%2:1 against it")
                                        .arg(was, 6, 16, QLatin1Char('0'))
                                        .arg(contrastRatio(now, was))));
            }
        }
    }
    // A solid line each way through where the pointer is: nearly every pixel of its row and
    // of its column (below the readouts) changed.
    const QPoint pointer(at.x() + 40, at.y());
    int rowChanged = 0, columnChanged = 0;
    for (int px = plot.left(); px <= plot.right(); ++px) {
        rowChanged += held.pixel(px, pointer.y()) != plotted.pixel(px, pointer.y());
    }
    for (int py = belowReadouts; py <= plot.bottom(); ++py) {
        columnChanged += held.pixel(pointer.x(), py) != plotted.pixel(pointer.x(), py);
    }
    QVERIFY2(onGround > 0 && rowChanged >= plot.width() * 95 / 100 &&
                 columnChanged >= (plot.bottom() - belowReadouts) * 95 / 100,
             "the crosshair is not a solid line each way");
    QVERIFY2(crossings >= 2, "the crosshair crosses no curve");
    for (const char* name : {"lblXcord", "lblYcord"}) {
        // A readout sizes itself to its text: the area round where it starts.
        const QRect r = onScreen(client, name).adjusted(-2, 0, 70, 0);
        QVERIFY2(textRatio(held, r) >= 7, "a readout stands under 7:1");
    }
    run.app->mouse({"mouseup", "1"});
}

void TestContrastEndToEnd::theDefaultLookStaysWhenNothingIsAsked_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("args");
    const QStringList none;
    // Dark themes and schemes are tastes, not requests.
    QTest::newRow("XSETTINGS Adwaita-dark") << "xsettings"
                                            << "Adwaita-dark" << none;
    QTest::newRow("GTK_THEME Adwaita:dark") << "GTK_THEME"
                                            << "Adwaita:dark" << none;
    QTest::newRow("settings.ini Adwaita-dark") << "settings.ini"
                                               << "Adwaita-dark" << none;
    QTest::newRow("GNOME high-contrast false") << "gsettings"
                                               << "false" << none;
    QTest::newRow("KDE Breeze Dark")
        << "kdeglobals"
        << "[General]\nColorScheme=BreezeDark\n\n[Colors:Window]\nBackgroundNormal=32,35,38\n"
        << none;
    // A request the command line turns down.
    QTest::newRow("XSETTINGS HighContrast, --no-high-contrast")
        << "xsettings"
        << "HighContrast" << QStringList{"--no-high-contrast"};
}

void TestContrastEndToEnd::theDefaultLookStaysWhenNothingIsAsked() {
    QFETCH(QString, kind);
    QFETCH(QString, value);
    QFETCH(QStringList, args);
    std::unique_ptr<Run> plain = start({QStringLiteral("none"), QString()}, {});
    std::unique_ptr<Run> asked = start({kind, value}, args);
    QVERIFY(plain && asked);
    QCOMPARE(asked->client, plain->client);
    const QRect client = plain->client, plot = plain->plot;
    auto same = [&](const char* step, QRgb wanted) {
        const QImage reference = plain->x->stillScreenshot(
            [&](const QImage& s) { return pixelsOf(s, plot, wanted) > 100; });
        QVERIFY2(!reference.isNull(), step);
        // GNOME's setting comes a moment after start-up: the run is watched for a while.
        QImage shot;
        const bool alike = eventually([&] {
            shot = asked->x->screenshot();
            return shot.copy(client) == reference.copy(client);
        });
        QVERIFY2(alike, qPrintable(QStringLiteral("%1: not the default look").arg(step)));
    };
    same("start", LegacyGrid);
    for (Run* r : {plain.get(), asked.get()}) {
        r->app->key(QStringLiteral("alt+o"));
    }
    same("plotted", LegacyRed);
}

void TestContrastEndToEnd::followsTheDesktopWhileRunning() {
    std::unique_ptr<Run> run = start({QStringLiteral("xsettings"), QStringLiteral("Adwaita")}, {});
    QVERIFY(run);
    XSession& x = *run->x;
    const QRect client = run->client, plot = run->plot;
    // Typed into the first field, plotted, the keyboard crosshair at the left edge.
    run->app->type(QStringLiteral("12.5"));
    run->app->key(QStringLiteral("alt+o"));
    // From "Print Plots" on past "Exit", "Clear Plots" and the five fields to the plot area.
    run->app->key(QStringLiteral("Tab Tab Tab Tab Tab Tab Tab Tab"));
    const QImage legacy = x.stillScreenshot([&](const QImage& s) {
        return pixelsOf(s, plot, LegacyRed) > 100 &&
               coloursIn(s, onScreen(client, "picDiagram")).size() > 4;
    });
    QVERIFY(!legacy.isNull());
    // The plot area has the focus when its frame is one colour all round.
    auto framed = [&](const QImage& s) {
        return coloursIn(s, band(onScreen(client, "picDiagram"), -2, 0)).size() == 1;
    };
    QVERIFY2(eventually([&] { return framed(x.screenshot()); }), "Tab did not reach the plot area");
    run->app->key(QStringLiteral("Home"));
    const QImage before = x.stillScreenshot([&](const QImage& s) {
        return textRatio(s, onScreen(client, "lblXcord").adjusted(-2, 0, 50, 0)) > 2;
    });
    QVERIFY2(!before.isNull(), "Home showed no crosshair readout");

    auto switchTo = [&](const QByteArray& theme) {
        QVERIFY(writeFile(run->daemonConfig, "Net/ThemeName \"" + theme + "\"\n"));
        ::kill(pid_t(run->daemon->processId()), SIGHUP); // xsettingsd reads its file again
    };
    switchTo("HighContrast");
    QElapsedTimer since;
    since.start();
    QImage contrast;
    const bool switched = eventually(
        [&] {
            contrast = x.screenshot();
            return relativeLuminance(mostCommon(coloursIn(contrast, plot))) > 0.9;
        },
        1000, 20);
    QVERIFY2(switched, "the window did not take the high-contrast look within a second");
    // The diagram, the crosshair and the field's text stayed: three curves of new colours, a
    // solid line across the middle row where the keyboard crosshair is, and ink in the field.
    contrast = x.stillScreenshot();
    const QRgb ground = mostCommon(coloursIn(contrast, plot));
    const int middle = plot.top() + 130;
    int across = 0;
    for (int px = plot.left(); px <= plot.right(); ++px) {
        across += contrastRatio(contrast.pixel(px, middle) & 0xffffffu, ground) >= 3;
    }
    QVERIFY2(across > plot.width() * 9 / 10, "the crosshair did not stay across the plot area");
    QVERIFY2(textRatio(contrast, onScreen(client, "txtPar(0)").adjusted(3, 3, -3, -3)) >= 7,
             "the field's text did not stay");
    QVERIFY2(textRatio(contrast, onScreen(client, "lblXcord").adjusted(-2, 0, 50, 0)) >= 7,
             "the readout did not stay");
    int newColours = 0;
    for (const auto& [c, k] : coloursIn(contrast, plot)) {
        newColours += k > 150 && c != ground && contrastRatio(c, ground) >= 4.5;
    }
    QVERIFY2(newColours >= 3, "the diagram did not stay");

    // And back: the legacy look as it was, pixel for pixel.
    switchTo("Adwaita");
    QVERIFY2(
        eventually([&] { return x.screenshot().copy(client) == before.copy(client); }, 1000, 20),
        "the window did not come back to the legacy look as it stood within a second");
}

void TestContrastEndToEnd::focusIsSeenOnEveryTabStop_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("legacy look") << "none"
                                 << "" << QStringList();
    QTest::newRow("high contrast, light") << "none"
                                          << "" << QStringList{"--high-contrast"};
    QTest::newRow("high contrast, dark") << "GTK_THEME"
                                         << "HighContrastInverse" << QStringList();
}

void TestContrastEndToEnd::focusIsSeenOnEveryTabStop() {
    QFETCH(QString, kind);
    QFETCH(QString, value);
    QFETCH(QStringList, args);
    std::unique_ptr<Run> run = start({kind, value}, args);
    QVERIFY(run);
    XSession& x = *run->x;
    const QRect client = run->client;
    // The Tab stops: every field, option button and command button, and the plot area,
    // which marks its 2-pixel frame where the others get a ring outside their edges.
    struct Stop {
        QString name;
        QRegion mark, inside, outside; // the indicator's pixels, and those on either side
    };
    std::vector<Stop> stops;
    for (const test::Figures& f : test::figures::Controls) {
        const QRect r = onScreen(client, f.name);
        const QString name = QString::fromLatin1(f.name.data(), qsizetype(f.name.size()));
        if (f.kind == test::Control::PictureBox) {
            stops.push_back({name, band(r, -2, 0), band(r, -3, -2), band(r, 0, 1)});
        } else if (f.kind == test::Control::TextBox || f.kind == test::Control::OptionButton ||
                   f.kind == test::Control::CommandButton) {
            stops.push_back({name, band(r, 1, 3), band(r, 0, 1), band(r, 3, 4)});
        }
    }
    const QImage unfocused =
        x.stillScreenshot([&](const QImage& s) { return coloursIn(s, run->plot).size() >= 2; });
    QVERIFY(!unfocused.isNull());
    // The indicator's pixels: all of one colour, 3:1 or more against what they were without
    // the focus, and against what lies on either side of them.
    auto indicated = [&](const QImage& s, const Stop& stop) -> std::optional<QRgb> {
        const std::map<QRgb, int> mark = coloursIn(s, stop.mark);
        if (mark.size() != 1) {
            return std::nullopt;
        }
        const QRgb colour = mark.begin()->first;
        for (const QRect& r : stop.mark) {
            for (int py = r.top(); py <= r.bottom(); ++py) {
                for (int px = r.left(); px <= r.right(); ++px) {
                    if (contrastRatio(colour, unfocused.pixel(px, py) & 0xffffffu) < 3) {
                        return std::nullopt;
                    }
                }
            }
        }
        return colour;
    };
    std::set<QString> seen;
    QString last = QStringLiteral("txtPar(0)");
    // One key, then the control it shows the indicator on, judged; false when none shows one.
    auto visit = [&](const QString& key) {
        run->app->key(key);
        const Stop* now = nullptr;
        QRgb colour = 0;
        const QImage shot = x.stillScreenshot([&](const QImage& s) {
            for (const Stop& stop : stops) {
                if (stop.name == last) {
                    continue;
                }
                if (const std::optional<QRgb> c = indicated(s, stop)) {
                    now = &stop;
                    colour = *c;
                    return true;
                }
            }
            return false;
        });
        if (shot.isNull()) {
            QTest::qFail(qPrintable(QStringLiteral("%1 after %2 showed no focus indicator of 2 "
                                                   "pixels all round at 3:1 on what it replaces")
                                        .arg(key, last)),
                         __FILE__, __LINE__);
            return false;
        }
        last = now->name;
        seen.insert(now->name);
        // What lies on either side of it: the ground it stands on, and no less than 3:1.
        for (const QRegion* side : {&now->inside, &now->outside}) {
            const QRgb next = mostCommon(coloursIn(shot, *side));
            if (contrastRatio(colour, next) < 3) {
                QTest::qFail(qPrintable(QStringLiteral("%1's focus indicator stands %2:1 beside it")
                                            .arg(now->name)
                                            .arg(contrastRatio(colour, next))),
                             __FILE__, __LINE__);
                return false;
            }
        }
        return true;
    };
    // Tab round the window, back to the first field; an option group is one Tab stop.
    std::vector<QString> groups;
    for (int tab = 0; tab < 30; ++tab) {
        QVERIFY(visit(QStringLiteral("Tab")));
        if (last.startsWith(QLatin1String("Option_"))) {
            groups.push_back(last);
        }
        if (last == QLatin1String("txtPar(0)")) {
            break;
        }
    }
    QCOMPARE(int(groups.size()), 2);
    // Within each group the arrows move the focus from option to option.
    for (const QString& first : groups) {
        const int size =
            first == QLatin1String("Option_LP") || first == QLatin1String("Option_BS") ? 4 : 5;
        while (last != first) {
            QVERIFY(visit(QStringLiteral("Tab")));
        }
        // Tab comes into a group at its last option (the first in the tab order): up to the
        // top, and down again.
        for (int i = 1; i < size; ++i) {
            QVERIFY(visit(QStringLiteral("Up")));
        }
        for (int i = 1; i < size; ++i) {
            QVERIFY(visit(QStringLiteral("Down")));
        }
    }
    QCOMPARE(int(seen.size()), int(stops.size()));
    // A click gives the focus without a ring, as on the desktop.
    const QRect field = onScreen(client, "txtPar(2)");
    run->app->mouse({"mousemove", "--sync", QString::number(field.center().x()),
                     QString::number(field.center().y()), "click", "1"});
    const Stop* fieldStop = nullptr;
    for (const Stop& s : stops) {
        if (s.name == QLatin1String("txtPar(2)")) {
            fieldStop = &s;
        }
    }
    QVERIFY(fieldStop);
    const QImage clicked = x.stillScreenshot([&](const QImage& s) {
        return s.copy(fieldStop->mark.boundingRect()) != QImage() &&
               !indicated(s, *fieldStop).has_value();
    });
    QVERIFY2(!clicked.isNull(), "a click into a field showed the focus ring");
}

QTEST_GUILESS_MAIN(TestContrastEndToEnd)

#include "tst_e2e_contrast.moc"
