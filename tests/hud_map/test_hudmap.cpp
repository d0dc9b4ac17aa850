/*
 * Tests the map overlay from the player data file to what its scene shows, and the reader of that
 * file by itself. Overlay tests build a fixture: a folder of icons and maps, then an overlay that
 * loads the first map as it is made. A tick rewrites the player data and calls trackPlayer()
 * directly, so results can be compared at once without waiting for a file watcher. Widgets are
 * found by object name and driven by clicks and drags, while scene items are told apart by type,
 * pixmap width and z value. Files must be in place before the overlay is made or "Reload" is
 * clicked, because that is when they are read.
 */
#include "hud/map/addmappoint.h"
#include "hud/map/hudmap.h"
#include "hud/map/playerdata.h"
#include "mapfixture.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Object names of the widgets that show and hide as one group. The check box that hides the group
// belongs to it.
const char *const editToolNames[] = {
    "chkAdvancedMapOptions", "btnMapSetBackground", "btnMapAddPoint",      "btnMapSave",
    "btnMapSaveImage",       "btnMapTracePath",     "lblBackgroundX",      "sldBackgroundX",
    "lblBackgroundY",        "sldBackgroundY",      "lblBackgroundScaleX", "sldBackgroundScaleX",
    "lblBackgroundScaleY",   "sldBackgroundScaleY"};

// Builds the document the game writes. A null orientation leaves the element out, so that the
// reader's default applies; the default argument "0" writes it.
QByteArray playerXml(const QString &map, const QString &file, double x, double y, double z,
                     const QString &orientation = "0")
{
    QString xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CurrentPlayerData>\n";
    xml += QString("  <map_friendly>%1</map_friendly>\n  <map_file>%2</map_file>\n").arg(map, file);
    xml += QString("  <loc_x>%1</loc_x>\n  <loc_y>%2</loc_y>\n  <loc_z>%3</loc_z>\n").arg(x).arg(y).arg(z);
    if (!orientation.isNull())
        xml += QString("  <orientation>%1</orientation>\n").arg(orientation);
    xml += "</CurrentPlayerData>\n";
    return xml.toUtf8();
}

// A player data document whose loc_x holds `digits` sevens, made as it is read, so that a test
// can offer fifty megabytes without holding them; counts the bytes the reader took.
class longElementDevice : public QIODevice
{
public:
    // Members are initialised in the order of their declaration, so head and tail must stay
    // declared above total, whose value is computed from their sizes.
    explicit longElementDevice(qint64 digits) : total(head.size() + digits + tail.size())
    {
        // Unbuffered, or QIODevice would read ahead in blocks of its own and `taken` would count
        // bytes the reader did not ask for.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return total - taken; }
    qint64 taken = 0;

protected:
    // Makes the bytes from their offset: head, sevens, then tail. With 4 digits the total is 43 +
    // 4 + 12 = 59, so offsets 43 to 46 are sevens and the tail starts at 59 - 12 = 47. At the end
    // the count is 0 and nothing is written.
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = qMin(maxSize, total - taken);
        for (qint64 i = 0; i < count; ++i, ++taken) {
            if (taken < head.size())
                data[i] = head.at(int(taken));
            else if (taken >= total - tail.size())
                data[i] = tail.at(int(taken - (total - tail.size())));
            else
                data[i] = '7';
        }
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray head = "<r><map_friendly>Beta</map_friendly><loc_x>";
    const QByteArray tail = "</loc_x></r>";
    const qint64 total;
};

// Runs `answer` on the next modal dialog of type T once it is open.
template <typename T> void answerDialog(std::function<void(T *)> answer, int attempts = 200)
{
    // Must be called before the click that opens the dialog, as that click does not return until
    // the dialog closes. It looks every 10 ms and tries again up to 200 times, about two seconds;
    // after that it gives up without calling the answer. The lambda copies its captures because
    // this function has returned by the time it runs.
    QTimer::singleShot(10, [=] {
        if (T *dialog = qobject_cast<T *>(QApplication::activeModalWidget()))
            answer(dialog);
        else if (attempts > 0)
            answerDialog<T>(answer, attempts - 1);
    });
}

// Moves a slider as a drag of its handle does: sliderMoved, then the value.
void drag(QSlider *slider, int position)
{
    // QAbstractSlider emits sliderMoved only while the handle is down. A position outside the
    // range is clamped, and one equal to the present position emits nothing, so a drag has to go
    // somewhere new to have an effect.
    slider->setSliderDown(true);
    slider->setSliderPosition(position);
    slider->setSliderDown(false);
}

// A working folder with icons, three maps and a place for the player data.
struct mapOverlayFixture
{
    mapOverlayFixture()
    {
        writeMapIcons(folder);
        writeImage(folder, "plus.png", 11, 11);
        writeImage(folder, "minus.png", 11, 11);
        // A side of 1000 makes sizes easy to read: a scale of p percent draws 10 * p scene units.
        writeImage(folder, "Alpha-background.png", 1000, 1000);
        // The header holds name, file, orientation, scale x, scale y, offset x and offset y. Alpha
        // comes first in the list, which makes it the map a new overlay shows.
        folder.write("maps/Alpha.csv", "Alpha,AlphaFile,0,1,1,-500,-500\nAlphaPoint,0,0,0\n");
        // Orientation 180 keeps the sign of z where Alpha's 0 turns it round: z = 4 is drawn at y
        // = 4 here and at y = -4 on Alpha. The offset of -1200 lies beyond the slider's range.
        folder.write("maps/Beta.csv", "Beta,BetaFile,180,2,2,-1200,30\nBetaPoint,0,0,0\n");
        // The header names another map than the file name does, so the loaded map does not match
        // the one the player data asks for.
        folder.write("maps/Mislabelled.csv", "Renamed,RenamedFile,0,1,1,0,0\nRenamedPoint,0,0,0\n");
        restart();
    }

