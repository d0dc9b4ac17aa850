// The main window's controls: overlay buttons, opacity and click-through, stay on top, frameless,
// the right-click menu, dragging, minimising, the key filter, placements and the volume.

#include <QDialogButtonBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QtTest>

#include "mainwindowaccess.h"
#include "testsupport.h"

namespace {

// Qt keeps a window's opacity in steps of 1/255.
bool sameOpacity(qreal actual, qreal expected)
{
    // One step is about 0.0039, so a request for 0.75 that is kept as 191/255 = 0.7490 still
    // passes, while a neighbouring slider value, 0.01 away, does not.
    return qAbs(actual - expected) <= 1.0 / 255;
}

// Borrowed pointers into a running startedWindow; nothing here owns them, so a copy must not be
// used after that window is gone. `box` and `slider` are null for the deco grid.
struct overlayControls
{
    QAbstractButton *button;
    QCheckBox *box;
    QSlider *slider;
    hudWindow *overlay;
};

// The controls of overlay `index`, in the order of the form's rows; the deco grid (5) has a button only.
overlayControls controlsOf(const startedWindow &w, int index)
{
    Ui::MainWindow *ui = w.ui();
    const MainWindowTestAccess &a = w.a();
    switch (index) {
    case 0:
        return {ui->btnMapWindow, ui->chkMapClickthrough, ui->sldMapOpacity, a.map()};
    case 1:
        return {ui->btnExpWindow, ui->chkExpClickthrough, ui->sldExpOpacity, a.exp()};
    case 2:
        return {ui->btnStatsWindow, ui->chkStatsClickthrough, ui->sldStatsOpacity, a.stats()};
    case 3:
        return {ui->btnClockWindow, ui->chkClockClickthrough, ui->sldClockOpacity, a.clock()};
    case 4:
        return {ui->btnCombatWindow, ui->chkCombatClickthrough, ui->sldCombatOpacity, a.combat()};
    default:
        // Any index outside 0 to 4 ends up here and gets null for box and slider. Tests that touch
        // those two must therefore take their rows from addOverlayRows(false).
        return {ui->btnDeco, nullptr, nullptr, a.deco()};
    }
}

void addOverlayRows(bool withDeco)
{
    QTest::addColumn<int>("index");
    const char *names[] = {"map", "experience", "statistics", "clock", "combat", "deco"};
    // The row's number is what controlsOf() switches on, so the order of `names` has to match its
    // cases. Without the deco the loop stops at 4, the last overlay that has a box and a slider.
    for (int i = 0; i < (withDeco ? 6 : 5); ++i)
        QTest::newRow(names[i]) << i;
}

} // namespace

// Runs a whole main window for each test. The usual path is to write settings into the folder,
// build a startedWindow from them, drive the form's widgets and check the overlays. Tests of
// saving also close the window and read the stored strings back. The window is a local of the
// test, so it is destroyed before cleanup() drops the folder.
class tst_mainwindow_controls : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around every data row, not just around every function, so
    // no row sees settings written by another.
    void init() { folder.reset(new workingFolder); }
    void cleanup() { folder.reset(); }

    void showHideButtons_data() { addOverlayRows(true); }
    void showHideButtons();
    void overlayOpacity_data() { addOverlayRows(false); }
    void overlayOpacity();
    void mainWindowOpacity();
    void clickThroughBoxesFlip_data() { addOverlayRows(false); }
    void clickThroughBoxesFlip();
    void restoreFromStoredStrings();
    void saveAfterChanges();
    void opacityKeptOverRuns();
    void stayOnTop();
    void frameless_data();
    void frameless();
    void framelessOptionReadWhenLeaving();
    void contextMenu_data();
    void contextMenu();
    void dragOnlyWhileFrameless_data();
    void dragOnlyWhileFrameless();
    void minimiseAndRestore();
    void keyPressesDropped();
    void volume();

