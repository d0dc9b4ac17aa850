// Feeds arbitrary bytes to an overlay as its window settings string, as the main window
// applies it at start, and checks the place it would store at close. Build with
// -DTARNWICK_FUZZ=ON and clang.
#include "hud/hudwindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cstddef>
#include <cstdint>

static hudWindow *overlay = nullptr;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    overlay = new hudWindow(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    overlay->applyWindowSettings(text);

    // Whatever the string, the window fits the desktop and its stored place reads back alike.
    const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
    if (overlay->width() > desktop.width() || overlay->height() > desktop.height())
        __builtin_trap();
    const QString stored = overlay->windowSettings();
    if (stored.size() > hudWindow::maxSettingsLength)
        __builtin_trap();
    const QSize placed = overlay->size();
    overlay->applyWindowSettings(stored);
    if (overlay->size() != placed)
        __builtin_trap();
    return 0;
}
