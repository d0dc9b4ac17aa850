// Feeds arbitrary bytes to the settings reader as "settings.cfg", then checks that what was read
// survives a write and a second read unchanged.
#include <QApplication>
#include <QTemporaryDir>
#include <QTextCodec>

#include <cstdio>
#include <cstdlib>

#include "tests/settings/settingshelpers.h"

namespace {
QApplication *app = nullptr;
QTemporaryDir *folder = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform warns at every dialog; the fuzzer's own output matters here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    app = new QApplication(*argc, *argv);
    // A codec that holds every character, so a round trip cannot lose one.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    folder = new QTemporaryDir;
    QDir::setCurrent(folder->path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        QFile file("settings.cfg");
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }

    settingsStore first;
    {
        dialogAnswerer answerer(dialogAnswerer::pressCancel, nullptr, 0);
        first.readSettingsFile();
    }
    first.writeSettingsFile();

    settingsStore second;
    dialogAnswerer answerer(dialogAnswerer::pressCancel, nullptr, 0);
    second.readSettingsFile();
    if (answerer.count() != 0 || storeFields(first) != storeFields(second)) {
        const auto a = storeFields(first), b = storeFields(second);
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (b.value(it.key()) != it.value())
                std::fprintf(stderr, "%s: '%s' became '%s'\n", qPrintable(it.key()), qPrintable(it.value()),
                             qPrintable(b.value(it.key())));
        }
        std::abort();
    }
    return 0;
}
