/*
 * Tests a map scene that reads CSV maps, draws background, labels, images, player marker and trace
 * into a QGraphicsScene, and writes maps and background images back to disk. A typical test fills
 * a temporary working folder with icons and map files and then builds a mapScene on a view, in
 * that order, because the constructor lists the maps folder and loads the first map it finds. It
 * then calls the scene's methods and compares its fields, the items in its scene, the pixels a
 * view shows or the bytes of a written file. Tests with a matching _data slot run once for each
 * row, with a new folder and scene each time. The file dialog of saveMap blocks, so its answer is
 * scheduled before the call.
 */
#include "hud/map/mapscene.h"
#include "mapfixture.h"

#include <QApplication>
#include <QFileDialog>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// QList<mapPoint> is a column type of writeMapFile_data, and QTest keeps column values in
// QVariants, which need the element type declared to the meta-type system.
Q_DECLARE_METATYPE(mapPoint)

class TestMapScene : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the tests through the meta-object: private slots are run as tests, except that
    // a slot ending in _data supplies the rows for the slot of the same name. A new test must
    // therefore be declared here, not just defined below.
    void readPointLine_data();
    void readPointLine();
    void loadMapHeader_data();
    void loadMapHeader();
    void loadMissingMapChangesNothing();
    void listMaps_data();
    void listMaps();
    void constructorLoadsFirstMap();
    void constructorWithoutMaps();
    void placement_data();
    void placement();
    void missingImagesStillDrawLabels();
    void newMapBuildsBlankMap();
    void savedBlankMapReloadsLabelShifted();
    void writeMapFile_data();
    void writeMapFile();
    void writeRoundTrip();
    void writeToUnopenableFileReportsFailure();
    void saveMapAsksForFile();
    void saveMapCancelled();
    void traceSegments();
    void zoomMultiplies();
    void backgroundEdits();
    void backgroundEditsBeforeAnyMap();
    void saveBackgroundImage();
    void saveBackgroundImageRefusesEscapingName_data();
    void saveBackgroundImageRefusesEscapingName();
    void hugeHeaderValuesStayDefined();
    void largeBackgroundAtHighScale_data();
    void largeBackgroundAtHighScale();
    void shrunkBackgroundKeepsItsLines_data();
    void shrunkBackgroundKeepsItsLines();
    void zoomedOutBackgroundKeepsItsLines_data();
    void zoomedOutBackgroundKeepsItsLines();
};

namespace {

// The map that loadMapHeader falls back on: orientation 0, scales 2 and 3, offsets 10 and 20. The
// scales and offsets differ from one another, so a mix-up of two of them shows. The list `base` in
// loadMapHeader_data repeats the four numbers and must change with them.
const char baseMap[] = "Base,BaseFile,0,2,3,10,20\nBasePoint,1,2,3\n";

// White, with `count` upright black lines one pixel wide, `spacing` apart.
QImage uprightLines(int count, int spacing, int height)
{
    // Each line sits in the middle of its own strip, so none touches the image's edge. With a
    // spacing of 25 the lines stand at x = 12, 37, 62 and so on, and 40 of them make an image 1000
    // pixels wide.
    QImage image(count * spacing, height, QImage::Format_RGB32);
    // A new QImage of this kind holds uninitialised pixels, so the white has to be filled in
    // before the lines are drawn.
    image.fill(Qt::white);
    for (int i = 0; i < count; ++i)
        for (int y = 0; y < height; ++y)
            image.setPixel(i * spacing + spacing / 2, y, qRgb(0, 0, 0));
    return image;
}

// The lines that `row` of `shown` crosses between `from` and `to`: runs of pixels that are not
// white, a few grey levels of blur aside.
int linesCrossed(const QImage &shown, int row, int from, int to)
{
    // Counts the starts of dark runs, so a line blurred over several pixels still counts once. A
    // line that vanished is not counted, and two lines that ran together with no near-white pixel
    // between them count as one; both make the result smaller than the number drawn.
    int lines = 0;
    bool inLine = false;
    // The range is cut to the image, as callers pass edges computed from scene coordinates; `to`
    // itself is not looked at. An empty range gives 0.
    for (int x = qMax(from, 0); x < qMin(to, shown.width()); ++x) {
        const bool dark = qGray(shown.pixel(x, row)) < 255 - fewGreyLevels;
        // Adds 1 at the first dark pixel after a light one. A run that is already dark at `from`
        // counts too, since inLine starts out false.
        lines += dark && !inLine;
        inLine = dark;
    }
    return lines;
}

} // namespace

void TestMapScene::readPointLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("z");
    QTest::addColumn<bool>("showText");
    QTest::addColumn<QString>("imageName");
    QTest::addColumn<float>("scale");
    QTest::addColumn<int>("fontSize");

    QTest::newRow("all eight fields") << "Gate,1.5,-2,3.25,false,tower,0.5,9" << true << "Gate" << 1.5 << -2.0
                                      << 3.25 << false << "tower" << 0.5f << 9;
    // With just a name and coordinates, the image name is taken from the point's name, the text is
    // shown, the scale is 1 and the font size 12.
    QTest::newRow("four fields take the defaults")
        << "Well,1,2,3" << true << "Well" << 1.0 << 2.0 << 3.0 << true << "Well" << 1.0f << 12;
    QTest::newRow("five fields") << "Well,1,2,3,false" << true << "Well" << 1.0 << 2.0 << 3.0 << false
                                 << "Well" << 1.0f << 12;
    // Anything but the exact word "true" reads as false, so "True" hides the text.
    QTest::newRow("show text is case-sensitive")
        << "Well,1,2,3,True,img,1,8" << true << "Well" << 1.0 << 2.0 << 3.0 << false << "img" << 1.0f << 8;
    QTest::newRow("six fields") << "Well,1,2,3,true,img" << true << "Well" << 1.0 << 2.0 << 3.0 << true
                                << "img" << 1.0f << 12;
    QTest::newRow("seven fields") << "Well,1,2,3,true,img,0.25" << true << "Well" << 1.0 << 2.0 << 3.0 << true
                                  << "img" << 0.25f << 12;
    // An empty image field is not the same as an absent one: it stays empty instead of taking the
    // point's name, which is how a point without an image is stored.
    QTest::newRow("empty image field")
        << "0-0,0,0,0,true,,1,8" << true << "0-0" << 0.0 << 0.0 << 0.0 << true << "" << 1.0f << 8;
    // A surplus field spoils the font size: it reads as 0, neither the 12 in the eighth field nor
    // the default.
    QTest::newRow("nine fields give font size 0")
        << "A,1,2,3,true,i,2,12,x" << true << "A" << 1.0 << 2.0 << 3.0 << true << "i" << 2.0f << 0;
    // There is no quoting, so the fields shift by one: x is read from " North" and becomes 0, y is
    // 1, z is 2, and the "3" lands in the show-text field, where it counts as false.
    QTest::newRow("comma in name cuts it")
        << "Town, North,1,2,3" << true << "Town" << 0.0 << 1.0 << 2.0 << false << "Town" << 1.0f << 12;
    // The defaults stand in for absent fields, not for unreadable ones: "big" gives scale 0 rather
    // than 1, and "huge" gives font size 0 rather than 12.
    QTest::newRow("no numbers read as 0")
        << "P,abc,,z,true,i,big,huge" << true << "P" << 0.0 << 0.0 << 0.0 << true << "i" << 0.0f << 0;
    // A name and three coordinates are the least a point needs. The remaining columns of a refused
    // row are fillers that readPointLine never compares.
    QTest::newRow("three fields skipped")
        << "Well,1,2" << false << "" << 0.0 << 0.0 << 0.0 << true << "" << 1.0f << 12;
    QTest::newRow("empty line skipped") << "" << false << "" << 0.0 << 0.0 << 0.0 << true << "" << 1.0f << 12;
}

