#ifndef FUZZFOLDER_H
#define FUZZFOLDER_H

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

// Makes a working folder for the run, with "maps/" and the icons the map overlay reads, and
// enters it.
inline void enterMapFuzzFolder()
{
    static QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QDir().mkpath("maps");
    QDir().mkpath("icons");
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    for (const char *name : {"Blank-background.png", "PlayerTracker.png", "dot.png", "plus.png", "minus.png"})
        image.save(QStringLiteral("icons/") + name);
}

#endif
