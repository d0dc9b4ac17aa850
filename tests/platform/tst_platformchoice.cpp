/*
 * Checks what preferX11Platform leaves in QT_QPA_PLATFORM for a given environment and argument
 * list. Each row of choice_data names both variables, the arguments and the expected outcome;
 * choice applies them, makes the call and reads the variable back. The environment belongs to the
 * whole process, so init saves both variables before a row runs and cleanup puts them back after
 * it. A null QByteArray means "unset" in the rows and in setVariable, which keeps it apart from a
 * variable set to an empty value.
 */
#include "platform/windowsystem.h"

#include <QTest>

#include <vector>

// The platform is chosen from the environment and the arguments before any application object
// exists, so the test runs without one.
class tst_platformChoice : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void choice_data();
    void choice();

private:
    QByteArray savedPlatform;
    QByteArray savedDisplay;
    bool hadPlatform = false;
    bool hadDisplay = false;
};

namespace {

// A null value leaves the variable unset.
void setVariable(const char *name, const QByteArray &value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

} // namespace

void tst_platformChoice::init()
{
    // The flags record whether each variable existed, so cleanup can unset it again instead of
    // leaving an empty one behind.
    hadPlatform = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    hadDisplay = qEnvironmentVariableIsSet("DISPLAY");
    savedPlatform = qgetenv("QT_QPA_PLATFORM");
    savedDisplay = qgetenv("DISPLAY");
}

void tst_platformChoice::cleanup()
{
    setVariable("QT_QPA_PLATFORM", hadPlatform ? savedPlatform : QByteArray());
    setVariable("DISPLAY", hadDisplay ? savedDisplay : QByteArray());
}

void tst_platformChoice::choice_data()
{
    QTest::addColumn<QByteArray>("platform");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("chosen");

    const QByteArray unset;
    QTest::newRow("wayland session with XWayland")
        << unset << QByteArray(":1") << QStringList() << QByteArray("xcb");
    QTest::newRow("other arguments") << unset << QByteArray(":1") << QStringList{"-style", "fusion"}
                                     << QByteArray("xcb");
    QTest::newRow("empty platform variable")
        << QByteArray("") << QByteArray(":1") << QStringList() << QByteArray("xcb");
    QTest::newRow("user's platform variable")
        << QByteArray("wayland") << QByteArray(":1") << QStringList() << QByteArray("wayland");
    // With a platform named in the arguments the expected value is null: the variable stays unset
    // and Qt takes the name from the arguments.
    QTest::newRow("-platform") << unset << QByteArray(":1") << QStringList{"-platform", "wayland"} << unset;
    QTest::newRow("--platform") << unset << QByteArray(":1") << QStringList{"--platform", "wayland"} << unset;
    // Qt takes no platform from a last "-platform" without a name.
    QTest::newRow("-platform without a name")
        << unset << QByteArray(":1") << QStringList{"-platform"} << QByteArray("xcb");
    QTest::newRow("no X display") << unset << unset << QStringList() << unset;
    QTest::newRow("empty X display") << unset << QByteArray("") << QStringList() << unset;
}

void tst_platformChoice::choice()
{
    QFETCH(QByteArray, platform);
    QFETCH(QByteArray, display);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, chosen);

    setVariable("QT_QPA_PLATFORM", platform);
    setVariable("DISPLAY", display);
    std::vector<QByteArray> storage{QByteArray("tarnwick")};
    for (const QString &argument : arguments)
        storage.push_back(argument.toUtf8());
    // These pointers lead into the bytes held by storage, so storage must stay alive and unchanged
    // until the call is over.
    std::vector<char *> argv;
    for (QByteArray &argument : storage)
        argv.push_back(argument.data());
    // As in main, a null pointer ends the array but is not counted: "tarnwick" and "-platform"
    // give a count of 2 and three pointers.
    argv.push_back(nullptr);

    preferX11Platform(int(storage.size()), argv.data());

    // Comparing the bytes alone is not enough, since QByteArray treats a null and an empty value
    // as equal.
    QCOMPARE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"), !chosen.isNull());
    QCOMPARE(qgetenv("QT_QPA_PLATFORM"), chosen.isNull() ? QByteArray() : chosen);
}

QTEST_APPLESS_MAIN(tst_platformChoice)
#include "tst_platformchoice.moc"