void TestMapScene::readPointLine()
{
    QFETCH(QString, line);
    QFETCH(bool, ok);

    mapPoint point;
    QCOMPARE(mapScene::readPointLine(line, point), ok);
    // A refused line makes no promise about the contents of `point`, so the test ends here.
    if (!ok)
        return;
    QTEST(point.name, "name");
    QTEST(point.x, "x");
    QTEST(point.y, "y");
    QTEST(point.z, "z");
    QTEST(point.showText, "showText");
    QTEST(point.imageName, "imageName");
    QTEST(point.scale, "scale");
    QTEST(point.fontSize, "fontSize");
}

void TestMapScene::loadMapHeader_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("friendly");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QList<double>>("background"); // scale x, scale y, offset x, offset y
    QTest::addColumn<QStringList>("pointNames");

    // The scales and offsets of baseMap, expected wherever a row's header is not accepted and the
    // earlier map's values stay in force.
    const QList<double> base{2, 3, 10, 20};
    QTest::newRow("header names the map, not the file name")
        << QByteArray("Town,TownFile,180,0.5,0.25,-100,50\nA,1,2,3\nB,4,5,6\n") << "Town"
        << "TownFile" << 180 << QList<double>{0.5, 0.25, -100, 50} << QStringList{"A", "B"};
    // The carriage return must not stick to the last field of a line: offset y still reads as 7,
    // and the point line still ends in a valid font size.
    QTest::newRow("carriage returns")
        << QByteArray("Town,TownFile,90,1,1,0,7\r\nA,1,2,3,true,img,1,8\r\n") << "Town"
        << "TownFile" << 90 << QList<double>{1, 1, 0, 7} << QStringList{"A"};
    QTest::newRow("eighth header field ignored") << QByteArray("Town,F,0,1,1,0,5,extra\n") << "Town"
                                                 << "F" << 0 << QList<double>{1, 1, 0, 5} << QStringList{};
    // A header needs seven fields. The short first line is still used up as the header: with its
    // six fields it could pass for a point called "Town", but only "A" is expected in the list.
    QTest::newRow("six header fields keep the previous map's")
        << QByteArray("Town,F,0,1,1,0\nA,1,2,3\n") << "Base"
        << "BaseFile" << 0 << base << QStringList{"A"};
    QTest::newRow("empty file keeps the previous header") << QByteArray() << "Base"
                                                          << "BaseFile" << 0 << base << QStringList{};
    // Unreadable or empty numbers become 0 one by one and do not reject the header: "north" gives
    // orientation 0, "x" scale 0 and the empty field offset 0, while 1.5 and -2 are kept.
    QTest::newRow("header numbers that are no numbers")
        << QByteArray("Town,F,north,x,1.5,,-2\n") << "Town"
        << "F" << 0 << QList<double>{0, 1.5, 0, -2} << QStringList{};
    QTest::newRow("malformed point lines skipped")
        << QByteArray("T,F,0,1,1,0,0\nA,1\n\nB,1,2,3\nC,1,2\n") << "T"
        << "F" << 0 << QList<double>{1, 1, 0, 0} << QStringList{"B"};

    // No line of a real map comes near 4096 characters; longer ones are left out whole, and the
    // lines after them read as usual.
    const QByteArray pad16k(16 * 1024, 'x');
    // Together with ",1,2,3", which is 6 characters, this name makes a line of exactly 4096
    // characters, the longest that is still read. One more "n" makes 4097, and that line is
    // dropped.
    const QByteArray longName(4096 - 6, 'n');
    // The dropped line still stands for the header, so the line after it is read as a point and
    // not tried as a header in its place.
    QTest::newRow("16 KB line without commas as header") << pad16k + "\nA,1,2,3\n"
                                                         << "Base"
                                                         << "BaseFile" << 0 << base << QStringList{"A"};
    // The first seven fields alone would make a good header, so this row fails if a long line is
    // cut at the limit and its beginning used.
    QTest::newRow("over-long header that would match") << "Town,F,0,1,1,0,5," + pad16k + "\nA,1,2,3\n"
                                                       << "Base"
                                                       << "BaseFile" << 0 << base << QStringList{"A"};
    // Covers a long line that would parse as a point, one without commas, and a last line without
    // a line end, which must still be read as point "C".
    QTest::newRow("over-long point line skipped")
        << "T,F,0,1,1,0,0\n" + pad16k + ",1,2,3\nB,1,2,3\n" + pad16k + "\nC,4,5,6"
        << "T"
        << "F" << 0 << QList<double>{1, 1, 0, 0} << QStringList{"B", "C"};
    QTest::newRow("point line at the limit read")
        << "T,F,0,1,1,0,0\n" + longName + ",1,2,3\n" + longName + "n,1,2,3\nB,1,2,3\n"
        << "T"
        << "F" << 0 << QList<double>{1, 1, 0, 0} << QStringList{QString(longName), "B"};
    // Three megabytes of commas have far more than seven fields, so nothing but the length limit
    // keeps this from being taken as a header of empty values.
    QTest::newRow("one huge line") << QByteArray(3 * 1024 * 1024, ',') << "Base"
                                   << "BaseFile" << 0 << base << QStringList{};
}