    // A new overlay on the folder as it is now, as at the program's start.
    void restart()
    {
        overlay = std::make_unique<hudMap>();
        // Taken anew, because the pointer from the previous overlay dies with it.
        scene = child<QGraphicsView>("grphMap")->scene();
    }

    // Gives null when no child has both this name and this type.
    template <typename T> T *child(const char *name) const { return overlay->findChild<T *>(name); }

    // One rewrite by the game: the file is replaced as a whole, then the overlay reads it before
    // this returns.
    void tick(const QByteArray &xml)
    {
        folder.write("game/CurrentPlayerData.xml", xml);
        overlay->trackPlayer(playerDataPath());
    }
    QString playerDataPath() const { return folder.filePath("game/CurrentPlayerData.xml"); }

    // markerItem() is null unless exactly one marker is in the scene. The far-off point then makes
    // a comparison fail instead of crashing the test.
    QPointF markerPos() const { return markerItem(scene) ? markerItem(scene)->pos() : QPointF(-9999, -9999); }

    // The background is the item at z value -5000, the same value above which itemsOver() counts
    // items as drawn over it.
    QGraphicsPixmapItem *background() const
    {
        for (QGraphicsItem *item : scene->items())
            if (item->zValue() == -5000)
                return qgraphicsitem_cast<QGraphicsPixmapItem *>(item);
        return nullptr;
    }

    // Declared before the overlay, so it is destroyed after it: the files outlive the widget that
    // uses them.
    workingFolder folder;
    std::unique_ptr<hudMap> overlay;
    QGraphicsScene *scene = nullptr;
};

} // namespace

// Qt Test runs the private slots one by one, and those that need an overlay make their own
// fixture, so no scene, slider or file passes from one test to the next.
class TestHudMap : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void editTools();
    void readPlayerData_data();
    void readPlayerData();
    void oversizedPlayerData_data();
    void oversizedPlayerData();
    void trackPlayer_data();
    void trackPlayer();
    void notAMapWhileTracking_data();
    void notAMapWhileTracking();
    void mislabelledMapReloadsEveryTick();
    void reloadAfterBlankMap();
    void slidersShowTheFirstMap_data();
    void slidersShowTheFirstMap();
    void slidersFollowTheMap();
    void draggingSlidersEditsBackground();
    void shrunkBackgroundKeepsItsLines_data();
    void shrunkBackgroundKeepsItsLines();
    void traceButton();
    void zoomButtons();
    void autoCentre();
    void addPoint_data();
    void addPoint();
    void addedPointIsSavedWithMap();
};

void TestHudMap::construction()
{
    mapOverlayFixture f;
    QComboBox *list = f.child<QComboBox>("cmbMapList");
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->itemText(0), QString("Alpha"));
    QCOMPARE(list->itemText(2), QString("Mislabelled"));
    QCOMPARE(list->currentText(), QString("Alpha"));
    // The map's point line stops after the coordinates, and its name is shown as a label all the
    // same.
    QCOMPARE(labelTexts(f.scene), QStringList{"AlphaPoint"});
    QCOMPARE(f.overlay->windowTitle(), QString("Form"));
    QVERIFY(!f.child<QCheckBox>("chkTrackPlayer")->isChecked());

    // isHidden() and not isVisible(): the overlay is not shown in this test, so isVisible() would
    // be false for all its children, whether hidden on purpose or not.
    for (const char *name : editToolNames)
        QVERIFY2(f.child<QWidget>(name)->isHidden(), name);
    QVERIFY(!f.child<QWidget>("grphMap")->isHidden());
    QVERIFY(!f.child<QWidget>("btnReload")->isHidden());

    f.overlay->setTrackPlayer(true);
    QVERIFY(f.child<QCheckBox>("chkTrackPlayer")->isChecked());
    f.overlay->setTrackPlayer(false);
    QVERIFY(!f.child<QCheckBox>("chkTrackPlayer")->isChecked());
}

void TestHudMap::editTools()
{
    mapOverlayFixture f;
    QAction *action = nullptr;
    for (QAction *candidate : f.overlay->findChildren<QAction *>())
        if (candidate->text() == "Edit Tools")
            action = candidate;
    QVERIFY(action);
    // The action keeps no state of its own; whether the tools are shown is held by the check box.
    QVERIFY(!action->isCheckable());
    QCheckBox *box = f.child<QCheckBox>("chkAdvancedMapOptions");

    action->trigger();
    QVERIFY(box->isChecked());
    for (const char *name : editToolNames)
        QVERIFY2(!f.child<QWidget>(name)->isHidden(), name);

    // Unchecking the box hides the whole group, the box included.
    box->setChecked(false);
    for (const char *name : editToolNames)
        QVERIFY2(f.child<QWidget>(name)->isHidden(), name);

    // The box was cleared by hand since the last trigger. An action that counted its own triggers
    // would now hide the tools instead of showing them.
    action->trigger();
    QVERIFY(box->isChecked());
    QVERIFY(!box->isHidden());
    action->trigger();
    QVERIFY(!box->isChecked());
    QVERIFY(box->isHidden());
}

