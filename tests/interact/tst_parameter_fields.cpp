// The parameter fields on a stand-in window: five line edits and a button after them in the
// tab chain, driven by real key, mouse and focus events.
#include "interact/key_filter.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>

#include <QVBoxLayout>
#include <memory>

#include <array>

using namespace telvaro;

namespace {

// One keystroke as the platform delivers it; key -1 stands for selecting the field's text
// by program (Ctrl+A is itself filtered away).
struct Stroke {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
};
using Strokes = QList<Stroke>;

Strokes typed(const QString& s) {
    Strokes out;
    for (const QChar c : s) {
        int key = Qt::Key_unknown;
        Qt::KeyboardModifiers mods;
        if (c.isDigit() || c == ',' || c == '.' || c == '-' || c == '+' || c == ' ' || c == '/' ||
            c == ':') {
            key = c.unicode(); // these characters are their own Qt key numbers
        } else if (c >= 'a' && c <= 'z') {
            key = Qt::Key_A + (c.unicode() - 'a');
        } else if (c >= 'A' && c <= 'Z') {
            key = c.unicode();
            mods = Qt::ShiftModifier;
        }
        out << Stroke{key, mods, QString(c)};
    }
    return out;
}

Strokes key(int k, Qt::KeyboardModifiers mods = {}, const QString& text = {}) {
    return {Stroke{k, mods, text}};
}

Strokes ctrl(int k, const QString& text) {
    return key(k, Qt::ControlModifier, text);
}

const Strokes selectAll = key(-1);

const QString beyond16Bits = QString::fromUcs4(U"\U00010030");

// The field colours as the user sees them: the focus tint, a light blue, and the resting
// colour that every field has in the window's layout.
constexpr Colour Tint = Rgb(211, 240, 254);
constexpr Colour Resting = Rgb(239, 239, 222);

Colour baseOf(const QLineEdit* e) {
    return e->palette().color(QPalette::Base).rgb() & 0xffffffu;
}

// Five fields txtPar(0..4) and a button after them in the tab chain, in a shown window.
struct Form {
    QStringList log; // T<i> for each GotFocus, R<i> for each LostFocus
    std::array<QLineEdit*, 5> txtPar{};
    QPushButton* next = nullptr;
    ParameterFields* fields = nullptr;
    QWidget window; // last, so that focus events while it closes find the rest still there

    explicit Form(bool show = true) {
        auto* layout = new QVBoxLayout(&window);
        for (std::size_t i = 0; i < txtPar.size(); ++i) {
            txtPar[i] = new QLineEdit(&window);
            layout->addWidget(txtPar[i]);
            setBase(std::int16_t(i), Resting);
        }
        next = new QPushButton(QStringLiteral("next"), &window);
        layout->addWidget(next);
        fields = new ParameterFields(
            [this](std::int16_t i, Colour c) {
                setBase(i, c);
                log << QString("%1%2").arg(c == Tint ? 'T' : c == Resting ? 'R' : '?').arg(i);
            },
            &window);
        for (std::size_t i = 0; i < txtPar.size(); ++i) {
            fields->watch(txtPar[i], std::int16_t(i));
        }
        if (show) {
            txtPar[0]->setFocus(); // the first field comes first in the tab order
            window.show();
            QVERIFY(QTest::qWaitForWindowActive(&window));
        }
    }

    void setBase(std::int16_t i, Colour c) {
        QPalette p = txtPar[std::size_t(i)]->palette();
        p.setColor(QPalette::Base, QColor::fromRgb(c));
        txtPar[std::size_t(i)]->setPalette(p);
    }

    // '#' for the focus tint and '.' for the resting colour, field by field.
    QString tints() const {
        QString s;
        for (const QLineEdit* e : txtPar) {
            const Colour c = baseOf(e);
            s += c == Tint ? '#' : c == Resting ? '.' : '?';
        }
        return s;
    }

    // Where the focus is: 0..4 a field, 5 the button, -1 elsewhere.
    int focus() const {
        const QWidget* w = QApplication::focusWidget();
        for (std::size_t i = 0; i < txtPar.size(); ++i) {
            if (w == txtPar[i]) {
                return int(i);
            }
        }
        return w == next ? 5 : -1;
    }