void TestMapScene::loadMapHeader()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<double>, background);
    QFETCH(QStringList, pointNames);

    workingFolder folder;
    writeMapIcons(folder);
    // "Base" sorts before "Other", so the constructor loads it first and its header is in place
    // when the row's content is loaded over it.
    folder.write("maps/Base.csv", baseMap);
    folder.write("maps/Other.csv", content);
    QGraphicsView view;
    mapScene map(&view);
    QCOMPARE(map.currentMapFriendly(), QString("Base"));

    QVERIFY(map.loadMap("Other"));
    // QTEST compares with the named column of the current row, which is why these columns have no
    // QFETCH above.
    QTEST(map.currentMapFriendly(), "friendly");
    QTEST(map.currentMapFile(), "file");
    QTEST(map.orientation, "orientation");
    QCOMPARE(map.scaleX, background[0]);
    QCOMPARE(map.scaleY, background[1]);
    QCOMPARE(map.offsetX, background[2]);
    QCOMPARE(map.offsetY, background[3]);
    QStringList names;
    for (const mapPoint &point : map.points)
        names.append(point.name);
    QCOMPARE(names, pointNames);

    // The scene is rebuilt: background, one marker and the new map's labels only.
    QCOMPARE(map.backgroundItem->pos(), QPointF(background[2], background[3]));
    QCOMPARE(map.backgroundItem->zValue(), -5000.0);
    QVERIFY(markerItem(map.scene));
    // The earlier map's points must go even when its header is kept, as in the rows with a short
    // or empty header.
    QVERIFY(!labelItem(map.scene, "BasePoint"));
    QCOMPARE(map.scene->sceneRect(), map.scene->itemsBoundingRect());
}

void TestMapScene::loadMissingMapChangesNothing()
{
    workingFolder folder;
    writeMapIcons(folder);
    folder.write("maps/Base.csv", baseMap);
    QGraphicsView view;
    mapScene map(&view);
    // Counted before the failed load, so that a scene cleared or partly rebuilt by loadMap would
    // show.
    const int items = map.scene->items().size();

    QVERIFY(!map.loadMap("Nowhere"));
    QCOMPARE(map.currentMapFriendly(), QString("Base"));
    QCOMPARE(map.points.size(), 1);
    QCOMPARE(map.scene->items().size(), items);
}

void TestMapScene::listMaps_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("expected");

    // The extension matches in any case and is cut from the name, and the order ignores case too:
    // by character code "cave" would come after "Town".
    QTest::newRow("csv files by name, any case")
        << QStringList{"Town.csv", "cave.CSV", "notes.txt", "Abbey.Csv"}
        << QStringList{"Abbey", "cave", "Town"};
    // The match behaves like "any character, then csv" anywhere in the name, with the name cut
    // where the match starts: "mapcsv.txt" matches at "pcsv" and leaves "ma", and "Xcsv" leaves an
    // empty name. The order is that of the file names, so the empty name from "Xcsv" comes last.
    QTest::newRow("unanchored pattern")
        << QStringList{"Old.csv.bak", "Xcsv", "mapcsv.txt"} << QStringList{"ma", "Old", ""};
    QTest::newRow("folders are entries too")
        << QStringList{"Sub.csv/", "Town.csv"} << QStringList{"Sub", "Town"};
    QTest::newRow("empty folder") << QStringList{} << QStringList{};
}

void TestMapScene::listMaps()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, expected);

    workingFolder folder;
    QDir().mkpath(folder.filePath("maps"));
    for (const QString &entry : entries) {
        // A trailing slash in the data asks for a folder instead of a file.
        if (entry.endsWith('/'))
            QDir().mkpath(folder.filePath("maps/" + entry));
        else
            folder.write("maps/" + entry, "");
    }
    QGraphicsView view;
    // The files are empty and there are no icons, so the constructor also has to cope with loading
    // a first map that has no content.
    mapScene map(&view);
    QCOMPARE(map.mapList, expected);
}

void TestMapScene::constructorLoadsFirstMap()
{
    workingFolder folder;
    writeMapIcons(folder);
    // "Beta" is written first and would also sort first by character code, so "alpha" can only
    // come first through an order that ignores case.
    folder.write("maps/Beta.csv", "Beta,B,0,1,1,0,0\nBetaPoint,0,0,0\n");
    folder.write("maps/alpha.csv", "alpha,A,0,1,1,0,0\nAlphaPoint,0,0,0\n");
    QGraphicsView view;
    mapScene map(&view);

    QCOMPARE(map.mapList, (QStringList{"alpha", "Beta"}));
    QCOMPARE(map.currentMapFriendly(), QString("alpha"));
    QCOMPARE(view.scene(), map.scene);
    QCOMPARE(labelTexts(map.scene), QStringList{"AlphaPoint"});
    QCOMPARE(map.playerMarker->scale(), 0.12);
}

void TestMapScene::constructorWithoutMaps()
{
    workingFolder folder;
    writeMapIcons(folder);
    QGraphicsView view;
    mapScene map(&view);

    QVERIFY(map.mapList.isEmpty());
    // Null rather than merely empty: no map has ever set a name.
    QVERIFY(map.currentMapFriendly().isNull());
    QVERIFY(map.scene->items().isEmpty());
    // The marker follows the player even before it is in a scene.
    map.updatePlayerPosition(3, 4, 5, false);
    QCOMPARE(map.playerMarker->pos(), QPointF(3, -5));
}

void TestMapScene::placement_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QPointF>("expected"); // scene position of the game position (10, 7, 20)

    // Game x becomes scene x, and game z becomes scene y; game y, here 7, has no effect on the
    // place. For 0, 90 and -90 the sign of z is turned, so 20 is drawn at -20; for the other
    // values tested, 180 and 45, it is kept.
    QTest::newRow("0") << 0 << QPointF(10, -20);
    QTest::newRow("90") << 90 << QPointF(10, -20);
    QTest::newRow("-90") << -90 << QPointF(10, -20);
    QTest::newRow("180") << 180 << QPointF(10, 20);
    QTest::newRow("45") << 45 << QPointF(10, 20);
}

