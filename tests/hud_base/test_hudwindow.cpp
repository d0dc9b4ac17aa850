/*
 * Pins down what an overlay window does by itself: its window flags, title buttons, icons, context
 * menu, settings string, and hiding and restoring around a minimise. Each test builds its own
 * windows on the stack, mostly of a subclass that opens the button switches and menu actions, acts
 * on them, and compares what Qt reports afterwards. The settings tests push strings in through
 * applyWindowSettings and read them out through windowSettings or settingsToStore, so reading and
 * writing check each other. Table-driven tests take their rows from the data slot of the same
 * name, and no window is carried from one test to the next.
 */
#include "hud/hudwindow.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

namespace {
// Opens the switches that subclasses set in their constructors.
class probeWindow : public hudWindow
{
public:
    using hudWindow::contextActions;
    using hudWindow::showCloseButton;
    using hudWindow::showHelpButton;
    using hudWindow::showPinButton;
    using hudWindow::showSettingsButton;

    // Close, pin, settings, help.
    QList<QPushButton *> buttons() const
    {
        // The order is fixed, and tests address buttons by index: 0 close, 1 pin, 2 settings, 3
        // help. A name that is not found still adds a nullptr, so the later indices do not shift.
        QList<QPushButton *> found;
        for (const char *name : {"closeButton", "pinButton", "settingsButton", "helpButton"})
            found << findChild<QPushButton *>(name, Qt::FindDirectChildrenOnly);
        return found;
    }
};

// One value for each setter and argument. The flag test switches on it twice: first to bring the
// window to the opposite state, then to make the call under test.
enum Call { OnTopTrue, OnTopFalse, FramelessTrue, FramelessFalse, ClickThroughTrue, ClickThroughFalse };

// Icons of distinct sizes, so a test can tell which one a button carries.
void writeIcon(const workingFolder &folder, const QString &name, QSize size)
{
    // QImage::save does not create folders, so the icons folder has to exist before the image is
    // written.
    QDir().mkpath(folder.filePath("icons"));
    QImage image(size, QImage::Format_ARGB32);
    // A QImage built from a size holds uninitialised pixels until it is filled.
    image.fill(Qt::darkGray);
    image.save(folder.filePath("icons/" + name));
}
} // namespace

// Lets a Call travel through a test table's column and QFETCH, which store values as QVariant. The
// macro specialises a Qt template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Call)

class testHudWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order they are declared. One ending in _data is not a test
    // but fills the table for the slot it is named after.
    void newWindowState();
    void flagSetters_data();
    void flagSetters();
    void toggles();
    void buttonLayout_data();
    void buttonLayout();
    void pinButton();
    void missingIcons();
    void contextMenu();
    void settingsString();
    void settingsRoundTrip();
    void storedOpacityKept_data();
    void storedOpacityKept();
    void malformedSettings_data();
    void malformedSettings();
    void refusedSettingsStoredBack_data();
    void refusedSettingsStoredBack();
    void hugeSizes_data();
    void hugeSizes();
    void minimizePair();
};

void testHudWindow::newWindowState()
{
    probeWindow window;
    QVERIFY(window.isWindow());
    QVERIFY(!window.parentWidget());
    QVERIFY(!window.isVisible());
    QVERIFY(window.isFrameless());
    QVERIFY(window.windowFlags().testFlag(Qt::Tool));
    // Not on top does not mean kept at the bottom: a new window carries neither hint. The bottom
    // hint comes only with a switch to off, as the toggles test shows.
    QVERIFY(!window.isOnTop());
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowStaysOnBottomHint));
    QVERIFY(!window.isClickThrough());
    QCOMPARE(window.windowOpacity(), 1.0);
    // This count searches all descendants, while the next check looks for the named direct
    // children. Together they show that the window has the four named buttons and no other push
    // button.
    QCOMPARE(window.findChildren<QPushButton *>().size(), 4);
    QVERIFY(!window.buttons().contains(nullptr));
    for (QPushButton *button : window.buttons())
        QCOMPARE(button->size(), QSize(13, 15));

    // A parent given to an overlay is ignored: it stays a window of its own.
    QWidget owner;
    // Declared after its would-be parent, so it is destroyed first, and the test is sound whether
    // or not the parent was taken.
    hudWindow child(&owner);
    QVERIFY(!child.parentWidget());
}

