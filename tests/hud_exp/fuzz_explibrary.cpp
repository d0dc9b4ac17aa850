// Feeds arbitrary bytes to the experience library reader, then counts and saves with the
// result. Build with -DTARNWICK_FUZZ=ON and clang.
#include "hud/exp/explookup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

// libFuzzer calls this once, before the first input. Both statics live until the process exits, so
// one temporary folder stays the working folder for all inputs.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = QDir::currentPath() + "/expList.dvk";
    {
        // The inner block closes the file, which flushes the bytes before the model below reads
        // them.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }

    explookup model;
    model.setMode(explookup::modeLibrary);
    const int rows = model.rowCount();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            model.data(model.index(r, c));
    // Row 0 exists only if some line was read as an entry. Its own area and name are used for the
    // kill, so the input supplies the key.
    if (rows > 0) {
        const QModelIndex first = model.index(0, 2);
        model.setData(first, model.data(first).toInt() + 1);
        model.addKill(model.data(model.index(0, 0)).toString(), model.data(model.index(0, 1)).toString());
    }
    model.saveLibrary();
    return 0;
}