void TestHudMap::readPlayerData_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<QString>("map");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<double>>("position");
    QTest::addColumn<int>("orientation");

    QTest::newRow("complete") << playerXml("Novia", "NoviaFile", 1.5, 2, -3.25, "90") << true << "Novia"
                              << "NoviaFile" << QList<double>{1.5, 2, -3.25} << 90;
    // The defaults are empty names, 0 for a coordinate and -90 for the orientation.
    QTest::newRow("absent elements keep defaults") << QByteArray("<r><loc_x>4</loc_x></r>") << true
                                                   << QString() << QString() << QList<double>{4, 0, 0} << -90;
    QTest::newRow("anywhere in the document, last one counts")
        << QByteArray(
               "<r><a><loc_x>1</loc_x></a><b><c><loc_x>7</loc_x></c></b><orientation>5</orientation></r>")
        << true << QString() << QString() << QList<double>{7, 0, 0} << 5;
    QTest::newRow("names are case-sensitive")
        << QByteArray("<r><Map_Friendly>A</Map_Friendly><LOC_X>5</LOC_X></r>") << true << QString()
        << QString() << QList<double>{0, 0, 0} << -90;
    // An element that is present but holds no number overrides the default, so the orientation is
    // 0 here and not -90.
    QTest::newRow("no number gives 0, not the default")
        << QByteArray("<r><loc_x>east</loc_x><orientation>north</orientation></r>") << true << QString()
        << QString() << QList<double>{0, 0, 0} << 0;
    // The child inside loc_z stops the reader there. Values read before it count and the data
    // stays usable, but loc_y after it is not reached and remains 0.
    QTest::newRow("element with children ends the reading")
        << QByteArray("<r><map_friendly>A</map_friendly><loc_x>3</loc_x><loc_z><b>4</b></loc_z>"
                      "<loc_y>9</loc_y></r>")
        << true << "A" << QString() << QList<double>{3, 0, 0} << -90;
    QTest::newRow("empty") << QByteArray() << false << QString() << QString() << QList<double>{0, 0, 0}
                           << -90;
    // The first 120 bytes end inside the closing tag of map_file. Both names have been read by
    // then, yet the data must not be used.
    QTest::newRow("cut short while written")
        << playerXml("Novia", "NoviaFile", 1, 2, 3).left(120) << false << "Novia"
        << "NoviaFile" << QList<double>{0, 0, 0} << -90;
    // The length is given because the text starts with zero bytes; without it the array would end
    // before the first of them.
    QTest::newRow("garbage") << QByteArray("\0\0\0garbage", 10) << false << QString() << QString()
                             << QList<double>{0, 0, 0} << -90;
}

void TestHudMap::readPlayerData()
{
    QFETCH(QByteArray, xml);
    QFETCH(QList<double>, position);

    QBuffer buffer(&xml);
    buffer.open(QIODevice::ReadOnly);
    // The leading :: picks the free function; inside this class the bare name means the test slot.
    const playerData data = ::readPlayerData(&buffer);
    QTEST(data.usable, "usable");
    // Without usable data the remaining columns are not compared, so their values in such rows
    // carry no expectation.
    if (!data.usable)
        return;
    QTEST(data.mapFriendly, "map");
    QTEST(data.mapFile, "file");
    QCOMPARE(data.x, position[0]);
    QCOMPARE(data.y, position[1]);
    QCOMPARE(data.z, position[2]);
    QTEST(data.orientation, "orientation");
}

void TestHudMap::oversizedPlayerData_data()
{
    QTest::addColumn<qint64>("digits");
    QTest::addColumn<bool>("usable");

    // The size of the device's document without its digits, 55 bytes. It must match the device's
    // head and tail, or the rows at the cap miss it.
    const qint64 frame = QByteArray("<r><map_friendly>Beta</map_friendly><loc_x></loc_x></r>").size();
    // 55 + 4 = 59 bytes, the row whose number is small enough to compare: 7777.
    QTest::newRow("short") << qint64(4) << true;
    QTest::newRow("at the cap") << maxPlayerDataSize - frame << true;
    QTest::newRow("one byte over") << maxPlayerDataSize - frame + 1 << false;
    QTest::newRow("50 MB element") << qint64(50) * 1024 * 1024 << false;
}

// The file is read at every tick on the GUI thread: never more than the cap, and a larger one
// moves nothing.
void TestHudMap::oversizedPlayerData()
{
    QFETCH(qint64, digits);
    QFETCH(bool, usable);

    longElementDevice device(digits);
    const playerData data = ::readPlayerData(&device);
    QCOMPARE(data.usable, usable);
    // One byte past the cap is allowed, enough to tell a document that is too large from one that
    // just fits.
    QVERIFY2(device.taken <= maxPlayerDataSize + 1, qPrintable(QString::number(device.taken)));
    if (usable)
        QCOMPARE(data.mapFriendly, QString("Beta"));
    if (digits == 4)
        QCOMPARE(data.x, 7777.0);
}

