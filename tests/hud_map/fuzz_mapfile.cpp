// Feeds arbitrary bytes to the map file reader as a map file, draws and writes the result.
// Build with -DTARNWICK_FUZZ=ON and clang; run with -rss_limit_mb=4096, since the largest
// background the scene accepts takes about a gigabyte.
#include "fuzzfolder.h"
#include "hud/map/mapscene.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsView>

#include <cstddef>
#include <cstdint>

static QGraphicsView *view = nullptr;
static mapScene *map = nullptr;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    enterMapFuzzFolder();
    view = new QGraphicsView();
    map = new mapScene(view);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        QFile file(QDir::currentPath() + "/maps/Fuzz.csv");
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    // A header that does not match keeps the previous map's scales; start each run alike.
    map->scaleX = map->scaleY = 1;
    map->loadMap("Fuzz");
    map->setBackgroundScaleX(150);
    map->updatePlayerPosition(1, 2, 3, true);
    map->backgroundX();
    map->backgroundY();
    map->writeMapFile(QDir::currentPath() + "/out.csv");
    return 0;
}