void testHudWindow::flagSetters_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<bool>("shown");
    // The flags expected on and off after the call, as plain integers so that several can be
    // joined in one cell. A 0 means nothing to check on that side.
    QTest::addColumn<int>("expectSet");
    QTest::addColumn<int>("expectClear");
    QTest::addColumn<bool>("buttonsVisible");

    const int top = Qt::WindowStaysOnTopHint, bottom = Qt::WindowStaysOnBottomHint,
              full = Qt::WindowFullscreenButtonHint, frameless = Qt::FramelessWindowHint,
              through = Qt::WindowTransparentForInput;
    // Every setter is tried on a shown and on a hidden window, because changing window flags in Qt
    // hides a visible one.
    for (bool shown : {true, false}) {
        const char *state = shown ? "shown" : "hidden";
        // The two on-top rows mirror each other: each sets one stacking hint and clears the other.
        // Both also expect the fullscreen button hint to be gone.
        QTest::addRow("setOnTop(true) %s", state) << OnTopTrue << shown << top << (bottom | full) << true;
        QTest::addRow("setOnTop(false) %s", state) << OnTopFalse << shown << bottom << (top | full) << true;
        QTest::addRow("setFrameless(true) %s", state) << FramelessTrue << shown << frameless << 0 << true;
        QTest::addRow("setFrameless(false) %s", state) << FramelessFalse << shown << 0 << frameless << true;
        // Only turning click-through on hides the title buttons; the row below expects them back
        // when it is turned off.
        QTest::addRow("setClickThrough(true) %s", state)
            << ClickThroughTrue << shown << through << 0 << false;
        QTest::addRow("setClickThrough(false) %s", state)
            << ClickThroughFalse << shown << 0 << through << true;
    }
}

