// The readout's "0.###" format and its spoken form, in the C locale and in one with a
// decimal comma.
#include "interact/readout_format.h"

#include <QLocale>
#include <QTest>

#include <memory>
using namespace telvaro;

// Checks the text that FormatReadout and FormatSpokenReadout give for a value. Each _data slot
// fills a table of locale, value and expected text, and Qt Test then runs the slot of the matching
// name once per row. The formatters are passed nothing but the value, so the locale reaches them
// through QLocale's process-wide default, which each test sets before the call and puts back
// before it judges the result.
class TestReadoutFormat : public QObject {
    Q_OBJECT
private slots:
    void format_data();
    void format();
    void spoken_data();
    void spoken();
};

void TestReadoutFormat::format_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    const QString c = QStringLiteral("C");
    QTest::newRow("2.5") << c << 2.5 << "2.5";
    QTest::newRow("0.25") << c << 0.25 << "0.25";
    QTest::newRow("two thirds") << c << 2.0 / 3.0 << "0.667";
    QTest::newRow("-0.5") << c << -0.5 << "-0.5";
    QTest::newRow("2 keeps the separator") << c << 2.0 << "2.";
    QTest::newRow("0") << c << 0.0 << "0.";
    QTest::newRow("-2") << c << -2.0 << "-2.";
    QTest::newRow("a small negative keeps its minus") << c << -0.0004 << "-0.";
    // Negative zero compares equal to zero and loses its sign bit here, while -0.0004 above keeps
    // a minus although its digits round to zero. The sign therefore follows value < 0, judged
    // before rounding.
    QTest::newRow("negative zero is not negative") << c << -0.0 << "0.";
    QTest::newRow("tiny negative") << c << -1e-9 << "-0.";
    // 0.0625 is 1/16, exact in binary, so this is a true tie: rounding half to even would give
    // 0.062.
    QTest::newRow("exact half goes away from zero") << c << 0.0625 << "0.063";
    QTest::newRow("negative exact half") << c << -0.0625 << "-0.063";
    QTest::newRow("half just above, negative") << c << -0.0005 << "-0.001";
    // The double nearest 1.0005 lies slightly below it, so three decimals give 1.000. Multiplying
    // by 1000 first would land on exactly 1000.5 and round up to "1.001".
    QTest::newRow("just below a half stays down") << c << 1.0005 << "1.";
    QTest::newRow("just above a half goes up") << c << 2.0005 << "2.001";
    QTest::newRow("carry into the integer") << c << 0.9996 << "1.";
    QTest::newRow("carry over nines") << c << 99.9999 << "100.";
    QTest::newRow("no thousands separator") << c << 1234567.25 << "1234567.25";
    QTest::newRow("twips") << c << 9615.0 << "9615.";
    QTest::newRow("far away") << c << -999999.0 << "-999999.";
    const QString de = QStringLiteral("de_DE");
    QTest::newRow("comma: 2.5") << de << 2.5 << "2,5";
    QTest::newRow("comma: 2") << de << 2.0 << "2,";
    QTest::newRow("comma: -0.5") << de << -0.5 << "-0,5";
    QTest::newRow("comma: no group separator") << de << 1234.5 << "1234,5";
    QTest::newRow("comma: a small negative") << de << -0.0004 << "-0,";
}

void TestReadoutFormat::format() {
    QFETCH(QString, locale);
    QFETCH(double, value);
    const QLocale before;
    QLocale::setDefault(locale == "C" ? QLocale::c() : QLocale(QLocale::German, QLocale::Germany));
    const QString got = FormatReadout(value);
    // The default goes back before QTEST, because a failed QTEST returns at once and would leave
    // the German locale set for later rows.
    QLocale::setDefault(before);
    QTEST(got, "expected");
}

void TestReadoutFormat::spoken_data() {
    // The same figures, heard: a separator with no decimal after it is not said.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    const QString c = QStringLiteral("C");
    QTest::newRow("0") << c << 0.0 << "0";
    QTest::newRow("1") << c << 1.0 << "1";
    QTest::newRow("-2") << c << -2.0 << "-2";
    QTest::newRow("curve 2's maximum") << c << 21.34234847 << "21.342";
    QTest::newRow("-0.5") << c << -0.5 << "-0.5";
    QTest::newRow("decimals that round away") << c << 1.0004 << "1";
    QTest::newRow("carry over nines") << c << 99.9999 << "100";
    QTest::newRow("a small negative keeps its minus") << c << -0.0004 << "-0";
    QTest::newRow("twips") << c << 9615.0 << "9615";
    QTest::newRow("decimals are said") << c << 2.5 << "2.5";
    const QString de = QStringLiteral("de_DE");
    QTest::newRow("comma: 0") << de << 0.0 << "0";
    QTest::newRow("comma: 2") << de << 2.0 << "2";
    QTest::newRow("comma: 21.342") << de << 21.34234847 << "21,342";
    QTest::newRow("comma: -0.5") << de << -0.5 << "-0,5";
    // Rounding carries to 3000.000. The decimal zeros and the comma go, but the zeros of the whole
    // part must stay.
    QTest::newRow("comma: a whole number after a carry") << de << 2999.9996 << "3000";
    QTest::newRow("comma: a small negative") << de << -0.0004 << "-0";
}

void TestReadoutFormat::spoken() {
    QFETCH(QString, locale);
    QFETCH(double, value);
    const QLocale before;
    QLocale::setDefault(locale == "C" ? QLocale::c() : QLocale(QLocale::German, QLocale::Germany));
    const QString got = FormatSpokenReadout(value);
    QLocale::setDefault(before);
    QTEST(got, "expected");
}

// The caller owns the returned object. The QObject base type lets it run the tests without seeing
// the class, which is declared in this source file.
std::unique_ptr<QObject> makeReadoutFormatTests() {
    return std::make_unique<TestReadoutFormat>();
}

#include "tst_readout_format.moc"
