// The main window's own controls: overlay buttons, click-through boxes, opacity sliders, the View
// menu's switches, the right-click menu, dragging, minimising, the key filter, the volume and the
// saving and restoring of every window's placement.

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QRegExp>
#include <QStatusBar>
#include <QTabBar>

#include "app/mainwindow.h"
#include "hud/clock/hudclock.h"
#include "hud/combat/hudcombat.h"
#include "hud/deco/huddecogrid.h"
#include "hud/exp/hudexp.h"
#include "platform/windowkeeper.h"
#include "hud/map/hudmap.h"
#include "hud/stats/hudstats.h"
#include "ui_mainwindow.h"

namespace {

// The button has already flipped when its clicked() arrives: follow its new state.
void showOrHide(QAbstractButton *button, QWidget *overlay)
{
    if (button->isChecked()) {
        overlay->show();
        button->setChecked(true);
    } else {
        overlay->hide();
        button->setChecked(false);
    }
}

} // namespace

void MainWindow::on_btnMapWindow_clicked()
{
    showOrHide(ui->btnMapWindow, mapWindow);
}

void MainWindow::on_btnExpWindow_clicked()
{
    showOrHide(ui->btnExpWindow, expWindow);
}

void MainWindow::on_btnStatsWindow_clicked()
{
    showOrHide(ui->btnStatsWindow, statsWindow);
}

void MainWindow::on_btnClockWindow_clicked()
{
    showOrHide(ui->btnClockWindow, clockWindow);
}

void MainWindow::on_btnCombatWindow_clicked()
{
    showOrHide(ui->btnCombatWindow, combatWindow);
}

void MainWindow::on_btnDeco_clicked()
{
    showOrHide(ui->btnDeco, decoGridWindow);
}

void MainWindow::setOpacityValue(int value)
{
    setWindowOpacity(value / 100.0);
}

void MainWindow::setMapOpacityValue(int newValue)
{
    mapWindow->setOpacity(newValue / 100.0f);
}

void MainWindow::setExpOpacityValue(int newValue)
{
    expWindow->setOpacity(newValue / 100.0f);
}

void MainWindow::setStatsOpacityValue(int newValue)
{
    statsWindow->setOpacity(newValue / 100.0f);
}

void MainWindow::setClockOpacityValue(int newValue)
{
    clockWindow->setOpacity(newValue / 100.0f);
}

void MainWindow::setCombatOpacityValue(int newValue)
{
    combatWindow->setOpacity(newValue / 100.0f);
}

// The boxes only flip the overlay; restoreAllWindowSettings relies on that.
void MainWindow::on_chkMapClickthrough_toggled(bool)
{
    mapWindow->toggleClickThrough();
}

void MainWindow::on_chkExpClickthrough_toggled(bool)
{
    expWindow->toggleClickThrough();
}

void MainWindow::on_chkStatsClickthrough_toggled(bool)
{
    statsWindow->toggleClickThrough();
}

void MainWindow::on_chkClockClickthrough_toggled(bool)
{
    clockWindow->toggleClickThrough();
}

void MainWindow::on_chkCombatClickthrough_toggled(bool)
{
    combatWindow->toggleClickThrough();
}

void MainWindow::toggleOnTop(bool state)
{
    // At start-up the first change of stacking comes before the first show: the native window is
    // made first, without the stacking, which the keeper asks of the manager itself.
    windowKeeper::makeNative(this);
    Qt::WindowFlags flags = windowFlags();
    if (state) {
        flags &= ~Qt::WindowStaysOnBottomHint;
        flags |= Qt::WindowStaysOnTopHint;
    } else {
        flags &= ~Qt::WindowStaysOnTopHint;
        flags |= Qt::WindowStaysOnBottomHint;
    }
    windowKeeper::setFlags(this, flags);

    mapWindow->setOnTop(state);
    expWindow->setOnTop(state);
    statsWindow->setOnTop(state);
    clockWindow->setOnTop(state);
    combatWindow->setOnTop(state);

    // A window whose flags were not changed in place was hidden by the change.
    show();
}

