// Feeds arbitrary text to the combat line reader, as lines and with both combat options.
// Build with -DTARNWICK_FUZZ=ON and clang.
#include "hud/combat/combattracker.h"
#include "settings/settingsstore.h"

#include <QApplication>
#include <QTableWidget>

#include <cstddef>
#include <cstdint>

static QTableWidget *table = nullptr;
static combatTracker *tracker = nullptr;
static settingsStore *settings = nullptr;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    static settingsStore store;
    static QTableWidget widget;
    static combatTracker combat("Homebase", &widget, &store);
    settings = &store;
    table = &widget;
    tracker = &combat;
    tracker->setSortingEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the options; the rest is split into lines.
    settings->SEPERATECRITICALHITS = data[0] & 1;
    settings->SHOWKILLINGBLOWSKILL = data[0] & 2;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data + 1), static_cast<int>(size - 1));
    for (const QString &line : text.split('\n')) {
        const int before = table->rowCount();
        tracker->processLine(line);
        if (table->rowCount() > before + 1)
            __builtin_trap();
    }
    // Keep the table small so that each run stays fast.
    if (table->rowCount() > 500)
        table->setRowCount(0);
    return 0;
}
