#include "hud/map/mapscene.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QPainter>
#include <QPen>
#include <QRegExp>
#include <QTextStream>
#include <QTransform>

#include <cmath>

#include "common/boundedline.h"
#include "common/savefile.h"

namespace {

// A point line holds a name and an image name typed in the add-point dialog, three
// coordinates, a flag, a scale and a font size: a real one stays within a few hundred
// characters. A longer line is no map line, and its name would be laid out as a label at
// every reload, which a file whose header never names the map gets at every tracking tick.
constexpr int maxMapLineLength = 4096;

QString mapsFolder()
{
    return QDir::currentPath() + "/maps/";
}
QString iconsFolder()
{
    return QDir::currentPath() + "/icons/";
}

QString number6(double d)
{
    return QString::number(d, 'g', 6);
}

QFont labelFont(int size)
{
    return QFont("Courier", size, QFont::Bold, true);
}

// The scene rect comes from map files and scales; an absurd one must not make "Save Image"
// allocate gigabytes for one picture.
bool isDrawableSize(const QSize &size)
{
    constexpr qint64 maxSide = 32767;
    constexpr qint64 maxPixels = qint64(1) << 28;
    return size.width() > 0 && size.height() > 0 && size.width() <= maxSide && size.height() <= maxSide &&
           qint64(size.width()) * size.height() <= maxPixels;
}

// Whether `t` draws a pixel smaller than one pixel of the device along either axis.
bool shrinks(const QTransform &t)
{
    return std::hypot(t.m11(), t.m12()) < 1 || std::hypot(t.m21(), t.m22()) < 1;
}

// A shrunk background is a copy drawn at its own size, where sampling is exact and keeps its
// pixels sharp. The view's zoom may shrink it again, and sampling then drops its thin lines, so
// the painter interpolates whenever it is drawn smaller; the copy itself stays as it is.
class backgroundPixmapItem : public QGraphicsPixmapItem
{
public:
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override
    {
        if (transformationMode() == Qt::SmoothTransformation || !shrinks(painter->deviceTransform())) {
            QGraphicsPixmapItem::paint(painter, option, widget);
            return;
        }
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->drawPixmap(offset(), pixmap());
        painter->restore();
    }
};

} // namespace

int mapScene::truncateToInt(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= 2147483647.0)
        return 2147483647;
    if (d <= -2147483648.0)
        return -2147483647 - 1;
    return int(d);
}

mapScene::mapScene(QGraphicsView *view) : view(view), scene(new QGraphicsScene())
{
    createPlayerMarker(0, 0);
    view->setScene(scene);
    listMaps();
    if (!mapList.isEmpty())
        loadMap(mapList.first());
}

mapScene::~mapScene()
{
    if (view && view->scene() == scene)
        view->setScene(nullptr);
    // Before the first map the marker is in no scene, so nothing else would delete it.
    if (playerMarker && !playerMarker->scene())
        delete playerMarker;
    delete scene;
}

void mapScene::zoomIn()
{
    view->scale(1.2, 1.2);
}

void mapScene::zoomOut()
{
    view->scale(0.8, 0.8);
}

// Before the first map there is no background item to move or scale; the value is only stored.
void mapScene::setBackgroundX(int x)
{
    offsetX = x;
    if (backgroundItem)
        backgroundItem->setPos(offsetX, offsetY);
}

void mapScene::setBackgroundY(int y)
{
    offsetY = y;
    if (backgroundItem)
        backgroundItem->setPos(offsetX, offsetY);
}

void mapScene::setBackgroundScaleX(int percent)
{
    scaleX = percent / 100.0;
    applyBackgroundScale();
}

void mapScene::setBackgroundScaleY(int percent)
{
    scaleY = percent / 100.0;
    applyBackgroundScale();
}

int mapScene::backgroundX() const
{
    return truncateToInt(offsetX);
}
int mapScene::backgroundY() const
{
    return truncateToInt(offsetY);
}
float mapScene::backgroundScaleX() const
{
    return float(scaleX);
}
float mapScene::backgroundScaleY() const
{
    return float(scaleY);
}