void TestHudMap::trackPlayer_data()
{
    QTest::addColumn<bool>("track");
    QTest::addColumn<QByteArray>("xml"); // null: no file at all
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QPointF>("marker");

    // Every row starts on Alpha (orientation 0) with the player at (10, 0, 20).
    const QStringList alpha{"AlphaPoint"};
    // Alpha turns z round, so the player at z = 20 stands at y = -20.
    const QPointF start(10, -20);
    QTest::newRow("track off: map stays, marker follows")
        << false << playerXml("Beta", "BetaFile", 3, 0, 4) << alpha << "Alpha" << QPointF(3, -4);
    QTest::newRow("track on: the player's map is loaded")
        << true << playerXml("Beta", "BetaFile", 3, 0, 4) << QStringList{"BetaPoint"} << "Beta"
        << QPointF(3, 4);
    QTest::newRow("same map: only the marker moves")
        << true << playerXml("Alpha", "AlphaFile", -7, 1, 2) << alpha << "Alpha" << QPointF(-7, -2);
    // A map without a file takes its orientation from the player data: 180 keeps z = 4 at y = 4.
    // Its one label reads "0-0".
    QTest::newRow("map without file: blank map, list unchanged")
        << true << playerXml("Nowhere", "NowhereFile", 3, 0, 4, "180") << QStringList{"0-0"} << "Alpha"
        << QPointF(3, 4);
    // With the element left out, the reader's -90 applies, and z = 4 goes to y = -4.
    QTest::newRow("blank map without orientation draws as -90")
        << true << playerXml("Nowhere", "NowhereFile", 3, 0, 4, QString()) << QStringList{"0-0"} << "Alpha"
        << QPointF(3, -4);
    // A null array makes the test remove the file, while the empty but not null one in the next
    // row writes a file of no bytes. The two must not be exchanged.
    QTest::newRow("missing file: nothing changes") << true << QByteArray() << alpha << "Alpha" << start;
    QTest::newRow("empty file: nothing changes") << true << QByteArray("") << alpha << "Alpha" << start;
    // The first 110 bytes end three letters into the file name. The map's friendly name is
    // complete by then, but must not cause a switch to Beta.
    QTest::newRow("file cut short: nothing changes")
        << true << playerXml("Beta", "BetaFile", 3, 0, 4).left(110) << alpha << "Alpha" << start;
    QTest::newRow("garbage: nothing changes")
        << true << QByteArray("}{ not xml") << alpha << "Alpha" << start;
    const QByteArray beta = playerXml("Beta", "BetaFile", 3, 0, 4);
    // Blanks after the root element are valid XML, so this row and the one past the cap differ in
    // size alone.
    QTest::newRow("padded to the cap: read")
        << true << beta + QByteArray(int(maxPlayerDataSize) - beta.size(), ' ') << QStringList{"BetaPoint"}
        << "Beta" << QPointF(3, 4);
    QTest::newRow("past the cap: nothing changes")
        << true << beta + QByteArray(int(maxPlayerDataSize) - beta.size() + 1, ' ') << alpha << "Alpha"
        << start;
    // loc_z is not read because of its child and stays 0, so the marker stands at (3, 0) on Beta.
    QTest::newRow("broken after the map: values so far count")
        << true
        << QByteArray("<r><map_friendly>Beta</map_friendly><map_file>BetaFile</map_file>"
                      "<loc_x>3</loc_x><loc_z><b>4</b></loc_z><loc_y>9</loc_y></r>")
        << QStringList{"BetaPoint"} << "Beta" << QPointF(3, 0);
}

void TestHudMap::trackPlayer()
{
    QFETCH(bool, track);
    QFETCH(QByteArray, xml);

    mapOverlayFixture f;
    // Tracking is on for the common start, then set to what the row asks for before the row's own
    // data arrives.
    f.overlay->setTrackPlayer(true);
    f.tick(playerXml("Alpha", "AlphaFile", 10, 0, 20));
    QCOMPARE(f.markerPos(), QPointF(10, -20));

    f.overlay->setTrackPlayer(track);
    if (xml.isNull()) {
        QFile::remove(f.playerDataPath());
        f.overlay->trackPlayer(f.playerDataPath());
    } else {
        f.tick(xml);
    }
    // Fetched from the view again, so that the checks look at the scene it shows now.
    f.scene = f.child<QGraphicsView>("grphMap")->scene();
    QTEST(labelTexts(f.scene), "labels");
    QTEST(f.child<QComboBox>("cmbMapList")->currentText(), "listed");
    QTEST(f.markerPos(), "marker");
}

void TestHudMap::notAMapWhileTracking_data()
{
    QTest::addColumn<QByteArray>("content");

    QByteArray random(1024 * 1024, 0);
    // The fixed seed gives the same megabyte in each run, so a failure can be repeated.
    QRandomGenerator generator(7);
    for (char &byte : random)
        byte = char(generator.bounded(256));
    QTest::newRow("1 MB of random bytes") << random;
    QTest::newRow("16 KB line without commas") << QByteArray(16 * 1024, 'x');
    // The header is complete up to its seventh field and has an eighth of 16 KB. The point after
    // it has valid coordinates but a name of 16 KB.
    QTest::newRow("16 KB lines with commas") << "Junk,JunkFile,0,1,1,0,0," + QByteArray(16 * 1024, 'x') +
                                                    "\n" + QByteArray(16 * 1024, 'p') + ",1,2,3\n";
}