    void strike(QLineEdit* field, const Strokes& strokes) {
        for (const Stroke& s : strokes) {
            if (s.key == -1) {
                field->selectAll();
            } else {
                QTest::sendKeyEvent(QTest::Click, field, Qt::Key(s.key), s.text, s.modifiers);
            }
        }
    }
};

QString tintsWith(int tinted) {
    QString s(5, '.');
    if (tinted >= 0 && tinted < 5) {
        s[tinted] = '#';
    }
    return s;
}

// What a field shows. The caret is drawn steadily in these tests (see initTestCase), so two
// pictures of a field differ only where what it shows differs.
QImage pictureOf(QLineEdit* field) {
    return field->grab().toImage();
}

// txtPar(index) with the focus, holding text that no input method is composing: the
// picture of a field whose composition has ended.
QImage plainPicture(std::size_t index, const QString& text) {
    Form f;
    f.txtPar[index]->setFocus();
    f.txtPar[index]->setText(text);
    return pictureOf(f.txtPar[index]);
}

void sendInputMethod(QLineEdit* field, const QString& preedit, const QString& commit,
                     int replaceFrom = 0, int replaceLength = 0) {
    QInputMethodEvent e(preedit, {});
    e.setCommitString(commit, replaceFrom, replaceLength);
    QCoreApplication::sendEvent(field, &e);
}

} // namespace

Q_DECLARE_METATYPE(Stroke)

class TestParameterFields : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void keyPressTable_data();
    void keyPressTable();
    void keyCodes_data();
    void keyCodes();
    void typing_data();
    void typing();
    void routesIntoAField_data();
    void routesIntoAField();
    void enterAmongTypedTextMovesOn_data();
    void enterAmongTypedTextMovesOn();
    void ctrlMMovesOnOnce();
    void droppedCommitEndsTheComposition();
    void commitReplacesWhatTheInputMethodSays();
    void keptCommitKeepsItsPreedit();
    void startUpTintsTheFirstField();
    void enterMovesOnThroughAllFields();
    void tintFollowsTheFocus_data();
    void tintFollowsTheFocus();
    void focusEventsKeepOneTint_data();
    void focusEventsKeepOneTint();
    void windowActivationAndMenusKeepTheTint();
};

void TestParameterFields::initTestCase() {
    // A blinking caret would make two pictures of the same field differ.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}

void TestParameterFields::keyPressTable_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("tabs");
    const struct {
        int code, result, tabs;
    } rows[] = {{-1, 0, 0},  {0, 0, 0},   {8, 8, 0},   {13, 13, 1}, {44, 46, 0},
                {45, 45, 0}, {46, 46, 0}, {47, 0, 0},  {48, 48, 0}, {57, 57, 0},
                {58, 0, 0},  {3, 0, 0},   {22, 0, 0},  {24, 0, 0},  {26, 0, 0},
                {65, 0, 0},  {101, 0, 0}, {233, 0, 0}, {300, 0, 0}, {-32768, 0, 0}};
    int index = 0;
    for (const auto& r : rows) {
        QTest::addRow("%d", r.code) << index << r.code << r.result << r.tabs;
        index = (index + 1) % 5; // the index plays no part
    }
}

void TestParameterFields::keyPressTable() {
    QFETCH(int, index);
    QFETCH(int, code);
    std::int16_t keyAscii = std::int16_t(code);
    int tabs = 0;
    txtPar_KeyPress(std::int16_t(index), keyAscii, [&] { ++tabs; });
    QTEST(int(keyAscii), "result");
    QTEST(tabs, "tabs");
}