// Prepares the opposite state, makes one call, then checks the return value, the visibility, the
// flags named by the row, all the other flags, and the buttons.
void testHudWindow::flagSetters()
{
    QFETCH(Call, call);
    QFETCH(bool, shown);
    QFETCH(int, expectSet);
    QFETCH(int, expectClear);
    QFETCH(bool, buttonsVisible);

    probeWindow window;
    // The settings button is switched off: a setter must not bring it back.
    window.showSettingsButton = false;
    window.resize(200, 100);
    // Start from the opposite state, with a flag the on-top switch must drop.
    window.setWindowFlags(window.windowFlags() | Qt::WindowFullscreenButtonHint);
    // Without this step a setter that did nothing could pass, since the window might already be in
    // the expected state.
    switch (call) {
    case OnTopTrue:
        window.setOnTop(false);
        // Added again because the setOnTop call above already drops this hint; otherwise the call
        // under test would have nothing left to clear.
        window.setWindowFlags(window.windowFlags() | Qt::WindowFullscreenButtonHint);
        break;
    case OnTopFalse:
        window.setOnTop(true);
        window.setWindowFlags(window.windowFlags() | Qt::WindowFullscreenButtonHint);
        break;
    case FramelessTrue:
        window.setFrameless(false);
        break;
    case ClickThroughFalse:
        window.setClickThrough(true);
        break;
    // setFrameless(false) and setClickThrough(true) need no preparation: a new window is frameless
    // and not click-through.
    default:
        break;
    }
    // Lay the buttons out once, as a first show does.
    window.show();
    if (!shown)
        window.hide();
    // Taken after all the preparation, so that a difference found later comes from the one call
    // under test.
    const Qt::WindowFlags before = window.windowFlags();

    bool result = false;
    switch (call) {
    case OnTopTrue:
        result = window.setOnTop(true) == true;
        break;
    case OnTopFalse:
        result = window.setOnTop(false) == false;
        break;
    case FramelessTrue:
        result = window.setFrameless(true) == true;
        break;
    case FramelessFalse:
        result = window.setFrameless(false) == false;
        break;
    case ClickThroughTrue:
        result = window.setClickThrough(true) == true;
        break;
    case ClickThroughFalse:
        result = window.setClickThrough(false) == false;
        break;
    }
    QVERIFY2(result, "a setter returns its argument");

    // A shown window must be shown again after its flags change, and a hidden one must not appear
    // as a side effect.
    QCOMPARE(window.isVisible(), shown);
    const Qt::WindowFlags after = window.windowFlags();
    QCOMPARE(int(after & expectSet), expectSet);
    QCOMPARE(int(after & expectClear), 0);
    // Everything not named by the setter stays as it was.
    const int untouched = ~(expectSet | expectClear);
    // Masks out the bits the row names and compares the rest. For setFrameless(true), for example,
    // only the frameless bit may differ between before and after.
    QCOMPARE(int(after) & untouched, int(before) & untouched);
    QVERIFY(after.testFlag(Qt::Tool));

    const QList<QPushButton *> buttons = window.buttons();
    // isHidden tells whether the button itself was hidden. isVisible would be false for each
    // button of a hidden window and could not tell the two cases apart.
    QCOMPARE(!buttons.at(0)->isHidden(), buttonsVisible);
    QCOMPARE(!buttons.at(1)->isHidden(), buttonsVisible);
    // Stays hidden in every row, including setClickThrough(false), which brings the other buttons
    // back.
    QVERIFY(buttons.at(2)->isHidden());
    QCOMPARE(!buttons.at(3)->isHidden(), buttonsVisible);
}

void testHudWindow::toggles()
{
    probeWindow window;
    // A toggle returns the new state, not the old one. From a new window with neither stacking
    // hint, the first toggle goes to on top.
    QCOMPARE(window.toggleOnTop(), true);
    QVERIFY(window.isOnTop());
    QCOMPARE(window.toggleOnTop(), false);
    QVERIFY(!window.isOnTop());
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnBottomHint));

    // A new window starts frameless, so this first toggle gives it a frame and returns false.
    QCOMPARE(window.toggleFrameless(), false);
    QVERIFY(!window.isFrameless());
    QCOMPARE(window.toggleFrameless(), true);

    QCOMPARE(window.toggleClickThrough(), true);
    QVERIFY(window.isClickThrough());
    QCOMPARE(window.toggleClickThrough(), false);
    QVERIFY(!window.isClickThrough());
}

void testHudWindow::buttonLayout_data()
{
    QTest::addColumn<bool>("close");
    QTest::addColumn<bool>("pin");
    QTest::addColumn<bool>("settings");
    QTest::addColumn<bool>("help");
    // Left edge offsets from the right edge, close, pin, settings, help; 0 for a hidden button.
    QTest::addColumn<QList<int>>("offsets");

    // The rightmost button starts 18 pixels from the right edge and each further one 13 more,
    // which is a button's width: 18, 31, 44, 57. A hidden button leaves no gap, so help alone
    // moves up to 18.
    QTest::newRow("all four") << true << true << true << true << QList<int>{18, 31, 44, 57};
    QTest::newRow("no close: pin rightmost") << false << true << true << true << QList<int>{0, 18, 31, 44};
    QTest::newRow("only help") << false << false << false << true << QList<int>{0, 0, 0, 18};
    QTest::newRow("no pin, no settings") << true << false << false << true << QList<int>{18, 0, 0, 31};
    QTest::newRow("none") << false << false << false << false << QList<int>{0, 0, 0, 0};
}

