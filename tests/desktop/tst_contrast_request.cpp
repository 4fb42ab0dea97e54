// What the program hears as a request for high contrast: the XSETTINGS data, the INI files
// of GTK and KDE, the order of the signals, and the ratios the second look holds.
#include "desktop/contrast_request.h"
#include "desktop/look.h"
#include "wcag.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace telvaro;
using telvaro::test::contrastRatio;

namespace {

// XSETTINGS data as a manager writes it: byte order, serial, count, then each setting.
class XSettingsData {
public:
    // The header is 12 bytes: the order byte, three unused zeros, the serial at offset 4 and the
    // count at offset 8. The first setting therefore starts at byte 12, which a test below relies
    // on to change its type.
    explicit XSettingsData(bool bigEndian) : big_(bigEndian) {
        data_.append(char(bigEndian ? 1 : 0));
        data_.append(3, '\0');
        card32(7); // serial
        card32(0); // count, filled in as settings are added
    }
    // The value needs no padding, since head() ends on a multiple of four. integer("A", 1) adds 16
    // bytes: 4 for type, filler and name length, 4 for the padded name, 4 for the last change and
    // 4 for the value.
    XSettingsData& integer(const QByteArray& name, std::uint32_t value) {
        head(0, name);
        card32(value);
        return counted();
    }
    // The length written is that of the value without its padding: "Abc" gives a length of 3, then
    // three letters and one zero byte. A reader has to take 3 bytes but step over 4.
    XSettingsData& string(const QByteArray& name, const QByteArray& value) {
        head(1, name);
        card32(std::uint32_t(value.size()));
        data_.append(value);
        pad();
        return counted();
    }
    // A colour is 8 bytes long whatever it holds. No test reads it back; it is there to be stepped
    // over on the way to a later setting.
    XSettingsData& colour(const QByteArray& name) {
        head(2, name);
        data_.append(8, '\x7f');
        return counted();
    }
    QByteArray bytes() const { return data_; }

private:
    void card16(std::uint16_t v) {
        char b[2];
        big_ ? qToBigEndian(v, b) : qToLittleEndian(v, b);
        data_.append(b, 2);
    }
    void card32(std::uint32_t v) {
        char b[4];
        big_ ? qToBigEndian(v, b) : qToLittleEndian(v, b);
        data_.append(b, 4);
    }
    // Pads to a multiple of four counted from the start of the whole data, not of the setting. The
    // two agree because the header is 12 bytes and each setting ends on such a multiple.
    void pad() {
        while (data_.size() % 4) {
            data_.append('\0');
        }
    }
    // The start common to the three kinds of setting. The name's length goes in before padding, so
    // "Net/ThemeName" is written as 13 and takes 16 bytes.
    void head(char type, const QByteArray& name) {
        data_.append(type);
        data_.append('\0');
        card16(std::uint16_t(name.size()));
        data_.append(name);
        pad();
        card32(1); // last change
    }
    // Writes the new count over bytes 8 to 11 in the data's own byte order, so bytes() is complete
    // after any number of settings. Returning the object lets the test rows chain their calls.
    XSettingsData& counted() {
        ++count_;
        char b[4];
        big_ ? qToBigEndian(count_, b) : qToLittleEndian(count_, b);
        data_.replace(8, 4, b, 4);
        return *this;
    }
    bool big_;
    QByteArray data_;
    std::uint32_t count_ = 0;
};

// Gives the empty value the type of the table's column; a bare std::nullopt has a type of its own
// and would not fit it.
std::optional<QRgb> none() {
    return std::nullopt;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data fills the table for
// the slot of the same name, which then runs once per row.
class TestContrastRequest : public QObject {
    Q_OBJECT
private slots:
    void xsettingsThemeName_data();
    void xsettingsThemeName();
    void gtkThemesThatAreHighContrast_data();
    void gtkThemesThatAreHighContrast();
    void kdeSchemes_data();
    void kdeSchemes();
    void theSignalsInTheirOrder_data();
    void theSignalsInTheirOrder();
    void gtkThemeFromTheEnvironmentElseTheFile();
    void theLookHoldsItsRatios_data();
    void theLookHoldsItsRatios();
};

void TestContrastRequest::xsettingsThemeName_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("theme"); // "-" for none
    for (const bool big : {false, true}) {
        const QString order = big ? QStringLiteral("MSB first") : QStringLiteral("LSB first");
        // The theme name comes last, after a 4-byte integer, an 8-byte colour and a padded string,
        // so it is found only if each kind is stepped over by its right size.
        QTest::newRow(qPrintable(order + ", among others"))
            << XSettingsData(big)
                   .integer("Xft/DPI", 98304)
                   .colour("Gtk/Colour")
                   .string("Net/IconThemeName", "Adwaita")
                   .string("Net/ThemeName", "HighContrastInverse")
                   .bytes()
            << "HighContrastInverse";
        QTest::newRow(qPrintable(order + ", a name of 3 bytes padded"))
            << XSettingsData(big).string("Net/ThemeName", "Abc").integer("Xft/Hinting", 1).bytes()
            << "Abc";
        // The name here is the wanted one without its last letter, so a match on the beginning
        // alone would wrongly find it.
        QTest::newRow(qPrintable(order + ", not there"))
            << XSettingsData(big).string("Net/ThemeNam", "HighContrast").bytes() << "-";
    }
    const QByteArray whole = XSettingsData(false).string("Net/ThemeName", "HighContrast").bytes();
    // The whole is 52 bytes and the value starts at byte 40. The 44 bytes left still announce a
    // value of 12 bytes but hold only "High", which must not come back as a name.
    QTest::newRow("cut short in the value") << whole.left(whole.size() - 8) << "-";
    // Ten bytes end in the middle of the count at offset 8.
    QTest::newRow("cut short in the header") << whole.left(10) << "-";
    QByteArray unknown = XSettingsData(false).integer("A", 1).bytes();
    unknown[12] = 9; // a type the format does not have
    QTest::newRow("an unknown type") << unknown << "-";
    QTest::newRow("empty") << QByteArray() << "-";
}

void TestContrastRequest::xsettingsThemeName() {
    QFETCH(QByteArray, data);
    QFETCH(QString, theme);
    // Nothing found becomes "-", which keeps it apart from a theme whose name is found but empty.
    const std::optional<QString> read = XSettingsString(data, "Net/ThemeName");
    QCOMPARE(read.value_or(QStringLiteral("-")), theme);
}

void TestContrastRequest::gtkThemesThatAreHighContrast_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ground"); // light, dark or "-"
    QTest::newRow("HighContrast") << "HighContrast"
                                  << "light";
    QTest::newRow("HighContrastInverse") << "HighContrastInverse"
                                         << "dark";
    QTest::newRow("any case") << "highcontrastinverse"
                              << "dark";
    QTest::newRow("Adwaita") << "Adwaita"
                             << "-";
    QTest::newRow("Adwaita-dark is a taste") << "Adwaita-dark"
                                             << "-";
    // The whole name has to match: one that merely begins with HighContrast is another theme.
    QTest::newRow("a longer name") << "HighContrastPlus"
                                   << "-";
    QTest::newRow("empty") << ""
                           << "-";
}

