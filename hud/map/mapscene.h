#ifndef MAPSCENE_H
#define MAPSCENE_H

#include <QImage>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>

class QGraphicsPixmapItem;
class QGraphicsScene;
class QGraphicsView;

// One point of a map, as kept in its map file.
struct mapPoint
{
    QString name;
    double x = 0;
    double y = 0;
    double z = 0;
    bool showText = true;
    QString imageName; // file in "icons/" without ".png"; empty means no image
    float scale = 1.0f;
    int fontSize = 12;
};

// The model and drawing behind the map overlay: the map files in "maps/", the scene
// with background, points and player marker, the path trace and the edit operations.
// Coordinates are the game's x, y, z; y is kept and saved but never drawn.
class mapScene
{
public:
    explicit mapScene(QGraphicsView *view);
    ~mapScene();
    mapScene(const mapScene &) = delete;
    mapScene &operator=(const mapScene &) = delete;

    QString currentMapFriendly() const { return mapFriendly; }
    QString currentMapFile() const { return mapFile; }

    void zoomIn();
    void zoomOut();

    void setBackgroundX(int x);
    void setBackgroundY(int y);
    void setBackgroundScaleX(int percent);
    void setBackgroundScaleY(int percent);
    int backgroundX() const;
    int backgroundY() const;
    float backgroundScaleX() const;
    float backgroundScaleY() const;

    void startTrace() { tracing = true; }
    void stopTrace() { tracing = false; }

    void updatePlayerPosition(double x, double y, double z, bool centre);
    void movePlayerMarker(double x, double z);
    void addTraceLine(double x, double y, double z, double prevX, double prevY, double prevZ);

    void listMaps();
    void addPointItem(const mapPoint &point);
    void addPointAtPlayer(QString name, bool showText, QString imageName, float scale, int fontSize);
    void newMap(QString friendlyName, QString fileName, int orientation, double x, double y, double z);
    bool loadMap(QString friendlyName);
    void saveMap();
    void saveBackgroundImage();

    // Writes the map file to `path`; the old file stays whole when the write fails.
    bool writeMapFile(const QString &path) const;

    // Scene position of a game position under the current orientation.
    QPointF scenePosition(double x, double z) const;

    // Reads one point line of a map file; false for a line with fewer than four fields.
    static bool readPointLine(const QString &line, mapPoint &point);
    static QString pointLine(const mapPoint &point);

    // Truncation toward zero that stays defined for huge values and NaN from outside text.
    static int truncateToInt(double d);

    // A name that, put into a path below a folder, stays in that folder.
    static bool isPlainName(const QString &name);

    QStringList mapList;
    double playerX = 0, playerY = 0, playerZ = 0;
    double scaleX = 1.0, scaleY = 1.0;
    double offsetX = 0, offsetY = 0;
    bool tracing = false;
    QString mapFriendly;
    QString mapFile;
    // Until a header or a blank map says otherwise, draw as the game's default orientation.
    int orientation = -90;
    QGraphicsView *view;
    QGraphicsScene *scene;
    QList<mapPoint> points;
    QGraphicsPixmapItem *playerMarker = nullptr;
    QImage backgroundImage;
    QGraphicsPixmapItem *backgroundItem = nullptr;

private:
    void clearScene();
    void createPlayerMarker(double x, double z);
    void createBackground();
    // The background's drawn size under the current scales; false when there is none to draw.
    bool backgroundExtent(QSize &extent) const;
    void applyBackgroundScale();
};

#endif
