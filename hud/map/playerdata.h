#ifndef PLAYERDATA_H
#define PLAYERDATA_H

#include <QString>

class QIODevice;

// The player's map and position as the game writes them into "CurrentPlayerData.xml".
struct playerData
{
    QString mapFriendly;
    QString mapFile;
    double x = 0;
    double y = 0;
    double z = 0;
    int orientation = -90;
    // False for a document the game has not finished writing (or no document at all):
    // its values are only defaults and must not move the player or change the map.
    bool usable = true;
};

// Reads the six elements wherever they stand; the last of a repeated element counts.
// A broken document keeps what was read before the break.
playerData readPlayerData(QIODevice *device);

#endif