void TestMapScene::placement()
{
    QFETCH(int, orientation);
    QFETCH(QPointF, expected);

    workingFolder folder;
    writeMapIcons(folder);
    folder.write("maps/Town.csv",
                 QString("Town,T,%1,1,1,0,0\nTower,10,7,20,true,dot,0.5,14\n").arg(orientation).toUtf8());
    QGraphicsView view;
    mapScene map(&view);

    const QList<QGraphicsPixmapItem *> images = pixmapItems(map.scene, dotSize);
    QCOMPARE(images.size(), 1);
    QCOMPARE(images[0]->pos(), expected);
    QCOMPARE(images[0]->scale(), 0.5);
    QCOMPARE(images[0]->zValue(), 0.0);

    QGraphicsTextItem *label = labelItem(map.scene, "Tower");
    QVERIFY(label);
    // A label is moved left by 4 for each character of its text and down by 9. "Tower" has 5
    // characters, so it stands 20 to the left of its point; "Camp" further down has 4 and stands
    // 16 to the left.
    QCOMPARE(label->pos(), expected + QPointF(-4 * 5, 9));
    QCOMPARE(label->font().family(), QString("Courier"));
    QCOMPARE(label->font().pointSize(), 14);
    QVERIFY(label->font().bold());
    QVERIFY(label->font().italic());

    // Every update while tracing adds a segment, the first one included, so two updates give two
    // lines. The update to the origin also fixes where the last segment has to end.
    map.startTrace();
    map.updatePlayerPosition(0, 0, 0, false);
    map.updatePlayerPosition(10, 7, 20, false);
    QCOMPARE(map.playerMarker->pos(), expected);
    const QList<QGraphicsLineItem *> lines = lineItems(map.scene);
    QCOMPARE(lines.size(), 2);
    const QLineF last = lines.last()->line();
    // A segment runs from the new position back to the previous one, not the other way round.
    QCOMPARE(last.p1(), expected);
    QCOMPARE(last.p2(), QPointF(0, 0));
    QCOMPARE(lines.last()->pen().width(), 2);
    QCOMPARE(lines.last()->pen().color(), QColor(Qt::black));
    QCOMPARE(lines.last()->pen().capStyle(), Qt::RoundCap);

    // A point added at the player is drawn at once and kept in file order.
    map.addPointAtPlayer("Camp", true, "dot", 1.5f, 10);
    QCOMPARE(map.points.size(), 2);
    QCOMPARE(map.points.last().x, 10.0);
    QCOMPARE(map.points.last().y, 7.0);
    QCOMPARE(map.points.last().z, 20.0);
    QCOMPARE(pixmapItems(map.scene, dotSize).size(), 2);
    QCOMPARE(labelItem(map.scene, "Camp")->pos(), expected + QPointF(-16, 9));
}

void TestMapScene::missingImagesStillDrawLabels()
{
    workingFolder folder;
    // Only the marker's image is written, so the lookups for the map's own background, the blank
    // one and the point images all find nothing.
    writeImage(folder, "PlayerTracker.png", markerSize, markerSize);
    folder.write("maps/Town.csv", "Town,T,0,1,1,0,0\nA,1,2,3,true,nosuch,1,8\nB,1,2,3,true,,1,8\n"
                                  "C,1,2,3,false,,1,8\n");
    QGraphicsView view;
    mapScene map(&view);

    // Neither map background nor blank background exists: an empty background item.
    QVERIFY(map.backgroundItem);
    QVERIFY(map.backgroundItem->pixmap().isNull());
    // A missing image does not cost "A" its label. "C" has none because its show-text field is
    // false.
    QCOMPARE(labelTexts(map.scene), (QStringList{"A", "B"}));
    int pixmaps = 0;
    for (QGraphicsItem *item : map.scene->items())
        pixmaps += qgraphicsitem_cast<QGraphicsPixmapItem *>(item) != nullptr;
    QCOMPARE(pixmaps, 2); // background and marker
}

void TestMapScene::newMapBuildsBlankMap()
{
    workingFolder folder;
    writeMapIcons(folder);
    folder.write("maps/Base.csv", baseMap);
    QGraphicsView view;
    mapScene map(&view);
    // This position differs from the one given to newMap below, so the checks at the end can tell
    // whether newMap overwrote the player's position.
    map.updatePlayerPosition(1, 2, 3, false);
    map.startTrace();

    // After the names and the orientation come the x, y and z at which the marker is placed. The 5
    // is y and has nothing to do with the background scale of 5, which a blank map gets anyway.
    map.newMap("Cave", "cave_file", -90, 30, 5, 40);
    QCOMPARE(map.currentMapFriendly(), QString("Cave"));
    QCOMPARE(map.currentMapFile(), QString("cave_file"));
    QCOMPARE(map.orientation, -90);
    QCOMPARE(map.backgroundScaleX(), 5.0f);
    QCOMPARE(map.backgroundY(), -500);
    QCOMPARE(map.points.size(), 1);
    QCOMPARE(map.points[0].name, QString("0-0"));
    QCOMPARE(map.points[0].fontSize, 8);
    QVERIFY(map.points[0].imageName.isEmpty());

    QCOMPARE(labelTexts(map.scene), QStringList{"0-0"});
    // A new map's first label stands at (0, 7), without the shift to the left that labels get when
    // they are loaded from a file.
    QCOMPARE(labelItem(map.scene, "0-0")->pos(), QPointF(0, 7));
    QCOMPARE(labelItem(map.scene, "0-0")->font().pointSize(), 8);
    QCOMPARE(markerItem(map.scene)->pos(), QPointF(30, -40));
    QCOMPARE(drawnSize(map.backgroundItem), QSizeF(5 * blankWidth, 5 * blankHeight));
    QCOMPARE(map.backgroundItem->pos(), QPointF(-500, -500));
    QCOMPARE(map.scene->sceneRect(), map.scene->itemsBoundingRect());
    // Tracing is on, yet moving the marker to the new map's start draws no segment.
    QVERIFY(lineItems(map.scene).isEmpty());

    // Player position and trace belong to the player, not to the map.
    QCOMPARE(map.playerX, 1.0);
    QCOMPARE(map.playerZ, 3.0);
    QVERIFY(map.tracing);
    QVERIFY(!QFile::exists(folder.filePath("maps/Cave.csv")));
}

void TestMapScene::savedBlankMapReloadsLabelShifted()
{
    workingFolder folder;
    writeMapIcons(folder);
    QGraphicsView view;
    mapScene map(&view);
    map.newMap("Cave", "cave_file", 0, 0, 0, 0);
    // writeMapFile does not create missing folders, and this working folder has no maps folder
    // yet.
    QDir().mkpath(folder.filePath("maps"));
    QVERIFY(map.writeMapFile(folder.filePath("maps/Cave.csv")));

    // The map was not on disk when the constructor made its list; loadMap finds it all the same.
    QVERIFY(map.loadMap("Cave"));
    // The usual label offset applies after a reload: 3 characters times 4 give -12, and 9 down,
    // instead of the (0, 7) of the new map.
    QCOMPARE(labelItem(map.scene, "0-0")->pos(), QPointF(-12, 9));
}

void TestMapScene::writeMapFile_data()
{
    QTest::addColumn<QList<mapPoint>>("points");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray header = "Cave,cave_file,-90,5,5,-500,-500\n";
    QTest::newRow("blank map") << QList<mapPoint>() << header + "0-0,0,0,0,true,,1,8\n";

    // Values with more digits than the file keeps. Six significant digits remain, with an exponent
    // where the number needs it: 1234.5678 becomes 1234.57 and 1234567 becomes 1.23457e+06, so
    // saving a map can move a far point slightly.
    mapPoint precise;
    precise.name = "Far";
    precise.x = 1234.5678;
    precise.y = 1234567;
    precise.z = -0.000123456789;
    precise.showText = false;
    precise.imageName = "dot";
    precise.scale = 0.01f;
    precise.fontSize = 20;
    QTest::newRow("six significant digits")
        << QList<mapPoint>{precise}
        << header + "0-0,0,0,0,true,,1,8\nFar,1234.57,1.23457e+06,-0.000123457,false,dot,0.01,20\n";
}

