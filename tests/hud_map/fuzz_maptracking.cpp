// Tracks the player through arbitrary bytes: the first bytes pick the map the player data
// names and the player's place, the rest is that map's file; the overlay switches to it with
// tracking on, at every tick, as on the game's rewrites. With the top bit of the first byte set,
// the rest is the player data file itself instead. Build with -DTARNWICK_FUZZ=ON and clang.
#include "fuzzfolder.h"
#include "hud/map/hudmap.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>

static hudMap *overlay = nullptr;

static void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    enterMapFuzzFolder();
    write("maps/Home.csv", "Home,HomeFile,0,1,1,0,0\nDoor,1,2,3,true,dot,1,8\n");
    overlay = new hudMap();
    overlay->setTrackPlayer(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QString playerData = QDir::currentPath() + "/CurrentPlayerData.xml";
    const uchar mode = bytes.isEmpty() ? 0 : uchar(bytes.at(0));
    if (mode & 0x80) {
        write(playerData, bytes.mid(1));
    } else {
        // Fuzz has a file, Home the one from the start, Nowhere none: a blank map.
        const char *const maps[] = {"Fuzz", "Home", "Nowhere"};
        const QByteArray map = maps[mode % 3];
        const QByteArray file = (mode & 0x04) ? map + "File" : "Other";
        const QByteArray place = QByteArray::number(mode & 0x78) + ".5";
        write(QDir::currentPath() + "/maps/Fuzz.csv", bytes.mid(1));
        write(playerData, "<r><map_friendly>" + map + "</map_friendly><map_file>" + file +
                              "</map_file><loc_x>" + place + "</loc_x><loc_y>1</loc_y><loc_z>-" + place +
                              "</loc_z><orientation>" + QByteArray::number(mode % 5 * 90 - 180) +
                              "</orientation></r>");
    }
    overlay->trackPlayer(playerData);
    overlay->trackPlayer(playerData);
    return 0;
}