// Its header never names the map, so every tick reads it again; each read leaves out what no
// map holds, and tracking goes on.
void TestHudMap::notAMapWhileTracking()
{
    QFETCH(QByteArray, content);

    mapOverlayFixture f;
    f.folder.write("maps/Junk.csv", content);
    f.overlay->setTrackPlayer(true);
    f.tick(playerXml("Alpha", "AlphaFile", 10, 0, 20));
    for (int i = 1; i <= 3; ++i) {
        f.tick(playerXml("Junk", "JunkFile", i, 0, 2 * i));
        f.scene = f.child<QGraphicsView>("grphMap")->scene();
        // The marker must follow each tick although the map is bad: (1, -2), (2, -4), then (3,
        // -6).
        QCOMPARE(f.markerPos(), QPointF(i, -2 * i));
        for (const QString &label : labelTexts(f.scene))
            QVERIFY(label.size() <= 4096);
        QVERIFY(!labelTexts(f.scene).contains("AlphaPoint"));
    }
    QCOMPARE(f.child<QComboBox>("cmbMapList")->currentText(), QString("Alpha"));

    // A good map afterwards has to load as usual, with its own orientation: z = 4 at y = 4, not
    // turned round as on the ticks before.
    f.tick(playerXml("Beta", "BetaFile", 3, 0, 4));
    QCOMPARE(labelTexts(f.scene), QStringList{"BetaPoint"});
    QCOMPARE(f.markerPos(), QPointF(3, 4));
}

void TestHudMap::mislabelledMapReloadsEveryTick()
{
    mapOverlayFixture f;
    f.overlay->setTrackPlayer(true);
    f.child<QPushButton>("btnMapTracePath")->click();

    // An unchanged map keeps its scene: the trace grows.
    f.tick(playerXml("Alpha", "AlphaFile", 1, 0, 1));
    f.tick(playerXml("Alpha", "AlphaFile", 2, 0, 2));
    f.tick(playerXml("Alpha", "AlphaFile", 3, 0, 3));
    // One line for each tick, the first included.
    QCOMPARE(lineItems(f.scene).size(), 3);

    // The header names this map "Renamed", so every tick loads it again and the scene starts anew.
    f.tick(playerXml("Mislabelled", "RenamedFile", 4, 0, 4));
    f.tick(playerXml("Mislabelled", "RenamedFile", 5, 0, 5));
    QCOMPARE(labelTexts(f.scene), QStringList{"RenamedPoint"});
    // Two ticks leave a single line, because the second one's reload cleared what the first had
    // drawn.
    QCOMPARE(lineItems(f.scene).size(), 1);
    // The line runs from the new place back to the previous one. The previous place therefore
    // outlives the reload, though the lines do not.
    QCOMPARE(lineItems(f.scene).first()->line(), QLineF(5, -5, 4, -4));
}

void TestHudMap::reloadAfterBlankMap()
{
    mapOverlayFixture f;
    f.overlay->setTrackPlayer(true);
    f.tick(playerXml("Nowhere", "NowhereFile", 3, 0, 4));
    QCOMPARE(labelTexts(f.scene), QStringList{"0-0"});

    // The list still stands on Alpha, since tracking to a map without a file does not change it,
    // and "Reload" loads the list's entry.
    f.child<QPushButton>("btnReload")->click();
    QCOMPARE(labelTexts(f.scene), QStringList{"AlphaPoint"});
    // Alpha's scale of 1, and no longer the 500 of the blank map.
    QCOMPARE(f.child<QSlider>("sldBackgroundScaleX")->value(), 100);

    // The same player data as before must switch again, now that "Reload" has put Alpha in the
    // scene.
    f.tick(playerXml("Nowhere", "NowhereFile", 3, 0, 4));
    QCOMPARE(labelTexts(f.scene), QStringList{"0-0"});

    // Choosing an entry loads nothing until "Reload".
    f.child<QComboBox>("cmbMapList")->setCurrentIndex(1);
    QCOMPARE(labelTexts(f.scene), QStringList{"0-0"});
    f.child<QPushButton>("btnReload")->click();
    QCOMPARE(labelTexts(f.scene), QStringList{"BetaPoint"});
    // Beta's offset of -1200, held at the slider's lower end.
    QCOMPARE(f.child<QSlider>("sldBackgroundX")->value(), -800);
}

void TestHudMap::slidersShowTheFirstMap_data()
{
    QTest::addColumn<QByteArray>("background"); // scales and offsets in the first map's header
    QTest::addColumn<QList<int>>("shown");      // scale x, scale y, x and y on the sliders
    QTest::addColumn<QRectF>("drawn");          // the background in the scene

    // Sliders show a hundred times the scale, so 2.5 is 250, and the 1000-pixel image is drawn
    // 2500 wide.
    QTest::newRow("within the ranges")
        << QByteArray("2.5,1.5,120,-40") << QList<int>{250, 150, 120, -40} << QRectF(120, -40, 2500, 1500);
    // A slider shows its range's end; the background keeps the map's own value.
    QTest::newRow("beyond the ranges") << QByteArray("12,0.5,-1200,900") << QList<int>{1000, 50, -800, 800}
                                       << QRectF(-1200, 900, 12000, 500);
}