void TestMapScene::writeMapFile()
{
    QFETCH(QList<mapPoint>, points);
    QFETCH(QByteArray, expected);

    workingFolder folder;
    writeMapIcons(folder);
    QGraphicsView view;
    mapScene map(&view);
    map.newMap("Cave", "cave_file", -90, 0, 0, 0);
    // newMap has already put in the point "0-0", so the row's points follow it and the expected
    // text starts with that line.
    map.points.append(points);

    QVERIFY(map.writeMapFile(folder.filePath("out.csv")));
    QCOMPARE(folder.read("out.csv"), expected);
}

void TestMapScene::writeRoundTrip()
{
    // Each number here already has the form the writer gives it, with at most six significant
    // digits, so reading and writing must return the same bytes. An empty image field and a name
    // equal to the image name are both included, as the reader treats them differently from an
    // absent field.
    const QByteArray content = "Town,TownFile,180,0.5,2.25,-120.5,64\n"
                               "Gate,1.5,-2,3.25,false,dot,0.5,9\n"
                               "Well,-100,0,7,true,,1,12\n"
                               "Tower,1.23457e+06,0,0,true,Tower,2,20\n";
    workingFolder folder;
    writeMapIcons(folder);
    folder.write("maps/Town.csv", content);
    QGraphicsView view;
    mapScene map(&view);

    QVERIFY(map.writeMapFile(folder.filePath("maps/Town.csv")));
    QCOMPARE(folder.read("maps/Town.csv"), content);

    // A point added and saved comes back with the others.
    map.updatePlayerPosition(5, 6, 7, false);
    map.addPointAtPlayer("Camp", false, "", 0.25f, 4);
    QVERIFY(map.writeMapFile(folder.filePath("maps/Town.csv")));
    QVERIFY(map.loadMap("Town"));
    // The three points of the file and the added one. Its coordinates 5, 6, 7 are those of the
    // last updatePlayerPosition.
    QCOMPARE(map.points.size(), 4);
    QCOMPARE(mapScene::pointLine(map.points.last()), QString("Camp,5,6,7,false,,0.25,4"));
}

void TestMapScene::writeToUnopenableFileReportsFailure()
{
    workingFolder folder;
    writeMapIcons(folder);
    folder.write("maps/Town.csv", "Town,T,0,1,1,0,0\n");
    QGraphicsView view;
    mapScene map(&view);

    QVERIFY(!map.writeMapFile(folder.filePath("no/such/folder/Town.csv")));
    QVERIFY(!map.writeMapFile(folder.filePath("maps"))); // a folder, not a file
    QVERIFY(QFileInfo(folder.filePath("maps")).isDir());
    QCOMPARE(folder.read("maps/Town.csv"), QByteArray("Town,T,0,1,1,0,0\n"));
}

namespace {

// Answers the next modal file dialog, noting its caption and proposal: accepts the proposal
// (confirming its replacement) or cancels. The dialog fills in its folder asynchronously, so
// taking the proposal as it stands is the only answer that does not race with it.
void answerFileDialog(bool accept, QString *caption, QString *proposed, int attempts = 200)
{
    // The timer fires inside the event loop that the modal dialog runs, so this function has to be
    // called before saveMap, which does not return until the dialog closes. The two strings are
    // written through pointers and must outlive that call.
    QTimer::singleShot(10, [=] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            // Tries again every 10 ms until a file dialog is open, for about two seconds in all
            // with 200 attempts. If none appears, both strings stay empty and the caller's
            // comparisons fail.
            if (attempts > 0)
                answerFileDialog(accept, caption, proposed, attempts - 1);
            return;
        }
        *caption = dialog->windowTitle();
        const QStringList selected = dialog->selectedFiles();
        *proposed = selected.isEmpty() ? QString() : selected.first();
        if (!accept) {
            dialog->reject();
            return;
        }
        // Must be scheduled before accept: when the file exists, accept opens the question about
        // replacing it and waits there, so nothing after that call could answer it.
        QTimer::singleShot(10, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->button(QMessageBox::Yes)->click();
        });
        // QFileDialog makes accept protected, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
        // Fail rather than hang when the dialog does not take the answer.
        QPointer<QFileDialog> open(dialog);
        // The QPointer becomes null when the dialog is destroyed, which normally happens long
        // before the five seconds are over; a plain pointer would dangle here.
        QTimer::singleShot(5000, [open] {
            if (open && open->isVisible())
                open->reject();
        });
    });
}

} // namespace

void TestMapScene::saveMapAsksForFile()
{
    workingFolder folder;
    writeMapIcons(folder);
    folder.write("maps/Town.csv", "Town,T,0,1,1,0,0\nA,1,2,3,true,,1,8\n");
    QGraphicsView view;
    mapScene map(&view);
    map.updatePlayerPosition(4, 5, 6, false);
    map.addPointAtPlayer("Camp", false, "dot", 0.5f, 10);

    QString caption, proposed;
    answerFileDialog(true, &caption, &proposed);
    map.saveMap();
    QCOMPARE(caption, QString("Save the map file forTown"));
    // Canonical paths, because the temporary folder may be reached through a symbolic link and the
    // dialog may spell it differently. This works since the file exists; for a missing file both
    // sides would be empty.
    QCOMPARE(QFileInfo(proposed).canonicalFilePath(),
             QFileInfo(folder.filePath("maps/Town.csv")).canonicalFilePath());
    QCOMPARE(folder.read("maps/Town.csv"),
             QByteArray("Town,T,0,1,1,0,0\nA,1,2,3,true,,1,8\nCamp,4,5,6,false,dot,0.5,10\n"));
}

void TestMapScene::saveMapCancelled()
{
    workingFolder folder;
    writeMapIcons(folder);
    folder.write("maps/Town.csv", "Town,T,0,1,1,0,0\n");
    QGraphicsView view;
    mapScene map(&view);
    // The point exists in memory only, so a write in spite of the cancelled dialog would show as
    // an extra line in the file.
    map.addPointAtPlayer("Lost", true, "", 1, 12);

    QString caption, proposed;
    answerFileDialog(false, &caption, &proposed);
    map.saveMap();
    QCOMPARE(caption, QString("Save the map file forTown"));
    QCOMPARE(folder.read("maps/Town.csv"), QByteArray("Town,T,0,1,1,0,0\n"));
}