void TestParameterFields::keyCodes_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code"); // -1: the key types nothing and is not filtered
    const int none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    QTest::newRow("digit") << int(Qt::Key_5) << none << "5" << 53;
    QTest::newRow("letter") << int(Qt::Key_A) << none << "a" << 97;
    QTest::newRow("capital") << int(Qt::Key_A) << shift << "A" << 65;
    QTest::newRow("comma") << int(Qt::Key_Comma) << none << "," << 44;
    QTest::newRow("keypad comma") << int(Qt::Key_Comma) << int(Qt::KeypadModifier) << "," << 44;
    QTest::newRow("blank") << int(Qt::Key_Space) << none << " " << 32;
    QTest::newRow("e acute") << int(Qt::Key_Eacute) << none << "\u00e9" << 233;
    QTest::newRow("euro sign") << int(Qt::Key_unknown) << none << "\u20ac" << 0x20ac;
    QTest::newRow("beyond 16 bits") << int(Qt::Key_unknown) << none << beyond16Bits << 0x10030;
    QTest::newRow("Return") << int(Qt::Key_Return) << none << "\r" << 13;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r" << 13;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << "\b" << 8;
    QTest::newRow("Backspace without text") << int(Qt::Key_Backspace) << none << "" << 8;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << none << "\x1b" << 27;
    QTest::newRow("Ctrl+C, control text") << int(Qt::Key_C) << ctrl << "\x03" << 3;
    QTest::newRow("Ctrl+C, letter text") << int(Qt::Key_C) << ctrl << "c" << 3;
    QTest::newRow("Ctrl+V, no text") << int(Qt::Key_V) << ctrl << "" << 22;
    QTest::newRow("Ctrl+Shift+X") << int(Qt::Key_X) << (ctrl | shift) << "X" << 24;
    QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << ctrl << "\x1a" << 26;
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << "a" << 1;
    QTest::newRow("Left") << int(Qt::Key_Left) << none << "" << -1;
    QTest::newRow("Ctrl+Left") << int(Qt::Key_Left) << ctrl << "" << -1;
    QTest::newRow("Home") << int(Qt::Key_Home) << none << "" << -1;
    QTest::newRow("End") << int(Qt::Key_End) << none << "" << -1;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << none << "\x7f" << -1;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << none << "\t" << -1;
    QTest::newRow("Backtab") << int(Qt::Key_Backtab) << shift << "" << -1;
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << shift << "" << -1;
    QTest::newRow("Ctrl alone") << int(Qt::Key_Control) << ctrl << "" << -1;
    QTest::newRow("F1") << int(Qt::Key_F1) << none << "" << -1;
}

void TestParameterFields::keyCodes() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    const QKeyEvent e(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    QTEST(KeyCodeOf(e).value_or(-1), "code");
}

void TestParameterFields::typing_data() {
    QTest::addColumn<Strokes>("strokes");
    QTest::addColumn<QString>("text");
    QTest::newRow("digits") << typed("0123456789") << "0123456789";
    QTest::newRow("a comma becomes a point") << typed("1,5") << "1.5";
    QTest::newRow("keypad comma") << typed("3") + key(Qt::Key_Comma, Qt::KeypadModifier, ",")
                                  << "3.";
    QTest::newRow("several points") << typed("1.2.3") << "1.2.3";
    QTest::newRow("minus after digits") << typed("5-") << "5-";
    QTest::newRow("several minus signs") << typed("--7") << "--7";
    QTest::newRow("letters") << typed("a1b2c") << "12";
    QTest::newRow("blank") << typed("1 2") << "12";
    QTest::newRow("plus sign") << typed("+4") << "4";
    QTest::newRow("exponent") << typed("1e5E6") << "156";
    QTest::newRow("slash and colon, next to the digits") << typed("1/2:3") << "123";
    QTest::newRow("above 127") << typed("1") + key(Qt::Key_Eacute, {}, "\u00e9") + typed("2")
                               << "12";
    // U+10030 would wrap onto the code of '0' in a 16-bit key code.
    QTest::newRow("beyond 16 bits") << typed("1") + key(Qt::Key_unknown, {}, beyond16Bits) << "1";
    QTest::newRow("Backspace") << typed("123") + key(Qt::Key_Backspace, {}, "\b") << "12";
    QTest::newRow("Ctrl+C copies nothing")
        << typed("12") + selectAll + ctrl(Qt::Key_C, "\x03") << "12";
    QTest::newRow("Ctrl+C as a letter") << typed("12") + selectAll + ctrl(Qt::Key_C, "c") << "12";
    QTest::newRow("Ctrl+X cuts nothing")
        << typed("12") + selectAll + ctrl(Qt::Key_X, "\x18") << "12";
    QTest::newRow("Ctrl+V pastes nothing") << typed("12") + ctrl(Qt::Key_V, "\x16") << "12";
    QTest::newRow("Ctrl+V as a letter") << typed("12") + ctrl(Qt::Key_V, "v") << "12";
    QTest::newRow("Ctrl+V without text") << typed("12") + ctrl(Qt::Key_V, "") << "12";
    QTest::newRow("Ctrl+Z undoes nothing") << typed("12") + ctrl(Qt::Key_Z, "\x1a") << "12";
    QTest::newRow("Ctrl+A selects nothing")
        << typed("12") + ctrl(Qt::Key_A, "\x01") + typed("3") << "123";
    QTest::newRow("Ctrl+H is Backspace") << typed("12") + ctrl(Qt::Key_H, "\b") << "1";
    QTest::newRow("arrows pass") << typed("12") + key(Qt::Key_Left) + typed("5") << "152";
    QTest::newRow("Home and Delete pass")
        << typed("12") + key(Qt::Key_Home) + key(Qt::Key_Delete, {}, "\x7f") << "2";
    QTest::newRow("End passes") << typed("12") + key(Qt::Key_Home) + key(Qt::Key_End) + typed("3")
                                << "123";
    QTest::newRow("Shift+Left selects")
        << typed("123") + key(Qt::Key_Left, Qt::ShiftModifier) + typed("4") << "124";
    QTest::newRow("several characters in one event")
        << typed("9") + key(Qt::Key_unknown, {}, "1a,2") << "91.2";
    QTest::newRow("two characters in one event") << key(Qt::Key_unknown, {}, "1a") << "1";
    QTest::newRow("a digit and a letter in one event") << key(Qt::Key_1, {}, "1a") << "1";
}