void TestContrastRequest::gtkThemesThatAreHighContrast() {
    QFETCH(QString, name);
    QFETCH(QString, ground);
    const std::optional<Ground> g = HighContrastGtkTheme(name);
    QCOMPARE(g ? (*g == Ground::Dark ? QStringLiteral("dark") : QStringLiteral("light"))
               : QStringLiteral("-"),
             ground);
}

void TestContrastRequest::kdeSchemes_data() {
    QTest::addColumn<QByteArray>("kdeglobals");
    QTest::addColumn<QString>("ground");  // light, dark or "-"
    QTest::addColumn<QString>("colours"); // "back/text" as #rrggbb, or "-"
    // The blanks around the second '=' are deliberate: the value must be read without them.
    QTest::newRow("Breeze High Contrast, coloured")
        << QByteArray("[General]\nColorScheme=BreezeHighContrast\n[Colors:Window]\n"
                      "BackgroundNormal=0,0,0\nForegroundNormal = 255,255,0\n")
        << "dark"
        << "#000000/#ffff00";
    QTest::newRow("spaced name, light colours")
        << QByteArray("[General]\nColorScheme=High Contrast Light\n[Colors:Window]\n"
                      "BackgroundNormal=255,255,255\nForegroundNormal=0,0,0\n")
        << "light"
        << "#ffffff/#000000";
    // With no colours in the file the scheme still counts as a request, and its ground has to come
    // from its name.
    QTest::newRow("named only") << QByteArray("[General]\nColorScheme=BreezeHighContrast\n")
                                << "dark"
                                << "-";
    QTest::newRow("Breeze Dark") << QByteArray("[General]\nColorScheme=BreezeDark\n") << "-"
                                 << "-";
    // The same key and value as above, but outside [General], so it says nothing about the scheme.
    QTest::newRow("the key in another section")
        << QByteArray("[KDE]\nColorScheme=BreezeHighContrast\n") << "-"
        << "-";
    QTest::newRow("no file") << QByteArray() << "-"
                             << "-";
}

