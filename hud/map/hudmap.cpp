#include "hud/map/hudmap.h"

hudMap::hudMap(QWidget *parent) : hudWindow(parent) {}

hudMap::~hudMap() = default;

void hudMap::trackPlayer(QString playerDataPath)
{
    Q_UNUSED(playerDataPath);
}

void hudMap::setTrackPlayer(bool on)
{
    Q_UNUSED(on);
}
