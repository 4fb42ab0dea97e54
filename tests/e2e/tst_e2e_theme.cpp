// The real telvaro binary under dark desktop themes, side by side with a run under Qt's
// default theme on a second Xvfb: both must show the same pixels at every step.
#include "layout_figures.h"
#include "on_screen.h"
#include "x_session.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace telvaro;
using namespace telvaro::e2e;

namespace {

constexpr QRgb Grid = 0x505050, Red = 0xff0000, Resting = 0xefefde;
constexpr QRgb Selection = 0x308cc6; // Fusion's light highlight

int count(const QImage& shot, const QRect& area, const std::function<bool(QRgb)>& wanted) {
    int n = 0;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            n += wanted(shot.pixel(x, y) & 0xffffffu);
        }
    }
    return n;
}

int differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
        return a.width() * a.height();
    }
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            n += a.pixel(x, y) != b.pixel(x, y);
        }
    }
    return n;
}

// The environment of a plain session: nothing that would choose a desktop's platform theme,
// and a configuration folder of its own, so that the developer's settings stay out.
QProcessEnvironment plain(const XSession& x, const QString& configHome) {
    QProcessEnvironment env = x.environment();
    for (const char* name : {"QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "GTK_THEME",
                             "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION",
                             "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"}) {
        env.remove(QString::fromLatin1(name));
    }
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    return env;
}

// A dark colour scheme for qt6ct, one colour per palette role in Qt's order: WindowText,
// Button, Light, Midlight, Dark, Mid, Text, BrightText, ButtonText, Base, Window, Shadow,
// Highlight, HighlightedText, Link, LinkVisited, AlternateBase, NoRole, ToolTipBase,
// ToolTipText, PlaceholderText.
const char* const DarkScheme =
    "#ffffffff, #ff424245, #ff979797, #ff5e5c5b, #ff302f2e, #ff4a4947, #ffffffff, #ffffffff, "
    "#ffffffff, #ff3d3d3d, #ff222020, #ffe7e4e0, #ff12608a, #fff9f9f9, #ff0986d3, #ffa70b06, "
    "#ff5c5b5a, #ffffffff, #ff3f3f36, #ffffffff, #80ffffff";

bool writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

bool pluginInstalled(const char* file) {
    return QFile::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                         QStringLiteral("/platformthemes/") + QString::fromLatin1(file));
}

} // namespace

class TestThemes : public QObject {
    Q_OBJECT
private slots:
    void looksAsUnderTheDefaultTheme_data();
    void looksAsUnderTheDefaultTheme();

private:
    // The plain run's screen once `ready` holds for it and two shots in a row agree; then
    // whether the themed run comes to show the same pixels in `area`. A caret blinks at
    // its own pace in each run, so the themed run is watched until its caret is in the
    // same phase. A step that differs is noted, and the next steps still run.
    void sameOnBoth(const char* step, const std::function<bool(const QImage&)>& ready,
                    const QRect& area);

    std::unique_ptr<XSession> plainX, themedX;
    QString failures;   // where the pictures of a failed step go
    QStringList differ; // the steps that did not look the same, or were unreadable
};

void TestThemes::looksAsUnderTheDefaultTheme_data() {
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("theme");

    // GTK's dark Adwaita through Qt's GTK platform theme, as a desktop in dark mode has it.
    QTest::newRow("gtk3 Adwaita:dark") << "libqgtk3.so"
                                       << "gtk3";
    // A dark palette of the user's own through qt6ct.
    QTest::newRow("qt6ct dark scheme") << "libqt6ct.so"
                                       << "qt6ct";
}

void TestThemes::sameOnBoth(const char* step, const std::function<bool(const QImage&)>& ready,
                            const QRect& area) {
    const QImage reference = plainX->stillScreenshot(ready);
    if (reference.isNull()) {
        differ << QStringLiteral("%1 (the default theme's run did not settle)").arg(step);
        return;
    }
    QImage themed;
    const QImage wanted = reference.copy(area);
    if (eventually([&] {
            themed = themedX->screenshot();
            return !themed.isNull() && themed.copy(area) == wanted;
        })) {
        return;
    }
    QDir().mkpath(failures);
    const QString base = QDir(failures).filePath(QString::fromLatin1(step).replace(' ', '-'));
    reference.save(base + QStringLiteral("-default.png"));
    themed.save(base + QStringLiteral("-themed.png"));
    qWarning("%s: %d pixels of %d x %d differ from the default theme's; see %s-*.png", step,
             differing(themed.copy(area), wanted), area.width(), area.height(), qPrintable(base));
    differ << QString::fromLatin1(step);
}