void testHudWindow::buttonLayout()
{
    QFETCH(bool, close);
    QFETCH(bool, pin);
    QFETCH(bool, settings);
    QFETCH(bool, help);
    QFETCH(QList<int>, offsets);

    // The switches are set before the first show, as a subclass's constructor would have done by
    // then.
    probeWindow window;
    window.showCloseButton = close;
    window.showPinButton = pin;
    window.showSettingsButton = settings;
    window.showHelpButton = help;
    window.resize(240, 120);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QList<QPushButton *> buttons = window.buttons();
    for (int i = 0; i < 4; ++i) {
        // An offset of 0 marks a button that is switched off. It has no position to check, only
        // that it does not show.
        if (offsets.at(i) == 0) {
            QVERIFY2(!buttons.at(i)->isVisible(), qPrintable(QString("button %1 shows").arg(i)));
            continue;
        }
        QVERIFY(buttons.at(i)->isVisible());
        // In a window 240 wide the close button stands at x = 240 - 18 = 222 and ends at 235,
        // which leaves 5 pixels to the right, the same as above it.
        QCOMPARE(buttons.at(i)->pos(), QPoint(window.width() - offsets.at(i), 5));
    }

    // The layout follows the window's width.
    window.resize(400, 120);
    // A shown window may get its new size only once events are handled, so this waits for it. The
    // close button is then expected at 400 - 18 = 382.
    QTRY_COMPARE(window.width(), 400);
    for (int i = 0; i < 4; ++i)
        if (offsets.at(i) != 0)
            QCOMPARE(buttons.at(i)->x(), 400 - offsets.at(i));
}

void testHudWindow::pinButton()
{
    workingFolder folder;
    // The sizes differ so that iconSize alone identifies the picture: 9x10 is the pin, 11x7 the
    // unpin, 12x12 the close icon. The files are written before the window is built, so they are
    // there whenever it loads them.
    writeIcon(folder, "pin.png", QSize(9, 10));
    writeIcon(folder, "unpin.png", QSize(11, 7));
    writeIcon(folder, "close.png", QSize(12, 12));

    probeWindow window;
    window.resize(200, 100);
    window.show();
    QPushButton *pin = window.buttons().at(1);
    QCOMPARE(pin->iconSize(), QSize(9, 10));

    pin->click();
    QVERIFY(!window.isFrameless());
    QVERIFY(window.isVisible());
    // The first click takes the pin button from 13x15 to 13x13, and the second click leaves it
    // there. The other buttons keep 13x15, as checked at the end.
    QCOMPARE(pin->size(), QSize(13, 13));
    QCOMPARE(pin->iconSize(), QSize(11, 7));

    pin->click();
    QVERIFY(window.isFrameless());
    QCOMPARE(pin->size(), QSize(13, 13));
    QCOMPARE(pin->iconSize(), QSize(9, 10));

    // Only the button changes the icon.
    window.setFrameless(false);
    QCOMPARE(pin->iconSize(), QSize(9, 10));

    for (QPushButton *other : {window.buttons().at(0), window.buttons().at(2), window.buttons().at(3)})
        QCOMPARE(other->size(), QSize(13, 15));
    QCOMPARE(window.buttons().at(0)->iconSize(), QSize(12, 12));
}

// Without icon files the buttons keep their size, carry an empty icon and still work: pin switches
// the frame and close takes the window off the screen.
void testHudWindow::missingIcons()
{
    workingFolder folder; // no icons/ at all
    probeWindow window;
    window.resize(200, 100);
    window.show();
    for (QPushButton *button : window.buttons()) {
        QCOMPARE(button->size(), QSize(13, 15));
        QCOMPARE(button->iconSize(), QSize(0, 0));
    }
    window.buttons().at(1)->click();
    QVERIFY(!window.isFrameless());

    window.buttons().at(0)->click();
    QVERIFY(!window.isVisible());
}

