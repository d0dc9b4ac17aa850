#ifndef MAPFIXTURE_H
#define MAPFIXTURE_H

#include "testsupport.h"

#include <QGraphicsItem>
#include <QGraphicsLineItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QList>

// Icons of known sizes, so that items can be told apart by their pixmaps.
constexpr int markerSize = 100; // "PlayerTracker.png"
constexpr int blankWidth = 40;  // "Blank-background.png"
constexpr int blankHeight = 30;
constexpr int dotSize = 8; // "dot.png", a point image

inline void writeImage(const workingFolder &folder, const QString &name, int width, int height)
{
    QDir().mkpath(folder.filePath("icons"));
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    image.save(folder.filePath("icons/" + name), "PNG");
}

inline void writeMapIcons(const workingFolder &folder)
{
    writeImage(folder, "PlayerTracker.png", markerSize, markerSize);
    writeImage(folder, "Blank-background.png", blankWidth, blankHeight);
    writeImage(folder, "dot.png", dotSize, dotSize);
}

// The size a pixmap item covers in the scene, its own transform included.
inline QSizeF drawnSize(const QGraphicsItem *item)
{
    return item->sceneBoundingRect().size();
}

inline QList<QGraphicsTextItem *> labelItems(const QGraphicsScene *scene)
{
    QList<QGraphicsTextItem *> found;
    for (QGraphicsItem *item : scene->items(Qt::AscendingOrder))
        if (auto *text = qgraphicsitem_cast<QGraphicsTextItem *>(item))
            found.append(text);
    return found;
}

inline QGraphicsTextItem *labelItem(const QGraphicsScene *scene, const QString &text)
{
    for (QGraphicsTextItem *label : labelItems(scene))
        if (label->toPlainText() == text)
            return label;
    return nullptr;
}

inline QStringList labelTexts(const QGraphicsScene *scene)
{
    QStringList texts;
    for (QGraphicsTextItem *label : labelItems(scene))
        texts.append(label->toPlainText());
    texts.sort();
    return texts;
}

// The pixmap items whose image is `width` pixels wide (marker, background or point images).
inline QList<QGraphicsPixmapItem *> pixmapItems(const QGraphicsScene *scene, int width)
{
    QList<QGraphicsPixmapItem *> found;
    for (QGraphicsItem *item : scene->items(Qt::AscendingOrder))
        if (auto *pixmap = qgraphicsitem_cast<QGraphicsPixmapItem *>(item))
            if (pixmap->pixmap().width() == width)
                found.append(pixmap);
    return found;
}

inline QGraphicsPixmapItem *markerItem(const QGraphicsScene *scene)
{
    const QList<QGraphicsPixmapItem *> found = pixmapItems(scene, markerSize);
    return found.size() == 1 ? found.first() : nullptr;
}

inline QList<QGraphicsLineItem *> lineItems(const QGraphicsScene *scene)
{
    QList<QGraphicsLineItem *> found;
    for (QGraphicsItem *item : scene->items(Qt::AscendingOrder))
        if (auto *line = qgraphicsitem_cast<QGraphicsLineItem *>(item))
            found.append(line);
    return found;
}

#endif