void TestParameterFields::typing() {
    QFETCH(Strokes, strokes);
    Form f;
    QApplication::clipboard()->setText(QStringLiteral("777"));
    QLineEdit* field = f.txtPar[2];
    field->setFocus();
    f.strike(field, strokes);
    QTEST(field->text(), "text");
    // Nothing typed reached the clipboard either.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("777"));
    QCOMPARE(f.focus(), 2);
}

void TestParameterFields::routesIntoAField_data() {
    // How text reaches a field, and what the field then holds. Whatever comes from the
    // keyboard is filtered character by character, however it was composed; what comes
    // through the clipboard or a drop is not.
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("text");
    QTest::newRow("typed") << "keys"
                           << "1,5e"
                           << "1.5";
    QTest::newRow("dead key and a letter") << "dead key"
                                           << "\u00e9"
                                           << "";
    QTest::newRow("dead key and a digit") << "dead key"
                                          << "7"
                                          << "7";
    QTest::newRow("compose sequence for a comma") << "commit"
                                                  << ","
                                                  << ".";
    QTest::newRow("input method commit") << "commit"
                                         << "1,2\u00e2\u20ac-"
                                         << "1.2-";
    QTest::newRow("control characters in a commit") << "commit"
                                                    << "1\b\u00e9\x1b"
                                                       "2\t"
                                                    << "12";
    QTest::newRow("Backspace in a commit") << "commit"
                                           << "1\b\u00e9"
                                           << "1";
    QTest::newRow("commit after a preedit") << "preedit"
                                            << "\u00e9"
                                            << "";
    QTest::newRow("context menu Paste") << "menu paste"
                                        << "a,1 e"
                                        << "a,1 e";
    QTest::newRow("Shift+Insert") << "shift+insert"
                                  << "x,2"
                                  << "x,2";
    QTest::newRow("dropped text") << "drop"
                                  << "\u00e9,3"
                                  << "\u00e9,3";
}