void testHudWindow::contextMenu()
{
    probeWindow window;
    // A child of the window but on the stack. Being declared later, it is destroyed first and
    // leaves the window's children, so the window does not delete it a second time.
    QAction extra("Edit Tools", &window);
    window.contextActions.append(&extra);
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The extra action is already counted here, so the comparison at the end shows only what
    // opening the menu has added.
    const int actionsBefore = window.findChildren<QAction *>().size();

    QStringList seen;
    // The timer is armed before the event is sent because the menu runs its own event loop inside
    // the handler. The timer fires in that loop, records the entries, triggers the first and
    // closes the menu, which lets sendEvent return.
    auto openAndPickFirst = [&]() {
        QTimer::singleShot(0, [&]() {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // Each entry is recorded as text, a slash and its status tip, and a separator as a
            // bar. If no menu came up, the list stays empty and the comparison after the call
            // fails.
            for (QAction *action : menu->actions())
                seen << (action->isSeparator() ? QString("|") : action->text() + "/" + action->statusTip());
            // Triggering an action from code does not close the menu, so close has to follow or
            // its loop would go on.
            menu->actions().first()->trigger();
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), window.mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(&window, &event);
    };

    openAndPickFirst();
    // The first entry offers the opposite of the current state, so a frameless window offers to
    // turn it off. The subclass's action follows a separator, and its empty status tip leaves
    // nothing after the slash.
    QCOMPARE(seen, QStringList({"Turn off &Frameless/Turn off Frameless", "|", "Edit Tools/"}));
    QVERIFY(!window.isFrameless());
    QVERIFY(window.isVisible());

    seen.clear();
    openAndPickFirst();
    QCOMPARE(seen.first(), QString("Turn on &Frameless/Turn on Frameless"));
    QVERIFY(window.isFrameless());

    // The frameless entries of closed menus do not pile up; the subclass's action stays.
    QCOMPARE(window.findChildren<QAction *>().size(), actionsBefore);
    QCOMPARE(window.contextActions, QList<QAction *>{&extra});
}

void testHudWindow::settingsString()
{
    probeWindow window;
    window.move(120, 80);
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The fields are x, y, width, height, opacity, visible and click-through, the last two written
    // as 1 or 0.
    QCOMPARE(window.windowSettings(), QString("120,80,300,200,1,1,0"));

    window.setOpacity(0.5f);
    window.setClickThrough(true);
    // Opacity is held in steps of 1/255: 0.5 * 255 = 127.5 is cut to 127, and 127 / 255 is written
    // as 0.498039.
    QCOMPARE(window.windowSettings(), QString("120,80,300,200,0.498039,1,1"));

    window.hide();
    QCOMPARE(window.windowSettings().section(',', 5, 5), QString("0"));
}

void testHudWindow::settingsRoundTrip()
{
    probeWindow source;
    source.move(40, 60);
    source.resize(310, 170);
    source.setOpacity(0.73f);
    source.setClickThrough(true);
    source.show();
    QVERIFY(QTest::qWaitForWindowExposed(&source));
    const QString saved = source.windowSettings();

    probeWindow target;
    // The target is never shown by the test itself; it comes up because the visible field of the
    // string is 1.
    target.applyWindowSettings(saved);
    QVERIFY(target.isVisible());
    QVERIFY(target.isClickThrough());
    QCOMPARE(target.pos(), QPoint(40, 60));
    QCOMPARE(target.size(), QSize(310, 170));
    // Comparing whole strings covers the opacity too, which the checks above leave out.
    QCOMPARE(target.windowSettings(), saved);

    // The flag alone comes back; the title buttons are left to a later setClickThrough.
    QVERIFY(!target.buttons().at(0)->isHidden());
}

void testHudWindow::storedOpacityKept_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("saved");
    // Qt cuts an opacity down to a step of 1/255; what it saved comes back unchanged.
    QTest::newRow("0.9") << "0.9"
                         << "0.898039";
    QTest::newRow("0.5") << "0.5"
                         << "0.498039";
    // 1 / 255 written with six significant digits, the smallest opacity above zero that can be
    // held.
    QTest::newRow("one step") << "0.00392157"
                              << "0.00392157";
    QTest::newRow("opaque") << "1"
                            << "1";
    QTest::newRow("transparent") << "0"
                                 << "0";
    // From here on the values lie outside 0 to 1 and are brought to the nearer end.
    QTest::newRow("above one") << "7.5"
                               << "1";
    QTest::newRow("below zero") << "-0.3"
                                << "0";
    QTest::newRow("huge") << "1e30"
                          << "1";
}

