// Runs the test classes of the interaction code in one Qt application. Test functions named
// on the command line go to the class that has them; a class with none named is skipped.
#include <QApplication>
#include <QMetaMethod>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

std::unique_ptr<QObject> makeReadoutFormatTests();
std::unique_ptr<QObject> makeCrosshairTests();
std::unique_ptr<QObject> makeParameterFieldTests();
std::unique_ptr<QObject> makeKeyboardCrosshairTests();
std::unique_ptr<QObject> makeCurveSoundTests();

namespace {

bool hasTestFunction(const QObject& test, const QByteArray& name) {
    const QMetaObject* meta = test.metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).name() == name) {
            return true;
        }
    }
    return false;
}

// Options of QTest that take a value after them.
bool takesValue(const QByteArray& option) {
    static const QList<QByteArray> withValue{
        "-o",      "-maxwarnings",  "-eventdelay",   "-keydelay",     "-mousedelay", "-iterations",
        "-median", "-minimumvalue", "-minimumtotal", "-eventcounter", "-platform"};
    return withValue.contains(option);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::vector<std::function<std::unique_ptr<QObject>()>> classes{
        makeReadoutFormatTests, makeCrosshairTests, makeParameterFieldTests,
        makeKeyboardCrosshairTests, makeCurveSoundTests};
    QStringList options, functions;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i].startsWith('-')) {
            options << args[i];
            if (takesValue(args[i].toLatin1()) && i + 1 < args.size()) {
                options << args[++i];
            }
        } else {
            functions << args[i];
        }
    }
    int failures = 0;
    for (const auto& make : classes) {
        const std::unique_ptr<QObject> test = make();
        QStringList mine;
        for (const QString& f : functions) {
            if (hasTestFunction(*test, f.section(':', 0, 0).toLatin1())) {
                mine << f;
            }
        }
        if (!functions.isEmpty() && mine.isEmpty()) {
            continue;
        }
        failures += QTest::qExec(test.get(), QStringList{args[0]} + options + mine);
    }
    return failures;
}