void TestHudMap::slidersShowTheFirstMap()
{
    QFETCH(QByteArray, background);
    QFETCH(QList<int>, shown);
    QFETCH(QRectF, drawn);

    mapOverlayFixture f;
    f.folder.write("maps/Alpha.csv", "Alpha,AlphaFile,0," + background + "\nAlphaPoint,0,0,0\n");
    // The fixture's overlay has already loaded the old Alpha file. A new one is needed to test
    // what the sliders show without "Reload".
    f.restart();
    QSlider *scaleX = f.child<QSlider>("sldBackgroundScaleX");
    QSlider *scaleY = f.child<QSlider>("sldBackgroundScaleY");
    const QList<int> values{scaleX->value(), scaleY->value(), f.child<QSlider>("sldBackgroundX")->value(),
                            f.child<QSlider>("sldBackgroundY")->value()};
    QCOMPARE(values, shown);
    QCOMPARE(f.background()->sceneBoundingRect(), drawn);

    // The first drag goes on from the map's scale instead of jumping back to 100 %.
    drag(scaleY, scaleY->value() + 10);
    // The height follows the drag, for instance 150 + 10 = 160 % or 1600. Width and place must
    // stay the map's own: taking them from clamped sliders would shrink the second row from 12000
    // to 10000.
    QCOMPARE(f.background()->sceneBoundingRect(),
             QRectF(drawn.topLeft(), QSizeF(drawn.width(), 10 * (shown[1] + 10))));
}

void TestHudMap::slidersFollowTheMap()
{
    mapOverlayFixture f;
    QSlider *x = f.child<QSlider>("sldBackgroundX");
    QSlider *y = f.child<QSlider>("sldBackgroundY");
    QSlider *scaleX = f.child<QSlider>("sldBackgroundScaleX");
    QSlider *scaleY = f.child<QSlider>("sldBackgroundScaleY");

    f.overlay->setTrackPlayer(true);
    f.tick(playerXml("Nowhere", "NowhereFile", 0, 0, 0));
    // A blank map is drawn at a scale of 5 with its top-left at (-500, -500).
    QCOMPARE(scaleX->value(), 500);
    QCOMPARE(scaleY->value(), 500);
    QCOMPARE(x->value(), -500);
    QCOMPARE(y->value(), -500);

    // An offset beyond the slider's range shows as its end; the background keeps its place.
    f.tick(playerXml("Beta", "BetaFile", 0, 0, 0));
    QCOMPARE(x->value(), -800);
    QCOMPARE(y->value(), 30);
    QCOMPARE(scaleX->value(), 200);
    QCOMPARE(f.background()->pos(), QPointF(-1200, 30));
}

void TestHudMap::draggingSlidersEditsBackground()
{
    mapOverlayFixture f;
    QSlider *scaleX = f.child<QSlider>("sldBackgroundScaleX");
    QSlider *x = f.child<QSlider>("sldBackgroundX");
    QCOMPARE(drawnSize(f.background()), QSizeF(1000, 1000));

    // Only a drag moves the background; a value set otherwise does not.
    scaleX->setValue(300);
    x->setValue(100);
    QCOMPARE(drawnSize(f.background()), QSizeF(1000, 1000));
    QCOMPARE(f.background()->pos(), QPointF(-500, -500));

    // The slider was left at 300, so 250 is a real move.
    drag(scaleX, 250);
    // Height is still 1000: dragging one scale leaves the other axis alone.
    QCOMPARE(drawnSize(f.background()), QSizeF(2500, 1000));
    drag(f.child<QSlider>("sldBackgroundScaleY"), 50);
    QCOMPARE(drawnSize(f.background()), QSizeF(2500, 500));
    // Only the shrunk axis is copied: the item holds no more than the image.
    QCOMPARE(f.background()->pixmap().size(), QSize(1000, 500));
    drag(x, -120);
    drag(f.child<QSlider>("sldBackgroundY"), 75);
    QCOMPARE(f.background()->pos(), QPointF(-120, 75));
}

void TestHudMap::shrunkBackgroundKeepsItsLines_data()
{
    QTest::addColumn<int>("percent");
    // The map file holds the scale and "Reload" loads it, else the sliders are dragged.
    QTest::addColumn<bool>("fromFile");

    // 420 pixels at these scales give whole sides of 105, 126 and 168, so the expected image needs
    // no rounding.
    for (const int percent : {25, 30, 40}) {
        QTest::addRow("%d %% by the sliders", percent) << percent << false;
        QTest::addRow("%d %% from the map file", percent) << percent << true;
    }
}