private:
    std::unique_ptr<workingFolder> folder;
};

// Each click shows or hides the overlay; closing it with its own button leaves the button down,
// so the next click only raises the button and the one after shows the overlay again.
void tst_mainwindow_controls::showHideButtons()
{
    QFETCH(int, index);
    folder->writeSettings();
    startedWindow w;
    const overlayControls c = controlsOf(w, index);
    QVERIFY(!c.overlay->isVisible());

    c.button->click();
    QVERIFY(c.overlay->isVisible());
    QVERIFY(c.button->isChecked());
    c.button->click();
    QVERIFY(!c.overlay->isVisible());
    QVERIFY(!c.button->isChecked());

    c.button->click();
    // Called by name, so the QVERIFY also fails if the overlay has no such invokable method.
    // Within one thread the call is direct, which is why the result can be checked on the next
    // line.
    QVERIFY(QMetaObject::invokeMethod(c.overlay, "closeButtonClicked"));
    QVERIFY(!c.overlay->isVisible());
    QVERIFY(c.button->isChecked());
    // The button was still down, so this click releases it and hides an overlay that is already
    // hidden. It takes the following click to press the button again and show the overlay.
    c.button->click();
    QVERIFY(!c.button->isChecked());
    QVERIFY(!c.overlay->isVisible());
    c.button->click();
    QVERIFY(c.button->isChecked());
    QVERIFY(c.overlay->isVisible());
}

void tst_mainwindow_controls::overlayOpacity()
{
    QFETCH(int, index);
    folder->writeSettings();
    startedWindow w;
    const overlayControls c = controlsOf(w, index);

    c.slider->setValue(20);
    QVERIFY(sameOpacity(c.overlay->windowOpacity(), 0.2));
    c.slider->setValue(65);
    QVERIFY(sameOpacity(c.overlay->windowOpacity(), 0.65));
    // The slider's range starts at 20, so 5 is clamped to 20 and the overlay gets 0.2. Coming from
    // 65 makes this a real change; from 20 the clamped value would be the same and no signal would
    // be sent.
    c.slider->setValue(5);
    QVERIFY(sameOpacity(c.overlay->windowOpacity(), 0.2));
    // The overlay's slider must leave the main window's own opacity alone.
    QVERIFY(sameOpacity(w->windowOpacity(), 1.0));
}

void tst_mainwindow_controls::mainWindowOpacity()
{
    folder->writeSettings();
    startedWindow w;
    w.ui()->sldOpacity->setValue(20);
    QVERIFY(sameOpacity(w->windowOpacity(), 0.2));
    w.ui()->sldOpacity->setValue(100);
    QVERIFY(sameOpacity(w->windowOpacity(), 1.0));
    // The reverse of overlayOpacity(): the main slider has moved twice and the overlays must still
    // be opaque.
    for (hudWindow *overlay : w.a().fiveOverlays())
        QVERIFY(sameOpacity(overlay->windowOpacity(), 1.0));
}

// The box flips the overlay whatever the box says.
void tst_mainwindow_controls::clickThroughBoxesFlip()
{
    QFETCH(int, index);
    folder->writeSettings();
    startedWindow w;
    const overlayControls c = controlsOf(w, index);

    c.box->setChecked(true);
    QVERIFY(c.overlay->isClickThrough());
    c.box->setChecked(false);
    QVERIFY(!c.overlay->isClickThrough());

    // Sets the overlay directly while the box stays unchecked. Checking the box then turns
    // click-through off, which shows that the handler inverts the overlay's state instead of
    // copying the box's. If setClickThrough() also checked the box, the next line would change
    // nothing and the test would fail.
    c.overlay->setClickThrough(true);
    c.box->setChecked(true);
    QVERIFY(!c.overlay->isClickThrough());
}