void MainWindow::toggleFrameless(bool state)
{
    const Qt::WindowFlags flags = windowFlags();
    if (state) {
        ui->menuBar->hide();
        statusBarStyleSheet = ui->statusBar->styleSheet();
        ui->statusBar->setStyleSheet("QStatusBar::tab { height: 1px; width: 1px; }");
        ui->statusBar->hide();
        if (ui->actionHide_Menu_bar_when_frameless->isChecked())
            ui->tabMainTab->tabBar()->hide();
        ui->sldOpacity->hide();
        ui->lblOpacity->hide();
        windowKeeper::setFlags(this, flags | Qt::FramelessWindowHint);
    } else {
        ui->menuBar->show();
        ui->statusBar->show();
        // Read now, not when frameless began: unchecking it meanwhile leaves the tabs hidden.
        if (ui->actionHide_Menu_bar_when_frameless->isChecked())
            ui->tabMainTab->tabBar()->show();
        ui->statusBar->setStyleSheet(statusBarStyleSheet);
        ui->statusBar->show();
        ui->sldOpacity->show();
        ui->lblOpacity->show();
        windowKeeper::setFlags(this, flags & ~Qt::FramelessWindowHint);
    }

    mapWindow->setFrameless(state);
    expWindow->setFrameless(state);
    statsWindow->setFrameless(state);
    clockWindow->setFrameless(state);
    combatWindow->setFrameless(state);

    show();
}

void MainWindow::toggleFramelessCheck()
{
    ui->actionFrameless->toggle();
}

void MainWindow::contextMenuEvent(QContextMenuEvent *event)
{
    // Everything made for this opening belongs to the menu and goes with it.
    QMenu menu(this);

    if (windowFlags() & Qt::FramelessWindowHint) {
        framelessAction = new QAction(tr("Turn off &Frameless"), &menu);
        framelessAction->setStatusTip(tr("Turn off Frameless"));
    } else {
        framelessAction = new QAction(tr("Turn on &Frameless"), &menu);
        framelessAction->setStatusTip(tr("Turn on Frameless"));
    }
    connect(framelessAction, SIGNAL(triggered()), this, SLOT(toggleFramelessCheck()));

    menu.addAction(framelessAction);
    menu.addSeparator();
    QMenu *tabMenu = menu.addMenu("View Tab");
    for (int index = 0; index < ui->tabMainTab->count(); ++index) {
        QAction *tabAction = tabMenu->addAction(ui->tabMainTab->tabText(index));
        tabAction->setData(QVariant(index));
    }
    connect(tabMenu, SIGNAL(triggered(QAction *)), this, SLOT(changeTabViaContext(QAction *)));

    menu.exec(event->globalPos());
    framelessAction = nullptr;
}

void MainWindow::changeTabViaContext(QAction *action)
{
    ui->tabMainTab->setCurrentIndex(action->data().toInt());
}

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    pressX = event->pos().x();
    pressY = event->pos().y();
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!(windowFlags() & Qt::FramelessWindowHint))
        return;
    move(event->globalPos() - QPoint(pressX, pressY));
}

void MainWindow::changeEvent(QEvent *e)
{
    // The form's own set-up sends change events before the overlays exist.
    if (e->type() == QEvent::WindowStateChange && mapWindow) {
        hudWindow *const overlays[] = {mapWindow,   expWindow,      statsWindow,
                                       clockWindow, decoGridWindow, combatWindow};
        if (!isMinimized()) {
            for (hudWindow *overlay : overlays)
                overlay->restoreAfterMinimize();
        } else {
            // Qt also reports a desktop switch as a minimise; that one leaves the overlays to the
            // window manager, whose notifications tell the two apart.
            windowKeeper::whenMinimisedOnShownDesktop(this, [overlays] {
                for (hudWindow *overlay : overlays)
                    overlay->hideForMinimize();
            });
        }
    }
    e->accept();
}

bool MainWindow::eventFilter(QObject *, QEvent *event)
{
    return event->type() == QEvent::KeyPress;
}

void MainWindow::setVolume(int percent)
{
    const qreal volume = percent / 100.0;
    QSoundEffect *const sounds[] = {&waveSound,    &warning1Sound, &warning2Sound, &saleSound,
                                    &messageSound, &logonSound,    &logoffSound};
    for (QSoundEffect *sound : sounds)
        sound->setVolume(volume);
    clockWindow->setAlarmVolume(float(volume));
}