QPointF mapScene::scenePosition(double x, double z) const
{
    if (orientation == 0 || orientation == 90 || orientation == -90)
        return QPointF(x, -z);
    return QPointF(x, z);
}

void mapScene::updatePlayerPosition(double x, double y, double z, bool centre)
{
    if (tracing)
        addTraceLine(x, y, z, playerX, playerY, playerZ);
    playerX = x;
    playerY = y;
    playerZ = z;
    movePlayerMarker(x, z);
    if (centre)
        view->centerOn(playerMarker->pos());
}

void mapScene::movePlayerMarker(double x, double z)
{
    playerMarker->setPos(scenePosition(x, z));
}

void mapScene::addTraceLine(double x, double y, double z, double prevX, double prevY, double prevZ)
{
    Q_UNUSED(y);
    Q_UNUSED(prevY);
    const QPen pen(QBrush(Qt::black, Qt::SolidPattern), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    scene->addLine(QLineF(scenePosition(x, z), scenePosition(prevX, prevZ)), pen);
}

void mapScene::listMaps()
{
    mapList.clear();
    const QDir dir(mapsFolder());
    // Not anchored, and "." is any character: "Old.csv.bak" lists as "Old".
    QRegExp pattern("(.*).csv", Qt::CaseInsensitive, QRegExp::RegExp);
    const QStringList entries = dir.entryList();
    for (const QString &entry : entries) {
        if (pattern.indexIn(entry) != -1)
            mapList.append(pattern.cap(1));
    }
}

void mapScene::addPointItem(const mapPoint &point)
{
    const QPointF pos = scenePosition(point.x, point.z);
    if (!point.imageName.isEmpty()) {
        const QImage image(iconsFolder() + point.imageName + ".png");
        if (!image.isNull()) {
            QGraphicsPixmapItem *item = scene->addPixmap(QPixmap::fromImage(image));
            item->setScale(point.scale);
            item->setPos(pos);
        }
    }
    if (point.showText) {
        QGraphicsTextItem *label = scene->addText(QString(), labelFont(point.fontSize));
        label->setPlainText(point.name);
        label->setPos(pos.x() - 4 * point.name.length(), pos.y() + 9);
    }
}

void mapScene::addPointAtPlayer(QString name, bool showText, QString imageName, float scale, int fontSize)
{
    mapPoint point;
    point.name = name;
    point.x = playerX;
    point.y = playerY;
    point.z = playerZ;
    point.showText = showText;
    point.imageName = imageName;
    point.scale = scale;
    point.fontSize = fontSize;
    addPointItem(point);
    points.append(point);
}

void mapScene::newMap(QString friendlyName, QString fileName, int orientation, double x, double y, double z)
{
    Q_UNUSED(y);
    mapFriendly = friendlyName;
    mapFile = fileName;
    this->orientation = orientation;
    scaleX = scaleY = 5.0;
    offsetX = offsetY = -500;

    mapPoint origin;
    origin.name = "0-0";
    origin.imageName = QString();
    origin.fontSize = 8;
    points = {origin};

    clearScene();
    // Drawn without the label shift that a loaded point gets.
    QGraphicsTextItem *label = scene->addText(QString(), labelFont(8));
    label->setPlainText("0-0");
    label->setPos(0, 7);

    createPlayerMarker(x, z);
    backgroundImage = QImage(iconsFolder() + "Blank-background.png");
    createBackground();
    scene->addItem(playerMarker);
    scene->setSceneRect(scene->itemsBoundingRect());
}

bool mapScene::loadMap(QString friendlyName)
{
    const QString path = mapsFolder() + friendlyName + ".csv";
    if (!QFile::exists(path))
        return false;

    points.clear();
    clearScene();
    createPlayerMarker(0, 0);

    // A file that cannot be read counts as an empty one.
    QFile file(path);
    const bool readable = file.open(QIODevice::ReadOnly);
    QTextStream in(&file);

    QRegExp header("([^,]*),([^,]*),([^,]*),([^,]*),([^,]*),([^,]*),([^,]*)");
    QString line;
    // The pattern matches, at the line's start, exactly when the line holds six commas; any
    // other line would have it tried at every start in vain, at a cost quadratic in its length.
    if (readable && readBoundedLine(in, maxMapLineLength, line) && line.count(',') >= 6 &&
        header.indexIn(line) != -1) {
        mapFriendly = header.cap(1);
        mapFile = header.cap(2);
        orientation = header.cap(3).toInt();
        scaleX = header.cap(4).toFloat();
        scaleY = header.cap(5).toFloat();
        offsetX = header.cap(6).toFloat();
        offsetY = header.cap(7).toFloat();
    }

    backgroundImage = QImage(iconsFolder() + mapFriendly + "-background.png");
    if (backgroundImage.isNull())
        backgroundImage = QImage(iconsFolder() + "Blank-background.png");
    createBackground();

    while (readable && !in.atEnd()) {
        mapPoint point;
        if (readBoundedLine(in, maxMapLineLength, line) && readPointLine(line, point))
            points.append(point);
    }
    for (const mapPoint &point : qAsConst(points))
        addPointItem(point);

    scene->addItem(playerMarker);
    scene->setSceneRect(scene->itemsBoundingRect());
    view->show();
    return true;
}

bool mapScene::readPointLine(const QString &line, mapPoint &point)
{
    // As for the header: three commas or no match anywhere, so the search runs only where it
    // succeeds at the start.
    QRegExp pattern("([^,]*),([^,]*),([^,]*),(.*)");
    if (line.count(',') < 3 || pattern.indexIn(line) == -1)
        return false;

    point = mapPoint();
    point.name = pattern.cap(1);
    point.x = pattern.cap(2).toDouble();
    point.y = pattern.cap(3).toDouble();
    point.imageName = point.name;

    // The optional fields are taken from the left; each missing one keeps its default.
    QString rest = pattern.cap(4);
    int comma = rest.indexOf(',');
    if (comma < 0) {
        point.z = rest.toDouble();
        return true;
    }
    point.z = rest.left(comma).toDouble();
    rest = rest.mid(comma + 1);
    comma = rest.indexOf(',');
    if (comma < 0) {
        point.showText = rest == "true";
        return true;
    }
    point.showText = rest.left(comma) == "true";
    rest = rest.mid(comma + 1);
    comma = rest.indexOf(',');
    if (comma < 0) {
        point.imageName = rest;
        return true;
    }
    point.imageName = rest.left(comma);
    rest = rest.mid(comma + 1);
    comma = rest.indexOf(',');
    if (comma < 0) {
        point.scale = float(rest.toDouble());
        return true;
    }
    point.scale = float(rest.left(comma).toDouble());
    point.fontSize = rest.mid(comma + 1).toInt();
    return true;
}

QString mapScene::pointLine(const mapPoint &point)
{
    return QStringList{point.name,
                       number6(point.x),
                       number6(point.y),
                       number6(point.z),
                       point.showText ? "true" : "false",
                       point.imageName,
                       number6(double(point.scale)),
                       QString::number(point.fontSize)}
        .join(',');
}

bool mapScene::isPlainName(const QString &name)
{
    return !name.contains('/') && !name.contains('\\');
}

void mapScene::saveMap()
{
    // A map name from outside text must not steer the proposed file out of "maps/".
    const QString start = mapsFolder() + (isPlainName(mapFriendly) ? mapFriendly + ".csv" : QString());
    // Owned by the overlay, so that it opens above a stay-on-top overlay rather than under it.
    QWidget *owner = view ? view->window() : nullptr;
    const QString path = QFileDialog::getSaveFileName(
        owner, QCoreApplication::translate("mapScene", "Save the map file for") + mapFriendly, start,
        "*.csv");
    if (path.isEmpty())
        return;
    writeMapFile(path);
}

bool mapScene::writeMapFile(const QString &path) const
{
    saveFile file(path);
    if (!file.isOpen())
        return false;
    QTextStream out(file.device());
    out << QStringList{mapFriendly,     mapFile,         QString::number(orientation),
                       number6(scaleX), number6(scaleY), number6(offsetX),
                       number6(offsetY)}
               .join(',')
        << Qt::endl;
    for (const mapPoint &point : points)
        out << pointLine(point) << Qt::endl;
    return file.commit(out);
}

void mapScene::saveBackgroundImage()
{
    // The map's name may come from a map file or the game's player data.
    if (!isPlainName(mapFriendly))
        return;
    const QRectF rect = scene->sceneRect();
    const QSize size = rect.size().toSize();
    if (!isDrawableSize(size))
        return;
    QImage image(size, QImage::Format_ARGB32);
    if (image.isNull())
        return;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // At the scene's own size: stretched to the rounded image size, a scene rect a fraction of
    // a pixel off whole would resample the background and lose or double a line.
    scene->render(&painter, QRectF(QPointF(0, 0), rect.size()), rect, Qt::KeepAspectRatio);
    painter.end();

    // A failed write keeps the previous background.
    saveFile file(iconsFolder() + mapFriendly + "-background.png");
    if (!file.isOpen())
        return;
    file.commit(image.save(file.device(), "PNG"));
}

void mapScene::clearScene()
{
    // A marker that never entered the scene is not deleted by clear().
    if (playerMarker && !playerMarker->scene())
        delete playerMarker;
    scene->clear();
    playerMarker = nullptr;
    backgroundItem = nullptr;
}

void mapScene::createPlayerMarker(double x, double z)
{
    playerMarker = new QGraphicsPixmapItem(QPixmap::fromImage(QImage(iconsFolder() + "PlayerTracker.png")));
    playerMarker->setScale(0.12);
    movePlayerMarker(x, z);
}

bool mapScene::backgroundExtent(QSize &extent) const
{
    const double width = backgroundImage.width() * scaleX;
    const double height = backgroundImage.height() * scaleY;
    // NaN fails both tests; an extent beyond an int has no truncated size to draw at.
    if (!(width >= 1 && height >= 1 && width < 2147483648.0 && height < 2147483648.0))
        return false;
    extent = QSize(int(width), int(height));
    return true;
}

// A shrunk background is a copy scaled smoothly once per change of scale and drawn as it is:
// the painter samples at paint time and would drop thin lines. An enlarged one is drawn through
// the item's transform, since a copy at a high scale would take hundreds of megabytes. No copy
// is larger than the image: where one of the scaled size would be, only the shrunk axis is
// copied and the other one is enlarged by the transform.
void mapScene::applyBackgroundScale()
{
    if (!backgroundItem)
        return;
    QSize extent;
    if (backgroundImage.isNull() || !backgroundExtent(extent)) {
        backgroundItem->setPixmap(QPixmap());
        backgroundItem->setTransform(QTransform());
        return;
    }
    const QSize image = backgroundImage.size();
    QSize held = extent;
    if (qint64(extent.width()) * extent.height() > qint64(image.width()) * image.height())
        held = extent.boundedTo(image);
    // The held size alone decides the content, so an unchanged one needs no new copy.
    if (backgroundItem->pixmap().size() != held)
        backgroundItem->setPixmap(QPixmap::fromImage(
            held == image ? backgroundImage
                          : backgroundImage.scaled(held, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    const bool enlarged = held != extent;
    backgroundItem->setTransformationMode(enlarged ? Qt::SmoothTransformation : Qt::FastTransformation);
    // The truncated extent, as a scaled copy of that size would have covered.
    backgroundItem->setTransform(QTransform::fromScale(double(extent.width()) / held.width(),
                                                       double(extent.height()) / held.height()));
}

void mapScene::createBackground()
{
    backgroundItem = new backgroundPixmapItem();
    applyBackgroundScale();
    backgroundItem->setPos(offsetX, offsetY);
    backgroundItem->setZValue(-5000);
    scene->addItem(backgroundItem);
}