void TestContrastRequest::kdeSchemes() {
    QFETCH(QByteArray, kdeglobals);
    QFETCH(QString, ground);
    QFETCH(QString, colours);
    const std::optional<ContrastRequest> r = KdeHighContrast(kdeglobals);
    QCOMPARE(r ? (r->ground == Ground::Dark ? QStringLiteral("dark") : QStringLiteral("light"))
               : QStringLiteral("-"),
             ground);
    if (r) {
        QVERIFY(r->on);
        // The colours count only as a pair; with either one missing the result reads "-".
        // QColor::name() leaves out the alpha, so the rows need only #rrggbb.
        const QString got = r->back && r->text ? QColor(*r->back).name() + QLatin1Char('/') +
                                                     QColor(*r->text).name()
                                               : QStringLiteral("-");
        QCOMPARE(got, colours);
    }
}

void TestContrastRequest::theSignalsInTheirOrder_data() {
    // The choice travels through the table as an int and is cast back in the test.
    QTest::addColumn<int>("choice");        // ContrastChoice
    QTest::addColumn<QString>("xsettings"); // "-" for no manager
    QTest::addColumn<QString>("elsewhere"); // GTK_THEME or settings.ini
    QTest::addColumn<bool>("gnome");
    QTest::addColumn<QByteArray>("kde");
    QTest::addColumn<bool>("darkPalette");
    QTest::addColumn<QString>("look"); // default, light or dark
    const int desktop = int(ContrastChoice::Desktop), on = int(ContrastChoice::On),
              off = int(ContrastChoice::Off);
    const QByteArray noKde, kde("[General]\nColorScheme=BreezeHighContrast\n");
    QTest::newRow("nothing") << desktop << "-"
                             << "" << false << noKde << false << "default";
    // A dark palette is a matter of taste and asks for nothing; it only settles the ground once
    // something else has asked, as in the GNOME rows.
    QTest::newRow("a dark palette alone") << desktop << "-"
                                          << "" << false << noKde << true << "default";
    QTest::newRow("XSETTINGS") << desktop << "HighContrast"
                               << "" << false << noKde << false << "light";
    // A running manager's answer is final for the GTK theme, even when it names an ordinary one:
    // the file's HighContrastInverse is not consulted.
    QTest::newRow("the live value over the file")
        << desktop << "Adwaita"
        << "HighContrastInverse" << false << noKde << false << "default";
    QTest::newRow("the file without a manager")
        << desktop << "-"
        << "HighContrastInverse" << false << noKde << false << "dark";
    QTest::newRow("GNOME, light palette") << desktop << "-"
                                          << "Adwaita" << true << noKde << false << "light";
    QTest::newRow("GNOME, dark palette") << desktop << "-"
                                         << "Adwaita" << true << noKde << true << "dark";
    // The palette is light here, yet the ground is dark, because a theme that names its own ground
    // goes before the palette.
    QTest::newRow("the GTK theme's ground over GNOME's") << desktop << "HighContrastInverse"
                                                         << "" << true << noKde << false << "dark";
    QTest::newRow("KDE") << desktop << "-"
                         << "" << false << kde << false << "dark";
    QTest::newRow("--high-contrast, nothing else") << on << "-"
                                                   << "" << false << noKde << false << "light";
    QTest::newRow("--high-contrast takes the request's ground")
        << on << "HighContrastInverse"
        << "" << false << noKde << false << "dark";
    QTest::newRow("--no-high-contrast over every signal")
        << off << "HighContrast"
        << "HighContrast" << true << kde << true << "default";
}

void TestContrastRequest::theSignalsInTheirOrder() {
    QFETCH(int, choice);
    QFETCH(QString, xsettings);
    QFETCH(QString, elsewhere);
    QFETCH(bool, gnome);
    QFETCH(QByteArray, kde);
    QFETCH(bool, darkPalette);
    QFETCH(QString, look);
    // Only "-" stands for no manager. An empty string would still be a live value, and so a
    // different case.
    const std::optional<QString> live =
        xsettings == QLatin1String("-") ? std::nullopt : std::optional(xsettings);
    const ContrastRequest r =
        CombineRequest(ContrastChoice(choice), live, elsewhere, gnome, kde, darkPalette);
    // The ground is looked at only when the request is on, so a row expecting "default" says
    // nothing about it.
    QCOMPARE(!r.on                      ? QStringLiteral("default")
             : r.ground == Ground::Dark ? QStringLiteral("dark")
                                        : QStringLiteral("light"),
             look);
}

