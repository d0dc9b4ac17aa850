#ifndef HUDMAP_H
#define HUDMAP_H

#include "hud/hudwindow.h"

// The map that follows the player's position from "CurrentPlayerData.xml".
class hudMap : public hudWindow
{
    Q_OBJECT

public:
    explicit hudMap(QWidget *parent = nullptr);
    ~hudMap() override;

    void trackPlayer(QString playerDataPath);
    void setTrackPlayer(bool on);
};

#endif