void TestParameterFields::routesIntoAField() {
    QFETCH(QString, route);
    QFETCH(QString, input);
    Form f;
    QLineEdit* field = f.txtPar[1];
    field->setFocus();
    auto commit = [&](const QString& preedit, const QString& committed) {
        QInputMethodEvent e(preedit, {});
        e.setCommitString(committed);
        QCoreApplication::sendEvent(field, &e);
    };
    if (route == "keys") {
        f.strike(field, typed(input));
    } else if (route == "dead key") {
        // The dead key itself types nothing; the input method commits the composed text.
        QTest::sendKeyEvent(QTest::Press, field, Qt::Key_Dead_Acute, QString(), {});
        commit({}, input);
    } else if (route == "commit") {
        commit({}, input);
    } else if (route == "preedit") {
        commit(QStringLiteral("e"), {});
        commit({}, input);
    } else if (route == "menu paste" || route == "shift+insert") {
        QApplication::clipboard()->setText(input);
        if (route == "shift+insert") {
            QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
        } else {
            std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
            QAction* paste = nullptr;
            for (QAction* a : menu->actions()) {
                if (a->text().remove('&').startsWith(QStringLiteral("Paste"))) {
                    paste = a;
                }
            }
            QVERIFY(paste && paste->isEnabled());
            paste->trigger();
        }
    } else if (route == "drop") {
        QMimeData data;
        data.setText(input);
        const QPointF at(field->width() / 2.0, field->height() / 2.0);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(field, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(field, &drop);
    }
    QTEST(field->text(), "text");
    // No composition is left over: the field looks as it would holding the same text put
    // in plainly, with no preedit text showing. (A drop composes nothing, and Qt hides the
    // caret after it, so its picture differs by the caret.)
    if (route != "drop") {
        QFETCH(QString, text);
        const QImage shown = pictureOf(field); // before another window takes the activation
        QVERIFY2(shown == plainPicture(1, text), "the field shows more than its text");
    }
}

void TestParameterFields::enterAmongTypedTextMovesOn_data() {
    // An Enter that comes with other characters, in one key event or in one commit, moves
    // the focus on as a keystroke of its own would; the other characters are kept.
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("text");
    QTest::newRow("key event, a digit and Enter") << "key"
                                                  << "1\r"
                                                  << "1";
    QTest::newRow("key event of unknown key") << "unknown key"
                                              << "1\r"
                                              << "1";
    QTest::newRow("commit, a digit and Enter") << "commit"
                                               << "1\r"
                                               << "1";
}

void TestParameterFields::enterAmongTypedTextMovesOn() {
    QFETCH(QString, route);
    QFETCH(QString, input);
    Form f;
    QLineEdit* field = f.txtPar[1];
    field->setFocus();
    f.log.clear();
    if (route == "commit") {
        sendInputMethod(field, {}, input);
    } else {
        const Qt::Key k = route == "key" ? Qt::Key_1 : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, field, k, input, {});
    }
    QTEST(field->text(), "text");
    QCOMPARE(f.focus(), 2);
    QCOMPARE(f.tints(), tintsWith(2));
    QCOMPARE(f.log, (QStringList{"R1", "T2"}));
    QCOMPARE(f.txtPar[2]->text(), QString()); // nothing followed the focus
}

void TestParameterFields::ctrlMMovesOnOnce() {
    // Ctrl+M types the Enter code: one move, as for Return.
    Form f;
    f.txtPar[1]->setFocus();
    f.txtPar[1]->setText(QStringLiteral("3"));
    f.log.clear();
    QTest::sendKeyEvent(QTest::Click, f.txtPar[1], Qt::Key_M, QStringLiteral("\r"),
                        Qt::ControlModifier);
    QCOMPARE(f.focus(), 2);
    QCOMPARE(f.tints(), tintsWith(2));
    QCOMPARE(f.log, (QStringList{"R1", "T2"}));
    QCOMPARE(f.txtPar[1]->text(), QStringLiteral("3"));
    QCOMPARE(f.txtPar[2]->text(), QString());
}

void TestParameterFields::droppedCommitEndsTheComposition() {
    // A dead key shows its accent as preedit text; the composed letter is dropped, and the
    // preedit must go with it.
    Form f;
    QLineEdit* field = f.txtPar[1];
    field->setFocus();
    field->setText(QStringLiteral("12"));
    const QImage before = pictureOf(field);
    sendInputMethod(field, QStringLiteral("e"), {});
    QVERIFY2(pictureOf(field) != before, "the preedit text does not show");
    sendInputMethod(field, {}, QStringLiteral("\u00e9"));
    QCOMPARE(field->text(), QStringLiteral("12"));
    QVERIFY2(pictureOf(field) == before, "the preedit text stays after the commit");
}

