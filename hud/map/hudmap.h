/*
 * Declares the map window, which its caller drives through trackPlayer and the user through the
 * form's widgets.
 */
#ifndef HUDMAP_H
#define HUDMAP_H

#include "hud/hudwindow.h"

class QPushButton;
class QResizeEvent;
class mapScene;
namespace Ui {
class hudMap;
}

// The map that follows the player's position from "CurrentPlayerData.xml".
class hudMap : public hudWindow
{
    Q_OBJECT

public:
    explicit hudMap(QWidget *parent = nullptr);
    ~hudMap() override;

    void trackPlayer(QString playerDataPath);
    void setTrackPlayer(bool on);

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    // setupUi connects slots named on_object_signal to the form's widgets by name, so renaming a
    // slot or a widget breaks the link without a compile error.
    void on_btnReload_clicked();
    void zoomInClicked();
    void zoomOutClicked();
    void on_chkTrackPlayer_toggled(bool checked);
    void on_chkAdvancedMapOptions_toggled(bool checked);
    void on_btnMapSave_clicked();
    void on_btnMapAddPoint_clicked();
    void on_btnMapSaveImage_clicked();
    void on_btnMapTracePath_clicked();
    void toggleEditTools();
    void on_sldBackgroundX_sliderMoved(int position);
    void on_sldBackgroundY_sliderMoved(int position);
    void on_sldBackgroundScaleX_sliderMoved(int position);
    void on_sldBackgroundScaleY_sliderMoved(int position);

private:
    void refreshBackgroundSliders();

    // Children of this window, which deletes them; null until the end of the constructor.
    QPushButton *zoomInButton = nullptr;
    QPushButton *zoomOutButton = nullptr;
    // Owned, and deleted before the form.
    mapScene *map = nullptr;
    Ui::hudMap *ui = nullptr;
};

#endif
