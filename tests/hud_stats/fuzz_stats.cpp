// Feeds arbitrary text to the /stats parser of the statistics window. Build with
// -DTARNWICK_FUZZ=ON and clang.
#include "hud/stats/hudstats.h"

#include <QApplication>
#include <QDateTime>

#include <cstddef>
#include <cstdint>

static hudStats *window = nullptr;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    static hudStats stats;
    window = &stats;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<int>(size));
    window->parseStats(text, QDateTime());
    window->adventurerLevel();
    window->producerLevel();
    return 0;
}