void TestParameterFields::commitReplacesWhatTheInputMethodSays() {
    // A commit may replace text before the caret (an input tool correcting the last
    // character); what is kept of it replaces just that.
    Form f;
    QLineEdit* field = f.txtPar[1];
    field->setFocus();
    field->setText(QStringLiteral("12"));
    sendInputMethod(field, {}, QStringLiteral("7\u00e9"), -1, 1);
    QCOMPARE(field->text(), QStringLiteral("17"));
    QCOMPARE(field->cursorPosition(), 2);
}

void TestParameterFields::keptCommitKeepsItsPreedit() {
    // An input method may commit text and start composing the next character in one event;
    // dropping a character of the commit leaves the new preedit showing.
    auto shown = [](const QString& preedit, const QString& commit) {
        Form f;
        QLineEdit* field = f.txtPar[1];
        field->setFocus();
        sendInputMethod(field, preedit, commit);
        return std::pair(field->text(), pictureOf(field));
    };
    const auto filtered = shown(QStringLiteral("x"), QStringLiteral("1\u00e9"));
    const auto plain = shown(QStringLiteral("x"), QStringLiteral("1"));
    QCOMPARE(plain.first, QStringLiteral("1"));
    QVERIFY2(plain.second != plainPicture(1, plain.first), "the preedit text does not show");
    QCOMPARE(filtered.first, QStringLiteral("1"));
    QVERIFY2(filtered.second == plain.second, "the preedit text is not shown as sent");
}

void TestParameterFields::startUpTintsTheFirstField() {
    Form f;
    QCOMPARE(f.focus(), 0);
    QCOMPARE(f.tints(), tintsWith(0));
    QCOMPARE(f.log, QStringList{"T0"});
    QCOMPARE(f.fields->tinted(), std::optional<std::int16_t>(0));
}

void TestParameterFields::enterMovesOnThroughAllFields() {
    Form f;
    f.txtPar[0]->setText(QStringLiteral("7"));
    f.log.clear();
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(f.focus(), i);
        // No event loop runs between the keystroke and the checks: the move, with both
        // focus handlers, is done when the key has been handled.
        QTest::keyClick(f.txtPar[std::size_t(i)], Qt::Key_Return);
        QCOMPARE(f.focus(), i + 1);
        QCOMPARE(f.tints(), tintsWith(i + 1));
        QStringList expected{QString("R%1").arg(i)};
        if (i < 4) {
            expected << QString("T%1").arg(i + 1);
        }
        QCOMPARE(f.log, expected);
        f.log.clear();
    }
    QCOMPARE(f.txtPar[0]->text(), QStringLiteral("7")); // Enter typed nothing
    QCOMPARE(f.fields->tinted(), std::nullopt);
}

void TestParameterFields::tintFollowsTheFocus_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("to"); // 5: the button after the fields
    QTest::newRow("Tab") << 1 << "tab" << 2;
    QTest::newRow("Shift+Tab") << 2 << "backtab" << 1;
    QTest::newRow("Tab out of the last field") << 4 << "tab" << 5;
    QTest::newRow("Enter out of the last field") << 4 << "enter" << 5;
    QTest::newRow("Enter") << 3 << "enter" << 4;
    QTest::newRow("click into a field") << 0 << "click 3" << 3;
    QTest::newRow("click on the button") << 2 << "click 5" << 5;
    QTest::newRow("Tab from the button back to a field") << 5 << "backtab" << 4;
}

void TestParameterFields::tintFollowsTheFocus() {
    QFETCH(int, from);
    QFETCH(QString, how);
    QFETCH(int, to);
    Form f;
    QWidget* start = from == 5 ? static_cast<QWidget*>(f.next) : f.txtPar[std::size_t(from)];
    start->setFocus(Qt::OtherFocusReason);
    QCOMPARE(f.tints(), tintsWith(from));
    if (how == "tab") {
        QTest::keyClick(start, Qt::Key_Tab);
    } else if (how == "backtab") {
        QTest::keyClick(start, Qt::Key_Backtab, Qt::ShiftModifier);
    } else if (how == "enter") {
        QTest::keyClick(start, Qt::Key_Return);
    } else {
        const int target = how.section(' ', 1).toInt();
        QWidget* w = target == 5 ? static_cast<QWidget*>(f.next) : f.txtPar[std::size_t(target)];
        QTest::mouseClick(w, Qt::LeftButton);
    }
    QCOMPARE(f.focus(), to);
    QCOMPARE(f.tints(), tintsWith(to));
}

