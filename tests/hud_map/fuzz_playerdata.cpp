// Feeds arbitrary bytes to the reader of the game's player data. Build with -DTARNWICK_FUZZ=ON
// and clang.
#include "hud/map/playerdata.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    readPlayerData(&buffer);
    return 0;
}
