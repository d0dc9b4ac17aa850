#ifndef MAPFIXTURE_H
#define MAPFIXTURE_H

#include "testsupport.h"

#include <QGraphicsItem>
#include <QGraphicsLineItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QImage>
#include <QList>
#include <QRegion>

#include <cstdlib>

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

// White, crossed by black lines one pixel wide as a drawn map is: the detail that sampling
// loses when the image is shown smaller than it is.
inline QImage linedImage(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            if (i % 5 == 2 || j % 7 == 3)
                image.setPixel(i, j, qRgb(0, 0, 0));
    return image;
}

// Far below the quarter of the range that one lost line of linedImage() costs at 25 %.
constexpr int fewGreyLevels = 8;

// The largest difference in grey level between `expected` and what `shown` holds where
// `expected` stands with its top-left at `at`. Pixels in `skip` or beyond `shown` are not
// compared; -1 when none is.
inline int greyDistance(const QImage &shown, const QImage &expected, QPoint at,
                        const QRegion &skip = QRegion())
{
    int worst = -1;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const QPoint p = at + QPoint(x, y);
            if (!shown.rect().contains(p) || skip.contains(p))
                continue;
            worst = qMax(worst, std::abs(qGray(shown.pixel(p)) - qGray(expected.pixel(x, y))));
        }
    return worst;
}

// Where the items above the background cover `rect` of the scene, in the coordinates of that rect.
inline QRegion itemsOver(const QGraphicsScene *scene, const QRectF &rect)
{
    QRegion covered;
    for (QGraphicsItem *item : scene->items(rect))
        if (item->zValue() > -5000)
            covered +=
                item->sceneBoundingRect().translated(-rect.topLeft()).toAlignedRect().adjusted(-1, -1, 1, 1);
    return covered;
}

// How far what `view` shows, centred on the background, is from `expected` drawn at `pos`.
inline int shownDistance(QGraphicsView *view, const QImage &expected, QPointF pos)
{
    view->centerOn(QRectF(pos, expected.size()).center());
    const QRectF visible = view->mapToScene(view->viewport()->rect()).boundingRect();
    const QPoint origin = view->mapFromScene(visible.topLeft());
    return greyDistance(view->viewport()->grab().toImage(), expected, view->mapFromScene(pos),
                        itemsOver(view->scene(), visible).translated(origin));
}

// How far the scene as "Save Image" wrote it is from `expected` drawn at `pos`.
inline int savedDistance(const QImage &saved, const QGraphicsScene *scene, const QImage &expected,
                         QPointF pos)
{
    const QRectF rect = scene->sceneRect();
    return greyDistance(saved, expected, (pos - rect.topLeft()).toPoint(), itemsOver(scene, rect));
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