void tst_mainwindow_controls::restoreFromStoredStrings()
{
    // The fields are x, y, width, height, opacity and visible; an overlay has a seventh for
    // click-through. The rows mix the last two on purpose: the map has both on, the experience
    // window both off, and the statistics window is visible without click-through.
    folder->writeSettings("MAINWINDOWSETTINGS=[100,50,640,480,0.75,0]\n"
                          "MAPWINDOWSETTINGS=[10,20,500,400,0.5,1,1]\n"
                          "EXPWINDOWSETTINGS=[30,40,250,150,1,0,0]\n"
                          "STATSWINDOWSETTINGS=[60,70,200,100,0.3,1,0]\n"
                          "CLOCKWINDOWSETTINGS=[100,50,640,480,0.75,1]\n");
    startedWindow w;

    // The main window's visible field is ignored: it is shown.
    QCOMPARE(w->pos(), QPoint(100, 50));
    QCOMPARE(w->size(), QSize(640, 480));
    QVERIFY(sameOpacity(w->windowOpacity(), 0.75));
    QVERIFY(w->isVisible());
    // 0.75 * 255 = 191.25 is cut to 191, which reads back as 0.749. Times 100 that is 74.9, and
    // the slider takes the whole part, 74.
    QCOMPARE(w.ui()->sldOpacity->value(), 74);

    const overlayControls map = controlsOf(w, 0);
    QVERIFY(map.overlay->isVisible());
    QCOMPARE(map.overlay->pos(), QPoint(10, 20));
    QCOMPARE(map.overlay->size(), QSize(500, 400));
    QVERIFY(map.button->isChecked());
    QVERIFY(map.box->isChecked());
    QVERIFY(map.overlay->isClickThrough());
    // Cut twice like the main slider: 0.5 becomes 127/255 = 0.498, which gives 49.
    QCOMPARE(map.slider->value(), 49);

    const overlayControls exp = controlsOf(w, 1);
    QVERIFY(!exp.overlay->isVisible());
    QVERIFY(!exp.button->isChecked());
    QVERIFY(!exp.box->isChecked());
    QVERIFY(!exp.overlay->isClickThrough());
    QCOMPARE(exp.slider->value(), 100);

    const overlayControls stats = controlsOf(w, 2);
    QVERIFY(stats.overlay->isVisible());
    QVERIFY(stats.button->isChecked());
    QVERIFY(!stats.box->isChecked());
    QVERIFY(sameOpacity(stats.overlay->windowOpacity(), 0.3));
    // 0.3 becomes 76/255 = 0.298, hence 29.
    QCOMPARE(stats.slider->value(), 29);

    // The main window's six fields are too few for an overlay: the clock stays as built.
    const overlayControls clock = controlsOf(w, 3);
    // The clock's string has 1 in its visible field and 0.75 as its opacity. A hidden overlay with
    // its slider at 100 shows that the short record was dropped whole, not applied as far as it
    // went.
    QVERIFY(!clock.overlay->isVisible());
    QCOMPARE(clock.slider->value(), 100);

    // The restored positions set no opacity; the sliders act from here on.
    QVERIFY(sameOpacity(map.overlay->windowOpacity(), 0.5));
    // Had the slider's 49 been applied, the map would be at 124/255 = 0.486, too far from 0.5 for
    // the check above. Moving the slider now proves that it is connected after all.
    map.slider->setValue(80);
    QVERIFY(sameOpacity(map.overlay->windowOpacity(), 0.8));
}

