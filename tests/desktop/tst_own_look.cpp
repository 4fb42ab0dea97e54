// The application's own look on the offscreen platform: the light palette is Qt's default
// one, it replaces a theme's dark palette, the controls' font stays when a theme replaces
// it, and a field's context menu takes no pictures from an icon theme.
#include "desktop/own_look.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace telvaro;

class TestOwnLook : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void isQtsDefaultPaletteInEveryRole();
    void replacesADarkPalette_data();
    void replacesADarkPalette();
    void keepsTheFontWhenAThemeReplacesIt_data();
    void keepsTheFontWhenAThemeReplacesIt();
    void contextMenuTakesNoIconsFromATheme();

private:
    QPalette qtDefault;
};

void TestOwnLook::initTestCase() {
    QApplication::setStyle(QStringLiteral("Fusion"));
    // What Qt gives with no desktop theme: the palette the window was drawn with.
    qtDefault = QApplication::palette();
}

void TestOwnLook::isQtsDefaultPaletteInEveryRole() {
    const QPalette light = LightPalette();
    for (int g = 0; g < QPalette::NColorGroups; ++g) {
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto group = QPalette::ColorGroup(g);
            const auto role = QPalette::ColorRole(r);
            if (role == QPalette::NoRole) {
                continue;
            }
            QVERIFY2(light.brush(group, role) == qtDefault.brush(group, role),
                     qPrintable(QStringLiteral("group %1, role %2: %3, Qt's default %4")
                                    .arg(g)
                                    .arg(r)
                                    .arg(light.color(group, role).name(QColor::HexArgb))
                                    .arg(qtDefault.color(group, role).name(QColor::HexArgb))));
        }
    }
}

void TestOwnLook::replacesADarkPalette_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QPalette::ColorRole>("role");
    QTest::addColumn<QColor>("colour");
    // Dark text on light fields and buttons, and the field's selection.
    QTest::newRow("field text") << "field" << QPalette::Text << QColor(0, 0, 0);
    QTest::newRow("field ground") << "field" << QPalette::Base << QColor(255, 255, 255);
    QTest::newRow("selection") << "field" << QPalette::Highlight << QColor(48, 140, 198);
    QTest::newRow("selected text") << "field" << QPalette::HighlightedText << QColor(255, 255, 255);
    QTest::newRow("button face") << "button" << QPalette::Button << QColor(239, 239, 239);
    QTest::newRow("button caption") << "button" << QPalette::ButtonText << QColor(0, 0, 0);
    QTest::newRow("option circle") << "option" << QPalette::Base << QColor(255, 255, 255);
    QTest::newRow("menu ground") << "menu" << QPalette::Window << QColor(239, 239, 239);
    QTest::newRow("menu text") << "menu" << QPalette::WindowText << QColor(0, 0, 0);
}

void TestOwnLook::replacesADarkPalette() {
    QFETCH(QString, control);
    QFETCH(QPalette::ColorRole, role);
    QFETCH(QColor, colour);
    // A dark theme's palette: light text on dark grey.
    QPalette dark(QColor(50, 50, 50));
    dark.setColor(QPalette::Highlight, QColor(18, 96, 138));
    dark.setColor(QPalette::HighlightedText, QColor(249, 249, 249));
    QApplication::setPalette(dark);
    QCOMPARE_NE(QApplication::palette().color(QPalette::Text), QColor(0, 0, 0));
    KeepOwnLook(QApplication::font());

    std::unique_ptr<QWidget> w;
    if (control == QLatin1String("field")) {
        w = std::make_unique<QLineEdit>();
    } else if (control == QLatin1String("button")) {
        w = std::make_unique<QPushButton>();
    } else if (control == QLatin1String("option")) {
        w = std::make_unique<QRadioButton>();
    } else {
        w = std::make_unique<QMenu>();
    }
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        QCOMPARE(w->palette().color(group, role), colour);
    }
}

void TestOwnLook::keepsTheFontWhenAThemeReplacesIt_data() {
    // The font a theme sets: its family, its size in points or else in pixels, its weight
    // and whether it is italic. The controls' font is Liberation Sans at 11 pixels.
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("weight");
    QTest::addColumn<bool>("italic");
    QTest::newRow("another family") << "DejaVu Sans" << 12 << 0 << int(QFont::Normal) << false;
    QTest::newRow("the same family in points")
        << "Liberation Sans" << 9 << 0 << int(QFont::Normal) << false;
    QTest::newRow("the same family, larger")
        << "Liberation Sans" << 0 << 13 << int(QFont::Normal) << false;
    QTest::newRow("the same family, bold")
        << "Liberation Sans" << 0 << 11 << int(QFont::Bold) << false;
    QTest::newRow("the same family, italic")
        << "Liberation Sans" << 0 << 11 << int(QFont::Normal) << true;
}

void TestOwnLook::keepsTheFontWhenAThemeReplacesIt() {
    QFETCH(QString, family);
    QFETCH(int, points);
    QFETCH(int, pixels);
    QFETCH(int, weight);
    QFETCH(bool, italic);
    QFont controls(QStringLiteral("Liberation Sans"));
    controls.setPixelSize(11);
    KeepOwnLook(controls);
    QFont theirs(family);
    if (points > 0) {
        theirs.setPointSize(points);
    } else {
        theirs.setPixelSize(pixels);
    }
    theirs.setWeight(QFont::Weight(weight));
    theirs.setItalic(italic);
    QApplication::setFont(theirs); // what qt6ct does once the program runs
    QCOMPARE_NE(QApplication::font().toString(), controls.toString());
    QTRY_COMPARE(QApplication::font().toString(), controls.toString());
    QLineEdit field;
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QCOMPARE(menu->font().toString(), controls.toString());
    QCOMPARE(menu->fontInfo().pixelSize(), 11);
    QCOMPARE(menu->fontInfo().weight(), int(QFont::Normal));
    QVERIFY(!menu->fontInfo().italic());
}

void TestOwnLook::contextMenuTakesNoIconsFromATheme() {
    auto icons = [] {
        QLineEdit field;
        std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        int n = 0;
        for (const QAction* a : menu->actions()) {
            n += !a->icon().isNull();
        }
        return n;
    };
    // A desktop's icon theme with a picture for "Undo", as GTK's platform theme names one.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir theme(dir.filePath(QStringLiteral("desktop")));
    QVERIFY(theme.mkpath(QStringLiteral("16x16/actions")));
    QFile index(theme.filePath(QStringLiteral("index.theme")));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=desktop\nDirectories=16x16/actions\n\n"
                "[16x16/actions]\nSize=16\nType=Fixed\n");
    index.close();
    QImage undo(16, 16, QImage::Format_ARGB32);
    undo.fill(Qt::darkGray);
    QVERIFY(undo.save(theme.filePath(QStringLiteral("16x16/actions/edit-undo.png"))));
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << dir.path());
    QIcon::setThemeName(QStringLiteral("desktop"));
    QCOMPARE(icons(), 1); // the menu shows what the theme has
    KeepOwnLook(QApplication::font());
    QCOMPARE(icons(), 0);
}

QTEST_MAIN(TestOwnLook)

#include "tst_own_look.moc"