void testHudWindow::storedOpacityKept()
{
    QFETCH(QString, stored);
    QFETCH(QString, saved);

    QString settings = "10,20,300,200," + stored + ",0,0";
    // Each run feeds the saved string to a new window, as repeated program starts would. Drift
    // would show here: 0.9 is saved as 0.898039, and 0.898039 * 255 = 228.99995, which a plain cut
    // would lower from step 229 to 228, and further on each run.
    for (int run = 0; run < 4; ++run) {
        probeWindow window;
        window.applyWindowSettings(settings);
        settings = window.windowSettings();
        QCOMPARE(settings.section(',', 4, 4), saved);
    }
}

void testHudWindow::malformedSettings_data()
{
    QTest::addColumn<QString>("settings");
    // False means the string is refused as a whole and the window stays as it was. The columns
    // after it are then not looked at.
    QTest::addColumn<bool>("changes");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("clickThrough");
    QTest::addColumn<double>("opacity");

    // The window starts shown, click-through and at opacity 0.6.
    QTest::newRow("empty") << "" << false << true << true << 0.0;
    QTest::newRow("six fields of the main window") << "10,20,300,200,1,1" << false << true << true << 0.0;
    // The flag fields are not read as words: "true" counts as off, and so does a 1 with a blank
    // before it. The rest of the string still applies.
    QTest::newRow("click-through word true") << "10,20,300,200,1,1,true" << true << true << false << 1.0;
    QTest::newRow("click-through with a blank") << "10,20,300,200,1,1, 1" << true << true << false << 1.0;
    QTest::newRow("visible word true") << "10,20,300,200,1,true,1" << true << false << true << 1.0;
    QTest::newRow("visible zero") << "10,20,300,200,1,0,0" << true << false << false << 1.0;
    // An opacity that cannot be read becomes 0, fully transparent, while the string as a whole is
    // still accepted.
    QTest::newRow("opacity not a number") << "10,20,300,200,abc,1,0" << true << true << false << 0.0;

    // No window writes a string near the limit; a longer one is refused before the pattern.
    const QString fields = "10,20,300,200,1,1,0";
    // The zeros lengthen the last field, so click-through reads as a long run of zeros and is off.
    // The string is exactly maxSettingsLength long, which is still accepted.
    QTest::newRow("padded to the limit")
        << fields + QString(hudWindow::maxSettingsLength - fields.size(), '0') << true << true << false
        << 1.0;
    QTest::newRow("one past the limit")
        << fields + QString(hudWindow::maxSettingsLength - fields.size() + 1, '0') << false << true << true
        << 0.0;
    QTest::newRow("50 MB of commas") << QString(50 * 1024 * 1024, ',') << false << true << true << 0.0;
}

void testHudWindow::malformedSettings()
{
    QFETCH(QString, settings);
    QFETCH(bool, changes);
    QFETCH(bool, visible);
    QFETCH(bool, clickThrough);
    QFETCH(double, opacity);

    probeWindow window;
    // Place, size and opacity all differ from those in the rows, so a field that was not applied
    // shows up.
    window.move(5, 6);
    window.resize(150, 90);
    window.setOpacity(0.6f);
    window.setClickThrough(true);
    window.show();
    const QString before = window.windowSettings();

    window.applyWindowSettings(settings);
    if (!changes) {
        // The string holds place, size, opacity and both flags, so one comparison shows that a
        // refused string changed none of them.
        QCOMPARE(window.windowSettings(), before);
        return;
    }
    QCOMPARE(window.isVisible(), visible);
    QCOMPARE(window.isClickThrough(), clickThrough);
    QCOMPARE(window.windowOpacity(), opacity);
    QCOMPARE(window.pos(), QPoint(10, 20));
    QCOMPARE(window.size(), QSize(300, 200));
}

