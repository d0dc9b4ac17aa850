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

// The game writes a handful of short elements, a few hundred bytes in all; a file larger than
// this is no player data the game wrote, and is left like one it has not finished writing.
constexpr qint64 maxPlayerDataSize = 64 * 1024;

// Reads the six elements wherever they stand; the last of a repeated element counts.
// A broken document keeps what was read before the break. At most maxPlayerDataSize + 1
// bytes are read from `device`.
playerData readPlayerData(QIODevice *device);

#endif