// The steps build on each other: first neither source, then the file alone, then both, so that the
// last comparison shows which one wins.
void TestContrastRequest::gtkThemeFromTheEnvironmentElseTheFile() {
    QTemporaryDir config;
    QVERIFY(config.isValid());
    // Points the lookup at an empty directory, so that the settings of whoever runs the test do
    // not decide the result.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qunsetenv("GTK_THEME");
    // A null and an empty QString compare equal, so either one passes here.
    QCOMPARE(GtkThemeFromEnvironmentOrFile(), QString());
    QVERIFY(QDir(config.path()).mkpath(QStringLiteral("gtk-3.0")));
    QFile ini(config.filePath(QStringLiteral("gtk-3.0/settings.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The icon theme's key comes first and resembles the wanted one, and the wanted one has blanks
    // around '='; neither may mislead the reader.
    ini.write("[Settings]\ngtk-icon-theme-name=Adwaita\ngtk-theme-name = HighContrast\n");
    // Closing flushes QFile's buffer; without it the next call could still find an empty file.
    ini.close();
    QCOMPARE(GtkThemeFromEnvironmentOrFile(), QStringLiteral("HighContrast"));
    // The environment first, its variant after ':' left out.
    qputenv("GTK_THEME", "HighContrastInverse:dark");
    QCOMPARE(GtkThemeFromEnvironmentOrFile(), QStringLiteral("HighContrastInverse"));
    qunsetenv("GTK_THEME");
    qunsetenv("XDG_CONFIG_HOME");
}

void TestContrastRequest::theLookHoldsItsRatios_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<std::optional<QRgb>>("back");
    QTest::addColumn<std::optional<QRgb>>("text");
    QTest::newRow("light, its own colours") << false << none() << none();
    QTest::newRow("dark, its own colours") << true << none() << none();
    // The pair has a ratio of about 17.7 to 1, well above 7, so the look has to take the scheme's
    // ground.
    QTest::newRow("dark, a scheme's near-black and yellow")
        << true << std::optional<QRgb>(qRgb(16, 16, 16)) << std::optional<QRgb>(qRgb(255, 255, 0));
    // A scheme that would lose a ratio: the look's own colours instead.
    QTest::newRow("light, a scheme's grey on white")
        << false << std::optional<QRgb>(qRgb(255, 255, 255))
        << std::optional<QRgb>(qRgb(130, 130, 130));
}

void TestContrastRequest::theLookHoldsItsRatios() {
    QFETCH(bool, dark);
    QFETCH(std::optional<QRgb>, back);
    QFETCH(std::optional<QRgb>, text);
    const HighContrastLook k =
        MakeHighContrastLook(dark ? Ground::Dark : Ground::Light, back, text);
    // qGray weighs red, green and blue into 0 to 255; the scheme's ground of 16, 16, 16 gives 16
    // and counts as dark.
    QCOMPARE(qGray(k.back) < 128, dark);
    // The limits are those of WCAG: 7 for text at its strictest level, 3 for lines and other parts
    // that are not text. The curves below are held to 4.5, more than a line needs.
    QVERIFY(contrastRatio(k.text, k.back) >= 7);
    QVERIFY(contrastRatio(k.text, k.fieldFocus) >= 7);
    QVERIFY(contrastRatio(k.selectionText, k.selection) >= 7);
    QVERIFY(contrastRatio(k.grid, k.back) >= 3);
    QVERIFY(contrastRatio(k.focusRing, k.back) >= 3);
    QVERIFY(contrastRatio(k.plotFrame, k.back) >= 3);
    // The frame and the focus ring must also stand out from each other, not just from the ground.
    QVERIFY(contrastRatio(k.plotFrame, k.focusRing) >= 3);
    // The crosshair inverts what it crosses: on the ground and on every curve, 3:1 or more.
    const QRgb pen = k.crosshairXor & 0xffffffu;
    // The mask drops the alpha bits, which take no part in the inversion.
    QVERIFY(contrastRatio((k.back ^ pen) & 0xffffffu, k.back) >= 3);
    // Each curve is tried by itself because inverting does not ensure contrast: a pen of 0xffffff
    // turns black into white, but 0x7f7f7f into 0x808080, which can hardly be told apart.
    for (QRgb c : k.curves) {
        QVERIFY(contrastRatio(c, k.back) >= 4.5);
        QVERIFY(contrastRatio((c ^ pen) & 0xffffffu, c) >= 3);
    }
    QCOMPARE(k.lineWidth, 2);
    // Rows without a scheme's colours skip this check and the next. With both colours given, 7 to
    // 1 decides which of the two applies.
    if (back && text && contrastRatio(*back, *text) >= 7) {
        QCOMPARE(k.back & 0xffffffu, *back & 0xffffffu); // the scheme's own ground
    }
    // Grey 130 on white reaches only about 3.8 to 1, so the text must differ from 0x828282. The
    // ground is not compared, as the look's own may be white too.
    if (text && back && contrastRatio(*text, *back) < 7) {
        QVERIFY((k.text & 0xffffffu) != (*text & 0xffffffu)); // the scheme's colours were not taken
    }
}

// The guiless main creates only a QCoreApplication, so the test runs without a display; QColor and
// QRgb are plain values and need no more.
QTEST_GUILESS_MAIN(TestContrastRequest)

#include "tst_contrast_request.moc"