void TestMapScene::traceSegments()
{
    workingFolder folder;
    writeMapIcons(folder);
    folder.write("maps/Town.csv", "Town,T,0,1,1,0,0\n");
    folder.write("maps/Cave.csv", "Cave,C,0,1,1,0,0\n");
    QGraphicsView view;
    mapScene map(&view);

    // No line is drawn before tracing starts, but the position is remembered: it is where the
    // first segment ends.
    map.updatePlayerPosition(1, 0, 1, false);
    QVERIFY(lineItems(map.scene).isEmpty());

    map.startTrace();
    map.updatePlayerPosition(1, 0, 1, false);
    // Standing still is not filtered out: the same position twice gives two segments of length 0.
    map.updatePlayerPosition(1, 0, 1, false);
    QCOMPARE(lineItems(map.scene).size(), 2);
    QCOMPARE(lineItems(map.scene).last()->line().length(), 0.0);

    // The trace outlives a map change; the old segments go with the old scene.
    QVERIFY(map.loadMap("Cave"));
    QVERIFY(lineItems(map.scene).isEmpty());
    map.updatePlayerPosition(4, 0, 5, false);
    QCOMPARE(lineItems(map.scene).size(), 1);
    // The segment starts at the new place, (4, -5), and ends at (1, -1), the last position on the
    // earlier map.
    QCOMPARE(lineItems(map.scene).first()->line(), QLineF(4, -5, 1, -1));

    map.stopTrace();
    map.updatePlayerPosition(9, 0, 9, false);
    QCOMPARE(lineItems(map.scene).size(), 1);
}

void TestMapScene::zoomMultiplies()
{
    workingFolder folder;
    QGraphicsView view;
    mapScene map(&view);
    map.zoomIn();
    map.zoomOut();
    // Zooming in multiplies by 1.2 and out by 0.8, so one of each leaves 0.96 and not the original
    // size.
    QVERIFY(qFuzzyCompare(view.transform().m11(), 0.96));
    QVERIFY(qFuzzyCompare(view.transform().m22(), 0.96));
}

void TestMapScene::backgroundEdits()
{
    workingFolder folder;
    writeMapIcons(folder);
    writeImage(folder, "Town-background.png", 200, 100);
    folder.write("maps/Town.csv", "Town,T,0,1,1,-3.75,12.5\n");
    QGraphicsView view;
    mapScene map(&view);
    QCOMPARE(drawnSize(map.backgroundItem), QSizeF(200, 100));
    // The whole-number getters cut towards zero: -3.75 gives -3, not -4, and 12.5 gives 12. The
    // item itself keeps the fractions, as the check of its position after the rescaling shows.
    QCOMPARE(map.backgroundX(), -3);
    QCOMPARE(map.backgroundY(), 12);

    map.setBackgroundScaleX(250);
    QCOMPARE(map.backgroundScaleX(), 2.5f);
    QCOMPARE(drawnSize(map.backgroundItem), QSizeF(500, 100));
    // Each rescale starts from the image as loaded; the item holds the image unscaled.
    map.setBackgroundScaleY(33);
    // If scales built on one another, 33 % followed by 150 % would give a height of about 49
    // instead of 150.
    map.setBackgroundScaleY(150);
    QCOMPARE(drawnSize(map.backgroundItem), QSizeF(500, 150));
    QCOMPARE(map.backgroundItem->pixmap().size(), QSize(200, 100));
    // A drawn size is truncated to whole pixels, as a scaled copy of the image would have been.
    map.setBackgroundScaleX(1);
    QCOMPARE(drawnSize(map.backgroundItem), QSizeF(2, 150));
    map.setBackgroundScaleX(250);
    QCOMPARE(map.backgroundItem->pos(), QPointF(-3.75, 12.5));

    map.setBackgroundX(-1200);
    map.setBackgroundY(40);
    QCOMPARE(map.backgroundItem->pos(), QPointF(-1200, 40));
    QCOMPARE(map.backgroundX(), -1200);
}

void TestMapScene::backgroundEditsBeforeAnyMap()
{
    workingFolder folder;
    QGraphicsView view;
    mapScene map(&view);
    // There is no map and no background item yet, so the setters have to store the values without
    // touching an item.
    map.setBackgroundX(10);
    map.setBackgroundScaleY(300);
    QCOMPARE(map.backgroundX(), 10);
    QCOMPARE(map.backgroundScaleY(), 3.0f);
    QVERIFY(map.scene->items().isEmpty());
}

void TestMapScene::saveBackgroundImage()
{
    workingFolder folder;
    writeMapIcons(folder);
    folder.write("maps/Town.csv", "Town,T,0,1,1,0,0\n");
    QGraphicsView view;
    mapScene map(&view);
    map.setBackgroundX(-20);
    // The saved image covers the scene rect, one pixel to a unit. With the left edge at -20, image
    // pixel (5, 5) shows scene point (-15, 5), and pixel (55, 25) shows (35, 25).
    map.scene->setSceneRect(-20, 0, 60, 30);

    map.saveBackgroundImage();
    const QImage saved(folder.filePath("icons/Town-background.png"));
    QCOMPARE(saved.size(), QSize(60, 30));
    // The red blank background was painted in; nothing lies at the bottom right.
    QCOMPARE(saved.pixelColor(5, 5), QColor(Qt::red));
    // Places that no item covers stay transparent in the file.
    QCOMPARE(saved.pixelColor(55, 25).alpha(), 0);

    // The next load uses it as the map's background.
    QVERIFY(map.loadMap("Town"));
    QCOMPARE(map.backgroundItem->pixmap().size(), QSize(60, 30));
    QCOMPARE(drawnSize(map.backgroundItem), QSizeF(60, 30));
}

void TestMapScene::saveBackgroundImageRefusesEscapingName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent folder") << "../escaped";
    QTest::newRow("sub folder") << "sub/escaped";
    QTest::newRow("backslash") << "..\\escaped";
}

void TestMapScene::saveBackgroundImageRefusesEscapingName()
{
    QFETCH(QString, name);

    workingFolder folder;
    writeMapIcons(folder);
    // The target of the "sub folder" row must exist; otherwise a write there would fail for lack
    // of a folder and the test would prove nothing.
    QDir().mkpath(folder.filePath("icons/sub"));
    QGraphicsView view;
    mapScene map(&view);
    // newMap takes the name as given, and that name would become part of the image's file name.
    map.newMap(name, "f", 0, 0, 0, 0);

    map.saveBackgroundImage();
    QVERIFY(!QFile::exists(folder.filePath("escaped-background.png")));
    QVERIFY(!QFile::exists(folder.filePath("icons/sub/escaped-background.png")));
    // The count must still be what writeMapIcons left; "sub" is not counted, being a folder. This
    // is what catches the backslash row on systems where a backslash is an ordinary character and
    // the file would land in icons itself.
    QCOMPARE(QDir(folder.filePath("icons")).entryList(QDir::Files).size(), 3);

    // The proposal of "Save Map" stays in the maps folder.
    QDir().mkpath(folder.filePath("maps"));
    QString caption, proposed;
    answerFileDialog(false, &caption, &proposed);
    map.saveMap();
    QVERIFY(!proposed.isEmpty());
    QVERIFY2(!proposed.contains("escaped"), qPrintable(proposed));
    // Absolute and not canonical paths here: the proposed file does not exist, so its canonical
    // path would be empty.
    QVERIFY(QFileInfo(proposed).absoluteFilePath().startsWith(
        QFileInfo(folder.filePath("maps")).absoluteFilePath()));
}