void TestHudMap::shrunkBackgroundKeepsItsLines()
{
    QFETCH(int, percent);
    QFETCH(bool, fromFile);

    mapOverlayFixture f;
    f.overlay->resize(600, 500);
    f.overlay->show();
    // The comparison grabs the viewport's pixels, for which the window has to be laid out and on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(f.overlay.get()));
    const QImage image = linedImage(420);
    image.save(f.folder.filePath("icons/Alpha-background.png"));
    const QByteArray scale = fromFile ? QByteArray::number(percent / 100.0) : "1";
    f.folder.write("maps/Alpha.csv",
                   "Alpha,AlphaFile,0," + scale + "," + scale + ",-150,-120\nWell,-120,0,100,true,dot,1,8\n");
    // The fixture's overlay holds the 1000-pixel image and the old file; this brings in the lined
    // image, the scale and the point.
    f.child<QPushButton>("btnReload")->click();
    // Tracking is off, so this moves the marker without loading the map again.
    f.tick(playerXml("Alpha", "AlphaFile", -100, 0, 110));
    if (!fromFile) {
        drag(f.child<QSlider>("sldBackgroundScaleX"), percent);
        drag(f.child<QSlider>("sldBackgroundScaleY"), percent);
    }
    QCOMPARE(f.child<QSlider>("sldBackgroundScaleY")->value(), percent);

    // Point, label and marker stand where they did on the background as it was loaded.
    const int side = 420 * percent / 100;
    QCOMPARE(f.background()->sceneBoundingRect(), QRectF(-150, -120, side, side));
    QCOMPARE(pixmapItems(f.scene, dotSize).first()->pos(), QPointF(-120, -100));
    // The label stands 16 to the left of its point and 9 below it: -120 - 16 and -100 + 9.
    QCOMPARE(labelItem(f.scene, "Well")->pos(), QPointF(-136, -91));
    QCOMPARE(f.markerPos(), QPointF(-100, -110));

    // The reference is a smoothly scaled copy, in which each thin line still adds its share of
    // grey. Plain sampling at 25 % would drop whole lines.
    const QImage expected = image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    auto *view = f.child<QGraphicsView>("grphMap");
    const int shown = shownDistance(view, expected, QPointF(-150, -120));
    // A distance of -1 means that no pixel was compared, so the lower bound keeps an empty
    // comparison from passing.
    QVERIFY2(shown >= 0 && shown <= fewGreyLevels,
             qPrintable(QString("shown %1 grey levels off").arg(shown)));
    // The point's image is drawn over the background where it stands.
    const QImage grab = view->viewport()->grab().toImage();
    // The 8-pixel point image has its top-left at (-120, -100), so this is its middle.
    QCOMPARE(grab.pixelColor(view->mapFromScene(QPointF(-116, -96))), QColor(Qt::red));

    f.child<QPushButton>("btnMapSaveImage")->click();
    // "Save Image" wrote the whole scene over the background's own file, which is why the
    // reference comes from the image in memory.
    const QImage saved(f.folder.filePath("icons/Alpha-background.png"));
    const int written = savedDistance(saved, f.scene, expected, QPointF(-150, -120));
    QVERIFY2(written >= 0 && written <= fewGreyLevels,
             qPrintable(QString("saved %1 grey levels off").arg(written)));
}

void TestHudMap::traceButton()
{
    mapOverlayFixture f;
    QPushButton *trace = f.child<QPushButton>("btnMapTracePath");
    QCOMPARE(trace->text(), QString("Start Path Trace"));

    trace->click();
    QCOMPARE(trace->text(), QString("End Path Trace"));
    f.tick(playerXml("Alpha", "AlphaFile", 1, 0, 1));
    // A tick at an unchanged place adds a line too, of no length.
    f.tick(playerXml("Alpha", "AlphaFile", 1, 0, 1));
    QCOMPARE(lineItems(f.scene).size(), 2);

    trace->click();
    QCOMPARE(trace->text(), QString("Start Path Trace"));
    f.tick(playerXml("Alpha", "AlphaFile", 5, 0, 5));
    // Ending the trace stops new lines and keeps those already drawn.
    QCOMPARE(lineItems(f.scene).size(), 2);

    trace->click();
    QCOMPARE(trace->text(), QString("End Path Trace"));
}

void TestHudMap::zoomButtons()
{
    mapOverlayFixture f;
    f.overlay->resize(500, 300);
    f.overlay->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.overlay.get()));

    QList<QPushButton *> zoom;
    // The zoom buttons are recognised by their size of 15 by 15, so no other button may share it.
    for (QPushButton *button : f.overlay->findChildren<QPushButton *>())
        if (button->size() == QSize(15, 15))
            zoom.append(button);
    QCOMPARE(zoom.size(), 2);
    // findChildren() does not sort by place on screen, and the checks below need the upper button
    // first.
    std::sort(zoom.begin(), zoom.end(), [](QPushButton *a, QPushButton *b) { return a->y() < b->y(); });
    QCOMPARE(f.overlay->width(), 500);
    // Flush with the right edge: 500 - 15 = 485.
    QCOMPARE(zoom[0]->pos(), QPoint(485, 25));
    QCOMPARE(zoom[1]->pos(), QPoint(485, 45));
    QCOMPARE(zoom[0]->iconSize(), QSize(11, 11));
    QVERIFY(zoom[0]->text().isEmpty());

    QGraphicsView *view = f.child<QGraphicsView>("grphMap");
    zoom[0]->click(); // the upper one zooms out
    QVERIFY(qFuzzyCompare(view->transform().m11(), 0.8));
    zoom[1]->click();
    // Zooming in multiplies by 1.2, so one step out and one in give 0.8 * 1.2 = 0.96 and not the
    // starting size.
    QVERIFY(qFuzzyCompare(view->transform().m11(), 0.96));

    f.overlay->resize(600, 300);
    // The buttons move when the resize is handled, which may come later, so the check is repeated
    // until it holds or times out.
    QTRY_COMPARE(zoom[1]->pos(), QPoint(585, 45));
}