// Qt cuts a stored opacity down to a step of 1/255; what it saved then comes back unchanged.
void tst_mainwindow_controls::opacityKeptOverRuns()
{
    // 0.9 * 255 = 229.5 is cut to 229, and 229/255 is written as 0.898039. That text is slightly
    // low: times 255 it gives 228.99995, so a plain cut on loading would lose another step on
    // every start. The settings are written once, before the loop, so each run loads what the
    // previous one saved and any such drift shows up.
    folder->writeSettings("MAINWINDOWSETTINGS=[100,50,640,480,0.9,1]\n"
                          "MAPWINDOWSETTINGS=[10,20,500,400,0.9,1,0]\n");
    for (int run = 0; run < 3; ++run) {
        {
            // The inner block makes sure the window has been both closed and destroyed before the
            // stored strings are read.
            startedWindow w;
            w->close();
        }
        QCOMPARE(storedSetting("MAINWINDOWSETTINGS"), QString("100,50,640,480,0.898039,1"));
        QCOMPARE(storedSetting("MAPWINDOWSETTINGS"), QString("10,20,500,400,0.898039,1,0"));
    }
}

void tst_mainwindow_controls::saveAfterChanges()
{
    folder->writeSettings();
    {
        // This window has to be gone before the strings are checked and before the second one
        // starts from them.
        startedWindow w;
        w->move(12, 34);
        w->resize(700, 420);
        w.ui()->sldOpacity->setValue(80);
        const overlayControls map = controlsOf(w, 0);
        map.button->click();
        map.box->setChecked(true);
        // 40 and, for the main window, 80 fall exactly on steps of 1/255 (102 and 204). They are
        // therefore stored as a plain 0.4 and 0.8 and come back as the same slider values, unlike
        // the 0.75 in restoreFromStoredStrings().
        map.slider->setValue(40);
        map.overlay->move(5, 6);
        map.overlay->resize(500, 400);
        w->close();
    }
    QCOMPARE(storedSetting("MAINWINDOWSETTINGS"), QString("12,34,700,420,0.8,1"));
    QCOMPARE(storedSetting("MAPWINDOWSETTINGS"), QString("5,6,500,400,0.4,1,1"));
    // An overlay that was never touched is saved too: opaque, hidden and not click-through. Its
    // position and size are left out of the check.
    QVERIFY(storedSetting("EXPWINDOWSETTINGS").endsWith(",1,0,0"));

    // The next start brings it all back.
    startedWindow again;
    QCOMPARE(again->pos(), QPoint(12, 34));
    QCOMPARE(again.ui()->sldOpacity->value(), 80);
    const overlayControls map = controlsOf(again, 0);
    QVERIFY(map.overlay->isVisible());
    QVERIFY(map.overlay->isClickThrough());
    QVERIFY(map.box->isChecked());
    QCOMPARE(map.slider->value(), 40);
}

void tst_mainwindow_controls::stayOnTop()
{
    folder->writeSettings("STARTALWAYSONTOP=[1]\n");
    startedWindow w;
    w.ui()->btnDeco->click();
    // Taken once the deco is showing, as the baseline that the loop compares against.
    const Qt::WindowFlags decoFlags = w.a().deco()->windowFlags();

    // false comes first because the action is checked in the form, and setChecked() with the
    // present state sends no signal. In this order both passes really toggle it.
    for (bool state : {false, true}) {
        w.ui()->actionStay_On_Top->setChecked(state);
        QCOMPARE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint), state);
        QCOMPARE(w->windowFlags().testFlag(Qt::WindowStaysOnBottomHint), !state);
        for (hudWindow *overlay : w.a().fiveOverlays()) {
            QCOMPARE(overlay->isOnTop(), state);
            QCOMPARE(overlay->windowFlags().testFlag(Qt::WindowStaysOnBottomHint), !state);
        }
        QCOMPARE(w.a().deco()->windowFlags(), decoFlags);
        // Qt hides a window when its flags are changed, so this fails if the handler does not show
        // it again.
        QVERIFY(w->isVisible());
    }
}

void tst_mainwindow_controls::frameless_data()
{
    QTest::addColumn<bool>("hideTabs");
    QTest::newRow("hide the tab row") << true;
    QTest::newRow("keep the tab row") << false;
}