void TestMapScene::hugeHeaderValuesStayDefined()
{
    workingFolder folder;
    writeMapIcons(folder);
    // The scales are 3e38 and not-a-number, the offsets -3e38 and infinity. "Endless" sorts before
    // "Huge", so the constructor already has to get through this header.
    folder.write("maps/Endless.csv", "Endless,T,0,3e38,nan,-3e38,inf\n");
    folder.write("maps/Huge.csv", "Huge,H,0,100000,100000,0,0\nFar,10000000,0,10000000,true,,1,8\n");
    QGraphicsView view;
    mapScene map(&view);
    QCOMPARE(map.currentMapFriendly(), QString("Endless"));
    // In C++, converting a double outside the range of int is undefined, so the getter has to
    // limit the value first; -3e38 comes out as the smallest int.
    QCOMPARE(map.backgroundX(), std::numeric_limits<int>::min());
    // No size to draw at: the map shows without a background.
    QVERIFY(map.backgroundItem->pixmap().isNull());

    // Drawn through the item's transform, a huge scale costs no memory; a saved image of
    // gigabytes is not attempted.
    QVERIFY(map.loadMap("Huge"));
    QCOMPARE(map.backgroundItem->pixmap().size(), QSize(blankWidth, blankHeight));
    QCOMPARE(drawnSize(map.backgroundItem), QSizeF(100000.0 * blankWidth, 100000.0 * blankHeight));
    QVERIFY(labelItem(map.scene, "Far"));
    // The point "Far" lies ten million units out in both directions and the background is 100000
    // times its own size, so an image of the whole scene would be far too large.
    map.saveBackgroundImage();
    QVERIFY(!QFile::exists(folder.filePath("icons/Huge-background.png")));
    view.resize(200, 200);
    // Well inside the enlarged background, so the centre pixel of the 200 by 200 view must be red.
    view.centerOn(2000, 2000);
    QCOMPARE(view.grab().toImage().pixelColor(100, 100), QColor(Qt::red));

    map.setBackgroundScaleX(100);
    map.setBackgroundScaleY(100);
    QCOMPARE(drawnSize(map.backgroundItem), QSizeF(blankWidth, blankHeight));
}

void TestMapScene::largeBackgroundAtHighScale_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("fromHeader"); // the scale comes from the map file, else from the sliders

    QTest::newRow("2048 px at 1000 % by the sliders") << 2048 << 1000 << false;
    QTest::newRow("4000 px at 500 % by the sliders") << 4000 << 500 << false;
    QTest::newRow("4000 px at 500 % from the map file") << 4000 << 500 << true;
    QTest::newRow("2048 px at 1000 % from the map file") << 2048 << 1000 << true;
}

void TestMapScene::largeBackgroundAtHighScale()
{
    QFETCH(int, side);
    QFETCH(int, percent);
    QFETCH(bool, fromHeader);

    workingFolder folder;
    writeMapIcons(folder);
    writeImage(folder, "Big-background.png", side, side);
    // The header holds a factor and the setters take percent: 500 becomes "5" and 1000 becomes
    // "10". In the slider rows the map starts at 1 and is scaled afterwards.
    const QByteArray scale = fromHeader ? QByteArray::number(percent / 100.0) : "1";
    folder.write("maps/Big.csv", "Big,B,0," + scale + "," + scale + ",0,0\n");
    QGraphicsView view;
    mapScene map(&view);
    if (!fromHeader) {
        map.setBackgroundScaleX(percent);
        map.setBackgroundScaleY(percent);
    }

    // 2048 pixels at 1000 % give 20480 units, and 4000 at 500 % give 20000.
    const double extent = double(side) * percent / 100;
    QCOMPARE(drawnSize(map.backgroundItem), QSizeF(extent, extent));
    QVERIFY(map.scene->itemsBoundingRect().contains(QRectF(0, 0, extent, extent)));
    // The item holds the image as loaded: no scaled copy of hundreds of megabytes.
    QCOMPARE(map.backgroundItem->pixmap().size(), QSize(side, side));

    // Its far corner is drawn too.
    view.resize(200, 200);
    // A point 50 units inside the far corner. Checking here, and not at the origin, shows a
    // background that is cut off part of the way.
    view.centerOn(extent - 50, extent - 50);
    QCOMPARE(view.grab().toImage().pixelColor(100, 100), QColor(Qt::red));

    // The map file keeps the scale as before.
    QVERIFY(map.writeMapFile(folder.filePath("maps/Saved.csv")));
    // Scales set through the setters must reach the file just like those read from it, written as
    // "10" or "5".
    QCOMPARE(folder.read("maps/Saved.csv").split('\n').first(),
             "Big,B,0," + QByteArray::number(percent / 100.0) + "," + QByteArray::number(percent / 100.0) +
                 ",0,0");
}

void TestMapScene::shrunkBackgroundKeepsItsLines_data()
{
    QTest::addColumn<int>("percentX");
    QTest::addColumn<int>("percentY");
    QTest::addColumn<bool>("fromHeader"); // the scales come from the map file, else from the setters
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<int>("tolerance"); // in grey levels; a lost line is 60 or more off

    // Whole-number offsets let the item's pixels fall on the scene's grid; the row with 20.5 and
    // 30.25 covers the other case.
    const QPointF whole(20, 30);
    QTest::newRow("25 % from the map file") << 25 << 25 << true << whole << fewGreyLevels;
    QTest::newRow("40 % wide, 30 % high by the setters") << 40 << 30 << false << whole << fewGreyLevels;
    // Also leaves the scene rect a fraction of a pixel off whole.
    QTest::newRow("30 % at a place between pixels")
        << 30 << 30 << true << QPointF(20.5, 30.25) << fewGreyLevels;
    QTest::newRow("one axis at its own size") << 100 << 25 << false << whole << fewGreyLevels;
    QTest::newRow("25 % wide, 300 % high from the map file") << 25 << 300 << true << whole << fewGreyLevels;
    // Too large to copy whole: the enlarged axis is interpolated by the painter, whose grid
    // drifts from the smooth scaler's by a fraction of a pixel over thousands.
    QTest::newRow("30 % wide, 1000 % high by the setters")
        << 30 << 1000 << false << whole << 2 * fewGreyLevels;
    QTest::newRow("1000 % wide, 40 % high from the map file")
        << 1000 << 40 << true << whole << 2 * fewGreyLevels;
}