void TestHudMap::autoCentre()
{
    mapOverlayFixture f;
    f.overlay->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.overlay.get()));
    QGraphicsView *view = f.child<QGraphicsView>("grphMap");
    // The scene point under the middle of the viewport, worked out anew at each call.
    const auto centre = [view] { return view->mapToScene(view->viewport()->rect().center()); };

    f.child<QCheckBox>("chkMoveWindow")->setChecked(true);
    // The two targets lie on opposite sides, so a view that moved once and then stayed would fail
    // on the second.
    for (const QPointF &target : {QPointF(200, -150), QPointF(-250, 100)}) {
        // y is negated because Alpha draws z = 150 at y = -150.
        f.tick(playerXml("Alpha", "AlphaFile", target.x(), 0, -target.y()));
        // Scrolling goes by whole pixels, so the centre may be off by a little.
        QVERIFY2((centre() - target).manhattanLength() < 3,
                 qPrintable(QString("%1,%2").arg(centre().x()).arg(centre().y())));
    }

    f.child<QCheckBox>("chkMoveWindow")->setChecked(false);
    const QPointF before = centre();
    f.tick(playerXml("Alpha", "AlphaFile", 150, 0, 150));
    QCOMPARE(centre(), before);
}

void TestHudMap::addPoint_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("accepted") << true;
    QTest::newRow("cancelled") << false;
}

void TestHudMap::addPoint()
{
    QFETCH(bool, accept);

    mapOverlayFixture f;
    // The new point is placed where the player stands, drawn at (40, -30).
    f.tick(playerXml("Alpha", "AlphaFile", 40, 0, 30));
    // Queued before the click below, which returns only after the dialog has been answered.
    answerDialog<AddMapPoint>([accept](AddMapPoint *dialog) {
        dialog->findChild<QLineEdit *>("txtPointName")->setText("Camp");
        dialog->findChild<QCheckBox *>("chkShowText")->setChecked(true);
        dialog->findChild<QLineEdit *>("txtImage")->setText("dot");
        dialog->findChild<QSlider *>("sldScale")->setValue(50);
        dialog->findChild<QSpinBox *>("spnFontSize")->setValue(9);
        auto *box = dialog->findChild<QDialogButtonBox *>("buttonBox");
        box->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    f.child<QPushButton>("btnMapAddPoint")->click();

    // After Cancel neither label nor image may appear, although the fields were filled in the same
    // way.
    if (!accept) {
        QCOMPARE(labelTexts(f.scene), QStringList{"AlphaPoint"});
        QVERIFY(pixmapItems(f.scene, dotSize).isEmpty());
        return;
    }
    QGraphicsTextItem *label = labelItem(f.scene, "Camp");
    QVERIFY(label);
    // 16 to the left of the point and 9 below it.
    QCOMPARE(label->pos(), QPointF(40 - 16, -30 + 9));
    QCOMPARE(label->font().pointSize(), 9);
    const QList<QGraphicsPixmapItem *> images = pixmapItems(f.scene, dotSize);
    QCOMPARE(images.size(), 1);
    QCOMPARE(images[0]->pos(), QPointF(40, -30));
    // The dialog's slider at 50 is a scale of 0.5.
    QCOMPARE(images[0]->scale(), 0.5);
}

void TestHudMap::addedPointIsSavedWithMap()
{
    mapOverlayFixture f;
    f.tick(playerXml("Alpha", "AlphaFile", 40, 2, 30));

    // Accepted unchanged: no name, no label, no image, scale 1, font size 12.
    answerDialog<AddMapPoint>([](AddMapPoint *dialog) { dialog->accept(); });
    f.child<QPushButton>("btnMapAddPoint")->click();
    QCOMPARE(labelTexts(f.scene), QStringList{"AlphaPoint"});

    // The proposal is the map's own file; replacing it asks for confirmation first.
    answerDialog<QFileDialog>([](QFileDialog *dialog) {
        // Queued before the file dialog is accepted, because the question about replacing the file
        // opens within that call and blocks it.
        answerDialog<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); });
        // accept() is protected in QFileDialog, so it is called by name as a slot.
        QMetaObject::invokeMethod(dialog, "accept");
        // If the dialog is still open after five seconds it is rejected, so that the test fails on
        // the file's content instead of hanging. The QPointer turns null once the dialog is
        // destroyed, which makes the late call harmless.
        QPointer<QFileDialog> open(dialog);
        QTimer::singleShot(5000, [open] {
            if (open && open->isVisible())
                open->reject();
        });
    });
    f.child<QPushButton>("btnMapSave")->click();
    // Saving writes points in full: AlphaPoint's line of four fields gains shown label, image
    // name, scale and font size. The new point keeps the player's own coordinates, height 2 and z
    // = 30 included, and not the drawn y of -30.
    QCOMPARE(f.folder.read("maps/Alpha.csv"),
             QByteArray("Alpha,AlphaFile,0,1,1,-500,-500\nAlphaPoint,0,0,0,true,AlphaPoint,1,12\n"
                        ",40,2,30,false,,1,12\n"));
}

// Supplies main() with the QApplication the widgets need; the moc output follows because the class
// is declared in this source file.
QTEST_MAIN(TestHudMap)
#include "test_hudmap.moc"