void TestThemes::looksAsUnderTheDefaultTheme() {
    QFETCH(QString, plugin);
    QFETCH(QString, theme);
    QVERIFY2(pluginInstalled(qPrintable(plugin)),
             qPrintable(plugin + QStringLiteral(" is not installed (scripts/deps.sh test)")));

    plainX = std::make_unique<XSession>(QSize(1024, 768), false);
    themedX = std::make_unique<XSession>(QSize(1024, 768), false);
    QVERIFY2(plainX->ok() && themedX->ok(), "Xvfb did not start");
    QTemporaryDir plainConfig, themedConfig;
    QVERIFY(plainConfig.isValid() && themedConfig.isValid());
    differ.clear();
    failures = QDir::temp().filePath(
        QStringLiteral("telvaro-theme-%1-%2").arg(QCoreApplication::applicationPid()).arg(theme));

    QProcessEnvironment themedEnv = plain(*themedX, themedConfig.path());
    themedEnv.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), theme);
    if (theme == QLatin1String("gtk3")) {
        themedEnv.insert(QStringLiteral("GTK_THEME"), QStringLiteral("Adwaita:dark"));
    } else {
        const QDir dir(themedConfig.path() + QStringLiteral("/qt6ct"));
        QVERIFY(dir.mkpath(QStringLiteral("colors")));
        const QByteArray scheme = QByteArray("[ColorScheme]\nactive_colors=") + DarkScheme +
                                  "\ndisabled_colors=" + DarkScheme +
                                  "\ninactive_colors=" + DarkScheme + "\n";
        const QString schemePath = dir.filePath(QStringLiteral("colors/dark.conf"));
        QVERIFY(writeFile(schemePath, scheme));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("qt6ct.conf")),
                          "[Appearance]\ncolor_scheme_path=" + schemePath.toUtf8() +
                              "\ncustom_palette=true\nstyle=Fusion\n"
                              // Key bindings stay the user's; the X11 scheme has the
                              // default theme's shortcuts, which the context menu lists.
                              "[Interface]\nkeyboard_scheme=2\n"));
    }

    App plainApp(*plainX, QStringLiteral(TELVARO_BINARY), plain(*plainX, plainConfig.path()));
    App themedApp(*themedX, QStringLiteral(TELVARO_BINARY), themedEnv);
    QVERIFY2(plainApp.waitForWindow() && themedApp.waitForWindow(),
             "the window Telvaro did not appear");
    // With no window manager the window stands where Load puts it, in both runs.
    const QRect client = plainApp.clientRect();
    QCOMPARE(themedApp.clientRect(), client);
    const QRect plot = onScreen(client, "picDiagram").adjusted(2, 2, -2, -2);
    const QRect field0 = onScreen(client, "txtPar(0)"), field1 = onScreen(client, "txtPar(1)");
    auto both = [&](const std::function<void(App&)>& act) {
        act(plainApp);
        act(themedApp);
    };

    // At start: the grid is drawn and the first field has the focus.
    sameOnBoth(
        "start",
        [&](const QImage& s) { return count(s, plot, [](QRgb c) { return c == Grid; }) > 300; },
        client);

    // What is typed into two fields, the second left by Enter for the third.
    both([](App& a) {
        a.type(QStringLiteral("12.5"));
        a.key(QStringLiteral("Return"));
        a.type(QStringLiteral("3"));
        a.key(QStringLiteral("Return"));
    });
    const QRect inside0 = field0.adjusted(3, 3, -3, -3), inside1 = field1.adjusted(3, 3, -3, -3);
    auto inked = [](const QImage& s, const QRect& r) {
        return count(s, r, [](QRgb c) { return qGray(c) < 110; });
    };
    sameOnBoth(
        "typed", [&](const QImage& s) { return inked(s, inside0) > 15 && inked(s, inside1) > 5; },
        client);
    // The typed text reads as dark ink on the field's resting colour in the dark theme.
    const QImage typed = themedX->screenshot();
    if (inked(typed, inside0) <= 15 ||
        count(typed, inside0, [](QRgb c) { return c == Resting; }) <= inside0.width() * 10) {
        differ << QStringLiteral("\"12.5\" is not dark ink on the first field's resting colour");
    }

    // "Print Plots".
    both([](App& a) { a.key(QStringLiteral("alt+o")); });
    sameOnBoth(
        "plotted",
        [&](const QImage& s) { return count(s, plot, [](QRgb c) { return c == Red; }) > 100; },
        client);

    // A selection in a field: all of "12.5".
    both([&](App& a) {
        a.mouse({"mousemove", QString::number(field0.center().x()),
                 QString::number(field0.center().y()), "click", "1"});
        a.key(QStringLiteral("End"));
        a.key(QStringLiteral("shift+Home"));
    });
    sameOnBoth(
        "selected",
        [&](const QImage& s) {
            return count(s, inside0, [](QRgb c) { return c == Selection; }) > 50;
        },
        client);

    // A field's context menu, wherever it stands on the screen.
    const QImage before = plainX->screenshot();
    const QPoint at = field1.center();
    both([&](App& a) {
        a.mouse({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "3"});
    });
    const QRect below(at + QPoint(2, 2), QSize(80, 80));
    sameOnBoth(
        "context menu", [&](const QImage& s) { return s.copy(below) != before.copy(below); },
        QRect(QPoint(0, 0), plainX->screenSize()));
    both([](App& a) { a.key(QStringLiteral("Escape")); });
    QVERIFY2(differ.isEmpty(), qPrintable(QStringLiteral("not as under the default theme: ") +
                                          differ.join(QStringLiteral(", "))));
}

QTEST_GUILESS_MAIN(TestThemes)

#include "tst_e2e_theme.moc"