void tst_mainwindow_controls::frameless()
{
    QFETCH(bool, hideTabs);
    folder->writeSettings();
    startedWindow w;
    Ui::MainWindow *ui = w.ui();
    w.ui()->btnDeco->click();
    w.ui()->btnMapWindow->click();
    const Qt::WindowFlags decoFlags = w.a().deco()->windowFlags();
    // Clears the overlays' own frameless state first, so that finding it set later can only be the
    // work of the action.
    for (hudWindow *overlay : w.a().fiveOverlays())
        overlay->setFrameless(false);
    // Must be set before frameless is turned on, since the option decides at that moment whether
    // the tab row is hidden.
    ui->actionHide_Menu_bar_when_frameless->setChecked(hideTabs);

    ui->actionFrameless->setChecked(true);
    QVERIFY(w->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(w->isVisible());
    QVERIFY(ui->menuBar->isHidden());
    QVERIFY(ui->statusBar->isHidden());
    // isHidden() reports whether the widget itself was hidden, whatever its parents do. Only the
    // row of tabs may go; the pages below it stay visible in both data rows.
    QCOMPARE(ui->tabMainTab->tabBar()->isHidden(), hideTabs);
    QVERIFY(ui->sldOpacity->isHidden());
    QVERIFY(ui->lblOpacity->isHidden());
    QVERIFY(ui->tabMainTab->isVisible());
    for (hudWindow *overlay : w.a().fiveOverlays())
        QVERIFY(overlay->isFrameless());
    // The map was opened before the switch and has to survive the change of its window flags.
    QVERIFY(w.a().map()->isVisible());
    QCOMPARE(w.a().deco()->windowFlags(), decoFlags);

    ui->actionFrameless->setChecked(false);
    QVERIFY(!w->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(w->isVisible());
    QVERIFY(!ui->menuBar->isHidden());
    QVERIFY(!ui->statusBar->isHidden());
    QVERIFY(!ui->tabMainTab->tabBar()->isHidden());
    QVERIFY(!ui->sldOpacity->isHidden());
    QVERIFY(!ui->lblOpacity->isHidden());
    for (hudWindow *overlay : w.a().fiveOverlays())
        QVERIFY(!overlay->isFrameless());
    QCOMPARE(w.a().deco()->windowFlags(), decoFlags);
}

// The option is read again when frameless ends: unchecking it meanwhile leaves the tab row hidden
// until frameless is turned on and off with it checked.
void tst_mainwindow_controls::framelessOptionReadWhenLeaving()
{
    folder->writeSettings();
    startedWindow w;
    Ui::MainWindow *ui = w.ui();
    QTabBar *tabRow = ui->tabMainTab->tabBar();

    // The option is still checked here, so entering frameless hides the tab row. Unchecking it
    // before leaving means that nothing shows the row again.
    ui->actionFrameless->setChecked(true);
    ui->actionHide_Menu_bar_when_frameless->setChecked(false);
    ui->actionFrameless->setChecked(false);
    QVERIFY(tabRow->isHidden());

    // With the option unchecked, a full round trip neither hides nor shows the row, so it keeps
    // the state it had.
    ui->actionFrameless->setChecked(true);
    ui->actionFrameless->setChecked(false);
    QVERIFY(tabRow->isHidden());

    ui->actionHide_Menu_bar_when_frameless->setChecked(true);
    ui->actionFrameless->setChecked(true);
    ui->actionFrameless->setChecked(false);
    QVERIFY(!tabRow->isHidden());
}

void tst_mainwindow_controls::contextMenu_data()
{
    // `choice` is the text of a tab, or "frameless", which matches no tab and so selects the
    // menu's first action. `framelessText` is the wording before the choice is made: it names what
    // the action will do, not the present state.
    QTest::addColumn<bool>("frameless");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("framelessText");
    QTest::addColumn<int>("tabAfter");
    QTest::addColumn<bool>("framelessAfter");

    QTest::newRow("framed, view Tools") << false << "Tools"
                                        << "Turn on &Frameless" << 8 << false;
    QTest::newRow("frameless, view Crafting") << true << "Crafting"
                                              << "Turn off &Frameless" << 7 << true;
    QTest::newRow("turn on frameless") << false << "frameless"
                                       << "Turn on &Frameless" << 0 << true;
    QTest::newRow("turn off frameless") << true << "frameless"
                                        << "Turn off &Frameless" << 0 << false;
}

void tst_mainwindow_controls::contextMenu()
{
    QFETCH(bool, frameless);
    QFETCH(QString, choice);
    QFETCH(QString, framelessText);
    QFETCH(int, tabAfter);
    QFETCH(bool, framelessAfter);

    folder->writeSettings();
    startedWindow w;
    w.ui()->actionFrameless->setChecked(frameless);

    QStringList topTexts, tabTexts;
    QString statusTip;
    // Has to exist before the event is sent, because the menu is answered while sendEvent() is
    // still running. The lambda fills the lists by reference, and they are compared once that call
    // returns.
    answerer pick(answerer::popup, [&](QWidget *open) {
        auto *menu = qobject_cast<QMenu *>(open);
        QMenu *tabMenu = nullptr;
        for (QAction *action : menu->actions()) {
            topTexts << (action->isSeparator() ? QString("-") : action->text());
            if (action->menu())
                tabMenu = action->menu();
        }
        statusTip = menu->actions().first()->statusTip();
        // The fallback is the frameless action at the top; a tab whose text equals `choice`
        // replaces it in the loop below.
        QAction *chosen = menu->actions().first();
        for (QAction *action : tabMenu->actions()) {
            tabTexts << action->text();
            if (action->text() == choice)
                chosen = action;
        }
        // Triggering an action from code does not close its menu, so the menu is closed
        // explicitly.
        chosen->trigger();
        menu->close();
    });

    // Counted after the frameless switch and before the menu opens, so any difference at the end
    // is a menu or an action left behind as a child of the window.
    const int menusBefore = w->findChildren<QMenu *>().size();
    const int actionsBefore = w->findChildren<QAction *>().size();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), w->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(w.get(), &event);

    QCOMPARE(pick.answered, 1);
    QCOMPARE(topTexts, (QStringList{framelessText, "-", "View Tab"}));
    // Works on a copy because remove() changes the string in place: "Turn on &Frameless" becomes
    // "Turn on Frameless".
    QCOMPARE(statusTip, QString(framelessText).remove('&'));
    QCOMPARE(tabTexts, (QStringList{"Main", "Log", "Chat", "SkillGain", "Logon/Logoffs", "Sales", "DebugTab",
                                    "Crafting", "Tools"}));
    QCOMPARE(w.ui()->tabMainTab->currentIndex(), tabAfter);
    QCOMPARE(w->windowFlags().testFlag(Qt::FramelessWindowHint), framelessAfter);
    QCOMPARE(w.ui()->actionFrameless->isChecked(), framelessAfter);
    // The menu and its actions went with it.
    QCOMPARE(w->findChildren<QMenu *>().size(), menusBefore);
    QCOMPARE(w->findChildren<QAction *>().size(), actionsBefore);
}

void tst_mainwindow_controls::dragOnlyWhileFrameless_data()
{
    QTest::addColumn<bool>("frameless");
    QTest::newRow("framed") << false;
    QTest::newRow("frameless") << true;
}

void tst_mainwindow_controls::dragOnlyWhileFrameless()
{
    QFETCH(bool, frameless);
    folder->writeSettings("MAINWINDOWSETTINGS=[100,100,600,307,1,1]\n");
    startedWindow w;
    w.ui()->actionFrameless->setChecked(frameless);
    // Read after the frameless switch, so a move caused by the switch itself is not mistaken for
    // dragging.
    const QPoint start = w->pos();

    const QPoint pressed(7, 9);
    QMouseEvent press(QEvent::MouseButtonPress, pressed, w->mapToGlobal(pressed), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &press);
    const QPoint pointer(300, 250);
    // A move event carries no button of its own; the held left button is in the set of buttons, as
    // Qt sends it during a real drag. The local point is derived from the global one, since it
    // depends on where the window stands.
    QMouseEvent drag(QEvent::MouseMove, w->mapFromGlobal(pointer), pointer, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w.get(), &drag);

    // The grabbed point stays under the pointer: (300, 250) - (7, 9) puts the frameless window at
    // (293, 241). With a frame the same events must not move it.
    QCOMPARE(w->pos(), frameless ? pointer - pressed : start);
}

// Minimising hides every visible overlay, the grid included; restoring brings back exactly those.
void tst_mainwindow_controls::minimiseAndRestore()
{
    folder->writeSettings();
    startedWindow w;
    // Map, combat and the deco grid, as indexes for controlsOf().
    const QList<int> shown{0, 4, 5};
    for (int index : shown)
        controlsOf(w, index).button->click();

    w->showMinimized();
    for (int index = 0; index < 6; ++index)
        QVERIFY2(!controlsOf(w, index).overlay->isVisible(), QByteArray::number(index));

    w->showNormal();
    // Compares both ways: the three that were open must return, and the other three must not
    // appear.
    for (int index = 0; index < 6; ++index)
        QCOMPARE(controlsOf(w, index).overlay->isVisible(), shown.contains(index));

    // A second round trip changes nothing.
    w->showMinimized();
    w->showNormal();
    for (int index = 0; index < 6; ++index)
        QCOMPARE(controlsOf(w, index).overlay->isVisible(), shown.contains(index));
}

// Key presses that reach the window itself are dropped; a list still takes its own.
void tst_mainwindow_controls::keyPressesDropped()
{
    folder->writeSettings();
    startedWindow w;

    // Delivered, the window would ignore it; the filter takes it first and it stays accepted.
    QKeyEvent onWindow(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(w.get(), &onWindow);
    QVERIFY(onWindow.isAccepted());

    QListWidget *list = w.ui()->listVendors;
    list->addItems({"one", "two"});
    // Brings the list's page to the front so that it is visible when it gets the key.
    w.ui()->tabMainTab->setCurrentWidget(w.ui()->tabVendors);
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentRow(), 1);
}

// The volume reaches every sound, the clock's alarm included, at start and after the settings dialog.
void tst_mainwindow_controls::volume()
{
    folder->writeSettings("VOLUME=[30]\n");
    startedWindow w;
    // Compared as float for the alarm because 0.3 held in a float differs from the double 0.3 by
    // about 1e-8, far more than qFuzzyCompare() allows between doubles. The comparison is
    // relative, so this helper does not suit a volume of 0.
    auto allAt = [&w](qreal volume) {
        for (QSoundEffect *sound : w.a().sounds())
            if (!qFuzzyCompare(sound->volume(), volume))
                return false;
        // The alarm's volume is a float.
        return qFuzzyCompare(float(w.a().clock()->alarm()->volume()), float(volume));
    };
    QVERIFY(allAt(0.3));

    // Set up before the action is triggered, because the dialog is answered while trigger() is
    // still running.
    answerer ok(answerer::modal, [](QWidget *dialog) {
        auto *slider = dialog->findChild<QSlider *>("sldVolume");
        QVERIFY(slider);
        slider->setValue(80);
        dialog->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    w.ui()->actionConfiguration->trigger();
    QCOMPARE(ok.answered, 1);
    QVERIFY(allAt(0.8));
    // The window is still open, so the new volume was stored when the dialog was accepted and not
    // on closing.
    QCOMPARE(storedSetting("VOLUME"), QString("80"));
}

// Supplies main() with the QApplication that widgets need. The moc include below it is required
// because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(tst_mainwindow_controls)
#include "tst_mainwindow_controls.moc"