void MainWindow::showConfigDialog()
{
    settings.runConfigDialog();
    // The followed log keeps its file until the next change of day.
    characterName = settings.CHARACTERNAME;
    setVolume(settings.VOLUME);
}

void MainWindow::mainTrackPlayerTimerEvent()
{
    mapWindow->trackPlayer(playerDataPath);
}

QString MainWindow::windowSettings() const
{
    return QString::number(pos().x()) + "," + QString::number(pos().y()) + "," +
           QString::number(geometry().width()) + "," + QString::number(geometry().height()) + "," +
           QString::number(windowOpacity(), 'g', 6) + "," + (isVisible() ? "1" : "0");
}

void MainWindow::applyWindowSettings(QString text)
{
    if (text.size() > hudWindow::maxSettingsLength)
        return;
    QRegExp pattern("(.*)\\,(.*)\\,(.*)\\,(.*)\\,(.*)\\,(.*)");
    if (pattern.indexIn(text, 0) == -1)
        return;
    move(pattern.cap(1).toInt(), pattern.cap(2).toInt());
    resize(hudWindow::sizeWithinDesktop(pattern.cap(3).toInt(), pattern.cap(4).toInt()));
    setWindowOpacity(hudWindow::storedOpacity(pattern.cap(5).toFloat()));
    // The visible field is left alone: the main window is always shown.
}

void MainWindow::saveAllWindowSettings()
{
    settings.MAINWINDOWSETTINGS = windowSettings();
    settings.MAPWINDOWSETTINGS = mapWindow->settingsToStore();
    settings.EXPWINDOWSETTINGS = expWindow->settingsToStore();
    settings.STATSWINDOWSETTINGS = statsWindow->settingsToStore();
    settings.CLOCKWINDOWSETTINGS = clockWindow->settingsToStore();
    settings.COMBATWINDOWSETTINGS = combatWindow->settingsToStore();
}

void MainWindow::restoreAllWindowSettings()
{
    applyWindowSettings(settings.MAINWINDOWSETTINGS);
    mapWindow->applyWindowSettings(settings.MAPWINDOWSETTINGS);
    expWindow->applyWindowSettings(settings.EXPWINDOWSETTINGS);
    statsWindow->applyWindowSettings(settings.STATSWINDOWSETTINGS);
    clockWindow->applyWindowSettings(settings.CLOCKWINDOWSETTINGS);
    combatWindow->applyWindowSettings(settings.COMBATWINDOWSETTINGS);

    // No slider is connected yet, so moving them sets no opacity.
    ui->sldOpacity->setSliderPosition(int(windowOpacity() * 100));
    ui->sldMapOpacity->setSliderPosition(int(mapWindow->windowOpacity() * 100));
    ui->sldExpOpacity->setSliderPosition(int(expWindow->windowOpacity() * 100));
    ui->sldStatsOpacity->setSliderPosition(int(statsWindow->windowOpacity() * 100));
    ui->sldClockOpacity->setSliderPosition(int(clockWindow->windowOpacity() * 100));
    ui->sldCombatOpacity->setSliderPosition(int(combatWindow->windowOpacity() * 100));

    // setChecked emits no clicked(), so no overlay is shown or hidden here.
    ui->btnMapWindow->setChecked(mapWindow->isVisible());
    ui->btnExpWindow->setChecked(expWindow->isVisible());
    ui->btnStatsWindow->setChecked(statsWindow->isVisible());
    ui->btnClockWindow->setChecked(clockWindow->isVisible());
    ui->btnCombatWindow->setChecked(combatWindow->isVisible());

    // Checking a box flips the overlay's click-through off through its slot; set it on again.
    const struct
    {
        hudWindow *overlay;
        QCheckBox *box;
    } clickThrough[] = {{mapWindow, ui->chkMapClickthrough},
                        {expWindow, ui->chkExpClickthrough},
                        {statsWindow, ui->chkStatsClickthrough},
                        {clockWindow, ui->chkClockClickthrough},
                        {combatWindow, ui->chkCombatClickthrough}};
    for (const auto &entry : clickThrough) {
        if (entry.overlay->windowFlags() & Qt::WindowTransparentForInput) {
            entry.box->setChecked(true);
            entry.overlay->setClickThrough(true);
        }
    }
}