void TestMapScene::shrunkBackgroundKeepsItsLines()
{
    QFETCH(int, percentX);
    QFETCH(int, percentY);
    QFETCH(bool, fromHeader);
    QFETCH(QPointF, offset);
    QFETCH(int, tolerance);

    workingFolder folder;
    writeMapIcons(folder);
    const QImage image = linedImage(420);
    image.save(folder.filePath("icons/Lines-background.png"));
    const QByteArray scales =
        fromHeader ? QByteArray::number(percentX / 100.0) + "," + QByteArray::number(percentY / 100.0)
                   : "1,1";
    // The point is drawn at (60, 50), on top of the background, which starts at the offset near
    // (20, 30) and is at least 105 units wide and high in these rows.
    folder.write("maps/Lines.csv", "Lines,L,0," + scales + "," + QByteArray::number(offset.x()) + "," +
                                       QByteArray::number(offset.y()) + "\nWell,60,0,-50,true,dot,1,8\n");
    QGraphicsView view;
    view.resize(300, 300);
    mapScene map(&view);
    if (!fromHeader) {
        map.setBackgroundScaleX(percentX);
        map.setBackgroundScaleY(percentY);
    }

    // Whole-number arithmetic, which cuts off fractions as the drawn size does; 420 at 25 % gives
    // 105.
    const QSize extent(420 * percentX / 100, 420 * percentY / 100);
    // The reference is the untouched image, smoothly scaled in one step to the drawn size.
    const QImage expected = image.scaled(extent, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QCOMPARE(map.backgroundItem->sceneBoundingRect(), QRectF(offset, QSizeF(extent)));
    // Memory stays that of the image, whatever the scales.
    const QSize held = map.backgroundItem->pixmap().size();
    // The limit is the image's own 176400 pixels. At 25 % by 300 % a finished copy has 105 x 1260
    // = 132300 pixels and would fit; at 30 % by 1000 % it would have 126 x 4200 = 529200 and would
    // not.
    QVERIFY2(held.width() * held.height() <= 420 * 420,
             qPrintable(QString("%1x%2 held").arg(held.width()).arg(held.height())));

    const int shown = shownDistance(&view, expected, offset);
    // A negative result fails as well as one above the tolerance.
    QVERIFY2(shown >= 0 && shown <= tolerance, qPrintable(QString("shown %1 grey levels off").arg(shown)));
    // This writes over the file the background was loaded from, so it comes after the check of the
    // view, and the comparison below uses `expected` from memory.
    map.saveBackgroundImage();
    const QImage saved(folder.filePath("icons/Lines-background.png"));
    const int written = savedDistance(saved, map.scene, expected, offset);
    QVERIFY2(written >= 0 && written <= tolerance,
             qPrintable(QString("saved %1 grey levels off").arg(written)));
}

void TestMapScene::zoomedOutBackgroundKeepsItsLines_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("zoomIns");
    QTest::addColumn<int>("zoomOuts");
    QTest::addColumn<int>("count");

    // At 47 % the lines stand 11.75 units apart and are 0.47 wide. With the view at 0.768, from
    // one step in and two out, that is about 9 pixels apart and 0.36 wide, so a painter that picks
    // single pixels without averaging would drop most of them.
    QTest::newRow("47 %, view at 0.768") << 47 << 1 << 2 << 40;
    QTest::newRow("30 %, view at 0.64") << 30 << 0 << 2 << 42;
    QTest::newRow("47 %, view zoomed in and out") << 47 << 1 << 1 << 40;
    QTest::newRow("47 %, view at 1.44") << 47 << 2 << 0 << 40;
    // Drawn through the item's own transform.
    QTest::newRow("200 %, view at 0.64") << 200 << 0 << 2 << 40;
}

void TestMapScene::zoomedOutBackgroundKeepsItsLines()
{
    QFETCH(int, percent);
    QFETCH(int, zoomIns);
    QFETCH(int, zoomOuts);
    QFETCH(int, count);

    workingFolder folder;
    writeMapIcons(folder);
    const QImage image = uprightLines(count, 25, 80);
    image.save(folder.filePath("icons/Lines-background.png"));
    const QByteArray scale = QByteArray::number(percent / 100.0);
    folder.write("maps/Lines.csv", "Lines,L,0," + scale + "," + scale + ",20,20\n");
    QGraphicsView view;
    mapScene map(&view);
    const QString savedPath = folder.filePath("icons/Lines-background.png");
    // Saved before any zoom as the reference for the save at the end. It replaces the source image
    // on disk, but the scene goes on with the pixmap it has loaded.
    map.saveBackgroundImage();
    const QImage savedBefore(savedPath);
    // A pixmap's cache key changes when its contents are altered or another pixmap takes its
    // place, so an equal key after zooming shows that none was made.
    const qint64 copy = map.backgroundItem->pixmap().cacheKey();

    for (int i = 0; i < zoomIns; ++i)
        map.zoomIn();
    for (int i = 0; i < zoomOuts; ++i)
        map.zoomOut();
    const QRectF drawn = map.backgroundItem->sceneBoundingRect();
    // Makes the view large enough for the whole zoomed scene plus a margin of 40 pixels, so no
    // line is scrolled out of sight.
    view.resize((view.transform().mapRect(map.scene->sceneRect()).size() + QSizeF(40, 40)).toSize());
    // The viewport is grabbed and not the view, because mapFromScene gives viewport coordinates;
    // the view's frame would shift them.
    const QImage shown = view.viewport()->grab().toImage();
    const QPoint left = view.mapFromScene(QPointF(drawn.left(), drawn.center().y()));
    const QPoint right = view.mapFromScene(drawn.topRight());
    // Looks along the row through the middle of the background, and only between its left and
    // right edges, so items beside it do not count.
    QCOMPARE(linesCrossed(shown, left.y(), left.x(), right.x()), count);
    // The zoom makes no copy of its own.
    QCOMPARE(map.backgroundItem->pixmap().cacheKey(), copy);

    // "Save Image" paints at the scene's size, whatever the view's zoom.
    map.saveBackgroundImage();
    const QImage saved(savedPath);
    QCOMPARE(saved, savedBefore);
    // The saved image starts at the scene rect's top left corner, so scene coordinates have to be
    // shifted by it to become pixels.
    const QPointF origin = map.scene->sceneRect().topLeft();
    QCOMPARE(linesCrossed(saved, int(drawn.center().y() - origin.y()), int(drawn.left() - origin.x()),
                          int(drawn.right() - origin.x())),
             count);
}

// Sets up the application object that the widgets, pixmaps and dialogs of the tests need.
QTEST_MAIN(TestMapScene)
#include "test_mapscene.moc"
