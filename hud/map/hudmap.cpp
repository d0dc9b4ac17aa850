/*
 * Shows a map that follows the player and lets the user edit it. Each trackPlayer call reads the
 * player data file, switches the map if the data names another one, then moves the marker. The
 * scene object draws and holds the map's values; buttons and sliders pass their input on to it,
 * and its background values go back to the sliders after a load. The form must be set up before
 * the scene, which draws into the form's view.
 */
#include "hud/map/hudmap.h"

#include "hud/map/addmappoint.h"
#include "hud/map/mapscene.h"
#include "hud/map/playerdata.h"
#include "ui_hudmap.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>

namespace {

QPushButton *makeZoomButton(QWidget *parent, const QString &iconName)
{
    QPushButton *button = new QPushButton(QString(), parent);
    button->setFixedSize(15, 15);
    const QPixmap pixmap(QDir::currentPath() + "/icons/" + iconName);
    button->setIcon(QIcon(pixmap));
    button->setIconSize(pixmap.size());
    return button;
}

} // namespace

hudMap::hudMap(QWidget *parent) : hudWindow(parent), ui(new Ui::hudMap)
{
    ui->setupUi(this);
    map = new mapScene(ui->grphMap);
    // The scene has loaded the first map at its own scale and offset; a drag must go on from there.
    refreshBackgroundSliders();
    for (const QString &name : qAsConst(map->mapList))
        ui->cmbMapList->addItem(name);

    // A box whose state has not changed sends no signal, so the tools are hidden by a direct call.
    on_chkAdvancedMapOptions_toggled(false);
    QAction *editTools = new QAction(tr("Edit Tools"), this);
    connect(editTools, &QAction::triggered, this, &hudMap::toggleEditTools);
    contextActions.append(editTools);

    zoomInButton = makeZoomButton(this, "plus.png");
    zoomOutButton = makeZoomButton(this, "minus.png");
    connect(zoomInButton, &QAbstractButton::clicked, this, &hudMap::zoomInClicked);
    connect(zoomOutButton, &QAbstractButton::clicked, this, &hudMap::zoomOutClicked);
}

hudMap::~hudMap()
{
    // The map's destructor takes its scene off the view, so it runs while the form's widgets,
    // which the base destructor deletes, still exist.
    delete map;
    delete ui;
}

void hudMap::trackPlayer(QString playerDataPath)
{
    QFile file(playerDataPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const playerData data = readPlayerData(&file);
    file.close();
    if (!data.usable)
        return;

    // A difference in either name means another map. With the box unchecked the shown map stays,
    // but the marker still moves on it.
    if (ui->chkTrackPlayer->isChecked() &&
        (data.mapFriendly != map->currentMapFriendly() || data.mapFile != map->currentMapFile())) {
        const int index =
            ui->cmbMapList->findText(data.mapFriendly, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // The list is filled once, in the constructor; for a map that is not in it the selection
        // stays as it was.
        if (index != -1)
            ui->cmbMapList->setCurrentIndex(index);
        // loadMap returns false only when the map has no file; the new map then lives in memory
        // until saveMap writes it.
        if (!map->loadMap(data.mapFriendly))
            map->newMap(data.mapFriendly, data.mapFile, data.orientation, data.x, data.y, data.z);
        refreshBackgroundSliders();
    }
    // Comes after the switch, since loading can change the orientation and puts a fresh marker at
    // the origin.
    map->updatePlayerPosition(data.x, data.y, data.z, ui->chkMoveWindow->isChecked());
}

void hudMap::setTrackPlayer(bool on)
{
    ui->chkTrackPlayer->setChecked(on);
}

void hudMap::resizeEvent(QResizeEvent *event)
{
    hudWindow::resizeEvent(event);
    // A resize can arrive before the constructor has made the buttons.
    if (!zoomInButton)
        return;
    zoomOutButton->move(width() - 15, 25);
    zoomInButton->move(width() - 15, 45);
}

void hudMap::on_btnReload_clicked()
{
    // Reads the file again and drops points not yet saved; a name without a file leaves the
    // current map in place.
    map->loadMap(ui->cmbMapList->currentText());
    refreshBackgroundSliders();
}

void hudMap::zoomInClicked()
{
    map->zoomIn();
}

void hudMap::zoomOutClicked()
{
    map->zoomOut();
}

// The box is read at the next tracking tick.
void hudMap::on_chkTrackPlayer_toggled(bool checked)
{
    Q_UNUSED(checked);
}

void hudMap::on_chkAdvancedMapOptions_toggled(bool checked)
{
    // The box is hidden along with its tools, so the "Edit Tools" action is what brings it back.
    QWidget *const tools[] = {
        ui->chkAdvancedMapOptions, ui->btnMapSetBackground, ui->btnMapAddPoint,      ui->btnMapSave,
        ui->btnMapSaveImage,       ui->btnMapTracePath,     ui->lblBackgroundX,      ui->sldBackgroundX,
        ui->lblBackgroundY,        ui->sldBackgroundY,      ui->lblBackgroundScaleX, ui->sldBackgroundScaleX,
        ui->lblBackgroundScaleY,   ui->sldBackgroundScaleY};
    for (QWidget *tool : tools)
        tool->setVisible(checked);
}

void hudMap::on_btnMapSave_clicked()
{
    map->saveMap();
}

void hudMap::on_btnMapAddPoint_clicked()
{
    // Owned by the overlay, so the window manager keeps it above a stay-on-top overlay; a
    // parentless dialog opens underneath it, covered.
    AddMapPoint dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int fontSize = dialog.fontSize();
    const float scale = dialog.imageScale();
    const QString imageName = dialog.imageName();
    const bool showText = dialog.showText();
    const QString name = dialog.pointName();
    // The point goes where the player is when the dialog is accepted, and stays in memory until
    // saveMap writes it.
    map->addPointAtPlayer(name, showText, imageName, scale, fontSize);
}

void hudMap::on_btnMapSaveImage_clicked()
{
    map->saveBackgroundImage();
}

void hudMap::on_btnMapTracePath_clicked()
{
    if (ui->btnMapTracePath->text() == QLatin1String("Start Path Trace")) {
        ui->btnMapTracePath->setText(tr("End Path Trace"));
        map->startTrace();
    } else {
        ui->btnMapTracePath->setText(tr("Start Path Trace"));
        map->stopTrace();
    }
}

void hudMap::toggleEditTools()
{
    ui->chkAdvancedMapOptions->toggle();
    on_chkAdvancedMapOptions_toggled(ui->chkAdvancedMapOptions->isChecked());
}

void hudMap::on_sldBackgroundX_sliderMoved(int position)
{
    map->setBackgroundX(position);
}

void hudMap::on_sldBackgroundY_sliderMoved(int position)
{
    map->setBackgroundY(position);
}

void hudMap::on_sldBackgroundScaleX_sliderMoved(int position)
{
    map->setBackgroundScaleX(position);
}

void hudMap::on_sldBackgroundScaleY_sliderMoved(int position)
{
    map->setBackgroundScaleY(position);
}

void hudMap::refreshBackgroundSliders()
{
    // Scales are shown as percent, so 5.0 becomes 500. setValue sends no sliderMoved unless the
    // slider is being held, so these values do not run back into the map.
    ui->sldBackgroundScaleX->setValue(mapScene::truncateToInt(map->backgroundScaleX() * 100));
    ui->sldBackgroundScaleY->setValue(mapScene::truncateToInt(map->backgroundScaleY() * 100));
    ui->sldBackgroundX->setValue(map->backgroundX());
    ui->sldBackgroundY->setValue(map->backgroundY());
}