void TestParameterFields::focusEventsKeepOneTint_data() {
    // Focus events as they reach the fields: in/out, field, reason (t Tab, m mouse,
    // a window activation, p popup menu, o other), and what the handlers did.
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("log");
    QTest::addColumn<int>("tinted");
    QTest::newRow("start-up") << "in 0 a"
                              << "T0" << 0;
    QTest::newRow("programmatic focus") << "in 0 o"
                                        << "T0" << 0;
    QTest::newRow("Tab") << "in 0 t, out 0 t, in 1 t"
                         << "T0 R0 T1" << 1;
    QTest::newRow("the window loses and regains activation") << "in 0 t, out 0 a, in 0 a"
                                                             << "T0" << 0;
    QTest::newRow("a context menu opens and closes") << "in 3 m, out 3 p, in 3 p"
                                                     << "T3" << 3;
    QTest::newRow("another field gets the focus while inactive") << "in 1 t, out 1 a, in 3 a"
                                                                 << "T1 R1 T3" << 3;
    QTest::newRow("a click elsewhere after a menu") << "in 1 t, out 1 p, in 2 m"
                                                    << "T1 R1 T2" << 2;
    QTest::newRow("focus in twice") << "in 2 t, in 2 m"
                                    << "T2" << 2;
    QTest::newRow("out by mouse") << "in 2 t, out 2 m"
                                  << "T2 R2" << -1;
    QTest::newRow("out by program") << "in 4 t, out 4 o"
                                    << "T4 R4" << -1;
    QTest::newRow("out of a field that is not tinted") << "in 0 t, out 3 t"
                                                       << "T0" << 0;
    QTest::newRow("out with nothing tinted") << "out 2 t"
                                             << "" << -1;
}

void TestParameterFields::focusEventsKeepOneTint() {
    QFETCH(QString, events);
    Form f(false);
    for (const QString& e : events.split(", ")) {
        const QStringList parts = e.split(' ');
        const char reason = parts[2].at(0).toLatin1();
        const Qt::FocusReason r = reason == 't'   ? Qt::TabFocusReason
                                  : reason == 'm' ? Qt::MouseFocusReason
                                  : reason == 'a' ? Qt::ActiveWindowFocusReason
                                  : reason == 'p' ? Qt::PopupFocusReason
                                                  : Qt::OtherFocusReason;
        QFocusEvent fe(parts[0] == "in" ? QEvent::FocusIn : QEvent::FocusOut, r);
        QCoreApplication::sendEvent(f.txtPar[std::size_t(parts[1].toInt())], &fe);
    }
    QFETCH(QString, log);
    QFETCH(int, tinted);
    QCOMPARE(f.log.join(' '), log);
    QCOMPARE(f.tints(), tintsWith(tinted));
    QCOMPARE(f.fields->tinted().value_or(-1), tinted);
}

void TestParameterFields::windowActivationAndMenusKeepTheTint() {
    Form f;
    f.txtPar[2]->setFocus();
    QCOMPARE(f.tints(), tintsWith(2));
    f.log.clear();
    // Another window takes the activation, then gives it back.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QCOMPARE(f.tints(), tintsWith(2));
    f.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    QCOMPARE(f.focus(), 2);
    QCOMPARE(f.tints(), tintsWith(2));
    // A popup menu opens over the field and closes again.
    QMenu menu;
    menu.addAction(QStringLiteral("Paste"));
    menu.popup(f.txtPar[2]->mapToGlobal(QPoint(5, 5)));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    QCOMPARE(f.tints(), tintsWith(2));
    menu.close();
    QCOMPARE(f.focus(), 2);
    QCOMPARE(f.tints(), tintsWith(2));
    QCOMPARE(f.log, QStringList());
}

std::unique_ptr<QObject> makeParameterFieldTests() {
    return std::make_unique<TestParameterFields>();
}

#include "tst_parameter_fields.moc"