void testHudWindow::refusedSettingsStoredBack_data()
{
    QTest::addColumn<QString>("change"); // what happens to the window after the refusal
    QTest::addColumn<bool>("kept");

    QTest::newRow("untouched") << "" << true;
    // The window was never shown, so hiding it changes nothing and the refused string is still the
    // one to store.
    QTest::newRow("hidden again") << "hide" << true;
    QTest::newRow("moved") << "move" << false;
    QTest::newRow("shown") << "show" << false;
    QTest::newRow("opacity changed") << "opacity" << false;
    // An accepted string replaces the refused one, even though its visible field is 0 and the
    // window stays hidden.
    QTest::newRow("a string that applies") << "apply" << false;
}

// A string refused for its length holds no place to apply, but may hold the user's: it is
// stored back as it was read, until the window gets a place of its own.
void testHudWindow::refusedSettingsStoredBack()
{
    QFETCH(QString, change);
    QFETCH(bool, kept);

    probeWindow window;
    // Starts like a valid string, but the added blanks alone fill the limit, so the whole is too
    // long whatever the limit is.
    const QString refused = "100,50,300,200,1,1,0" + QString(hudWindow::maxSettingsLength, ' ');
    window.applyWindowSettings(refused);
    if (change == "hide")
        window.hide();
    else if (change == "move")
        window.move(7, 8);
    else if (change == "show")
        window.show();
    else if (change == "opacity")
        window.setOpacity(0.5f);
    else if (change == "apply")
        window.applyWindowSettings("10,20,300,200,1,0,0");
    // settingsToStore gives either the refused string, unchanged and at full length, or the same
    // as windowSettings.
    QCOMPARE(window.settingsToStore(), kept ? refused : window.windowSettings());
}

void testHudWindow::hugeSizes_data()
{
    QTest::addColumn<QString>("settings");
    // The largest 32-bit int, then a width that no longer fits one, then negative sizes. In each
    // row the window must still come up.
    QTest::newRow("int range") << "0,0,2147483647,2147483647,1,1,0";
    QTest::newRow("beyond int") << "0,0,99999999999,50000,1,1,0";
    QTest::newRow("negative") << "-50,-60,-300,-200,1,1,0";
}

// A damaged size must not make a window larger than the desktop (its backing store would not fit).
void testHudWindow::hugeSizes()
{
    QFETCH(QString, settings);
    probeWindow window;
    window.applyWindowSettings(settings);
    // The size of the whole virtual desktop, which spans all its screens, so a window wider than
    // one screen may still pass.
    const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
    QVERIFY(window.isVisible());
    QVERIFY(window.width() <= desktop.width());
    QVERIFY(window.height() <= desktop.height());
}

void testHudWindow::minimizePair()
{
    probeWindow shown;
    probeWindow hidden;
    shown.show();

    // Both windows get the same calls, as when all overlays are minimised together. Each has to
    // remember for itself whether it was on the screen.
    shown.hideForMinimize();
    hidden.hideForMinimize();
    QVERIFY(!shown.isVisible());
    // A second minimise while hidden must not forget that the window was shown.
    shown.hideForMinimize();

    shown.restoreAfterMinimize();
    hidden.restoreAfterMinimize();
    QVERIFY(shown.isVisible());
    QVERIFY(!hidden.isVisible());

    // Restored once: a later restore without a minimise leaves a hidden window hidden.
    shown.hide();
    // The restore above used up the remembered state. Were it kept, this call would bring back a
    // window that was hidden on purpose.
    shown.restoreAfterMinimize();
    QVERIFY(!shown.isVisible());
}

// Supplies a main with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(testHudWindow)
#include "test_hudwindow.moc"
