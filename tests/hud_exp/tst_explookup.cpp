/*
 * Checks the experience table model through its public calls, with a scratch working folder and a
 * clock set by hand. Most tests write a small expList.dvk first, build the model, feed it kills as
 * short "area/name" scripts and then compare each list as joined text. The library file has to be
 * in place before the model is built, and the mode has to be set before rows are read, because
 * rows and edits refer to the list on show. Signal spies check the totals and the row
 * notifications that views depend on.
 */
#include "common/timesource.h"
#include "hud/exp/explookup.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// A fixed instant to count from, so that elapsed seconds can be compared exactly, whatever the
// speed of the machine.
const QDateTime startClock(QDate(2026, 3, 14), QTime(20, 0, 0));

// The rows of the list on show, one "area|name|expPerKill|kills|total" text per row.
QStringList rows(const explookup &model)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            cells << model.data(model.index(r, c)).toString();
        out << cells.join('|');
    }
    return out;
}

// Leaves the model in the given mode. Row numbers used afterwards refer to that list, so tests
// make their edits before they call this.
QStringList rowsInMode(explookup &model, int mode)
{
    model.setMode(mode);
    return rows(model);
}

// A kill script: "area/name" kills, "!reset" resets the current kills.
void play(explookup &model, const QStringList &script)
{
    for (const QString &step : script) {
        if (step == "!reset") {
            model.resetCurrent();
            continue;
        }
        // The split is at the first slash, so an area may hold dots but no slash:
        // "Owl.Head/Bandit" gives area "Owl.Head" and name "Bandit".
        const int slash = step.indexOf('/');
        model.addKill(step.left(slash), step.mid(slash + 1));
    }
}

// Argument 0 of the signal is the total and argument 1 the seconds. A result of -1 means that no
// signal came, which keeps it apart from a real total of 0.
int lastTotal(const QSignalSpy &spy)
{
    return spy.isEmpty() ? -1 : spy.last().at(0).toInt();
}

} // namespace

class tst_explookup : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init before every data row and cleanup after it, also when the row failed, so a
    // clock moved forward by one row does not reach the next.
    void init() { timeSource::setNow(startClock); }
    void cleanup() { timeSource::setNow(QDateTime()); }

    void counting_data();
    void counting();
    void totalAndSeconds_data();
    void totalAndSeconds();
    void editExpPerKill_data();
    void editExpPerKill();
    void rowSignalsFollowTheListOnShow_data();
    void rowSignalsFollowTheListOnShow();
    void tableShape();
    void readLibrary_data();
    void readLibrary();
    void sampleLibraryReads();
    void saveAndReload();
    void saveReplacesWholeFileInWorkingFolder();
    void hugeValuesDoNotOverflow();
};

// Each row gives the library file, the kills, and the expected text of all three lists. The
// library list shows 0 kills and 0 total throughout, because kills are counted only in the other
// two.
void tst_explookup::counting_data()
{
    QTest::addColumn<QByteArray>("library");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("all");
    QTest::addColumn<QStringList>("current");
    QTest::addColumn<QStringList>("libraryRows");

    // A null byte array stands for no library file at all. The unknown creature still gets a
    // library entry, so that a value can be typed in for it later.
    QTest::newRow("unknown creature enters every list at 0")
        << QByteArray() << QStringList{"Homebase/Giant Rat"} << QStringList{"Homebase|Giant Rat|0|1|0"}
        << QStringList{"Homebase|Giant Rat|0|1|0"} << QStringList{"Homebase|Giant Rat|0|0|0"};
    QTest::newRow("known creature counts at its library value")
        << QByteArray("Homebase.Giant Rat|12\n")
        << QStringList{"Homebase/Giant Rat", "Homebase/Giant Rat", "Homebase/Giant Rat"}
        << QStringList{"Homebase|Giant Rat|12|3|36"} << QStringList{"Homebase|Giant Rat|12|3|36"}
        << QStringList{"Homebase|Giant Rat|12|0|0"};
    // Only the Homebase wolf has the library value: 2 kills at 10 give 20. The wolf in the other
    // area is a separate key and starts at 0.
    QTest::newRow("same name in two areas gives two keys")
        << QByteArray("Homebase.Wolf|10\n") << QStringList{"Homebase/Wolf", "Woods/Wolf", "Homebase/Wolf"}
        << QStringList{"Homebase|Wolf|10|2|20", "Woods|Wolf|0|1|0"}
        << QStringList{"Homebase|Wolf|10|2|20", "Woods|Wolf|0|1|0"}
        << QStringList{"Homebase|Wolf|10|0|0", "Woods|Wolf|0|0|0"};
    QTest::newRow("keys match case-sensitively")
        << QByteArray("Homebase.Wolf|10\n") << QStringList{"Homebase/wolf"}
        << QStringList{"Homebase|wolf|0|1|0"} << QStringList{"Homebase|wolf|0|1|0"}
        << QStringList{"Homebase|Wolf|10|0|0", "Homebase|wolf|0|0|0"};
    // The kill lists are ordered by first kill, the library by file order with new creatures added
    // at the end. A row number from one list therefore means nothing in another.
    QTest::newRow("lists keep their own order of entry")
        << QByteArray("A.One|1\nA.Two|2\n") << QStringList{"A/Three", "A/Two", "A/One"}
        << QStringList{"A|Three|0|1|0", "A|Two|2|1|2", "A|One|1|1|1"}
        << QStringList{"A|Three|0|1|0", "A|Two|2|1|2", "A|One|1|1|1"}
        << QStringList{"A|One|1|0|0", "A|Two|2|0|0", "A|Three|0|0|0"};
    // Both kills of One stay in the full list, 2 at 5 making 10, while the current list starts
    // over and holds only the kill after the reset, 1 at 5.
    QTest::newRow("reset empties current kills only")
        << QByteArray("A.One|5\n") << QStringList{"A/One", "A/Two", "!reset", "A/One"}
        << QStringList{"A|One|5|2|10", "A|Two|0|1|0"} << QStringList{"A|One|5|1|5"}
        << QStringList{"A|One|5|0|0", "A|Two|0|0|0"};
    QTest::newRow("reset with nothing after it")
        << QByteArray() << QStringList{"A/One", "!reset"} << QStringList{"A|One|0|1|0"} << QStringList{}
        << QStringList{"A|One|0|0|0"};
    // The kill arrives with area "Owl.Head", yet it matches the library line "Owl.Head.Bandit" and
    // takes its 30. The cells show the text split at its first dot, so the area on show is "Owl"
    // and not the one passed in.
    QTest::newRow("area holding a dot is found again")
        << QByteArray("Owl.Head.Bandit|30\n") << QStringList{"Owl.Head/Bandit"}
        << QStringList{"Owl|Head.Bandit|30|1|30"} << QStringList{"Owl|Head.Bandit|30|1|30"}
        << QStringList{"Owl|Head.Bandit|30|0|0"};
}

void tst_explookup::counting()
{
    QFETCH(QByteArray, library);
    QFETCH(QStringList, script);
    workingFolder folder;
    // isNull, not isEmpty: a null array leaves the folder without a library, while an empty one
    // would write an empty file.
    if (!library.isNull())
        folder.write("expList.dvk", library);

    explookup model;
    play(model, script);

    QFETCH(QStringList, all);
    // The three lists are read from the same model one after another, which also checks that
    // changing the mode does not disturb the counts.
    QCOMPARE(rowsInMode(model, explookup::modeAll), all);
    QFETCH(QStringList, current);
    QCOMPARE(rowsInMode(model, explookup::modeCurrent), current);
    QFETCH(QStringList, libraryRows);
    QCOMPARE(rowsInMode(model, explookup::modeLibrary), libraryRows);
}

void tst_explookup::totalAndSeconds_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("seconds");

    // With Rat at 10 and Bat at 7, the whole script has 3 rats and 1 bat, so 37. After the reset
    // only one of each is left, so 17.
    const QStringList mixed{"A/Rat", "A/Rat", "!reset", "A/Bat", "A/Rat"};
    // The clock stands at 90 s after the reset (or the start) when the last step runs.
    QTest::newRow("all") << int(explookup::modeAll) << mixed << 3 * 10 + 1 * 7 << 90;
    QTest::newRow("current") << int(explookup::modeCurrent) << mixed << 10 + 7 << 90;
    QTest::newRow("library is always 0") << int(explookup::modeLibrary) << mixed << 0 << 90;
    QTest::newRow("any other mode totals the library") << 7 << mixed << 0 << 90;
    // The reset is the last step here and runs when the clock is already at 90 s, so no time has
    // passed since it.
    QTest::newRow("empty current after reset")
        << int(explookup::modeCurrent) << QStringList{"A/Rat", "!reset"} << 0 << 0;
    // Without any kill the seconds stay at 0, although the clock has moved 90 s past the creation
    // of the model.
    QTest::newRow("empty all") << int(explookup::modeAll) << QStringList{} << 0 << 0;
}

void tst_explookup::totalAndSeconds()
{
    QFETCH(int, mode);
    QFETCH(QStringList, script);
    workingFolder folder;
    folder.write("expList.dvk", "A.Rat|10\nA.Bat|7\n");

    explookup model;
    model.setMode(mode);
    QSignalSpy spy(&model, &explookup::expSignal);
    QStringList head = script;
    // The last step is held back so that the clock can be moved just before it. An empty script
    // leaves this string null, and calculateExp is then called directly to get a signal.
    const QString last = head.isEmpty() ? QString() : head.takeLast();
    play(model, head);
    timeSource::setNow(startClock.addSecs(90));
    if (!last.isEmpty())
        play(model, {last});
    else
        model.calculateExp();

    QVERIFY(!spy.isEmpty());
    QFETCH(int, total);
    // Earlier steps may have sent totals of their own, so only the last signal counts.
    QCOMPARE(spy.last().at(0).toInt(), total);
    QFETCH(int, seconds);
    QCOMPARE(spy.last().at(1).toInt(), seconds);
}

void tst_explookup::editExpPerKill_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("all");
    QTest::addColumn<QStringList>("libraryRows");

    // Script: Rat killed four times, Bat once; Owl is in the library but never killed.
    const int edit = Qt::EditRole;
    // Rat is row 0 of the full list but row 1 of the library, and both change: the edit goes by
    // key, not by row number. Its 4 kills are counted again at 25, giving 100.
    QTest::newRow("all mode edits every list") << int(explookup::modeAll) << 0 << 2 << edit << QVariant(25)
                                               << QStringList{"A|Rat|25|4|100", "A|Bat|0|1|0"}
                                               << QStringList{"A|Owl|3|0|0", "A|Rat|25|0|0", "A|Bat|0|0|0"};
    QTest::newRow("text that is a number") << int(explookup::modeAll) << 1 << 2 << edit << QVariant("40")
                                           << QStringList{"A|Rat|0|4|0", "A|Bat|40|1|40"}
                                           << QStringList{"A|Owl|3|0|0", "A|Rat|0|0|0", "A|Bat|40|0|0"};
    // Text that does not convert is stored as 0 and overwrites the old value: Owl loses its 3.
    QTest::newRow("text that is no number gives 0")
        << int(explookup::modeLibrary) << 0 << 2 << edit << QVariant("lots")
        << QStringList{"A|Rat|0|4|0", "A|Bat|0|1|0"}
        << QStringList{"A|Owl|0|0|0", "A|Rat|0|0|0", "A|Bat|0|0|0"};
    // Row 0 in library mode is Owl, which is in no kill list. The edit changes its library value
    // and adds no row elsewhere.
    QTest::newRow("library edit of an unkilled key")
        << int(explookup::modeLibrary) << 0 << 2 << edit << QVariant(9)
        << QStringList{"A|Rat|0|4|0", "A|Bat|0|1|0"}
        << QStringList{"A|Owl|9|0|0", "A|Rat|0|0|0", "A|Bat|0|0|0"};
    QTest::newRow("other column ignored") << int(explookup::modeAll) << 0 << 3 << edit << QVariant(99)
                                          << QStringList{"A|Rat|0|4|0", "A|Bat|0|1|0"}
                                          << QStringList{"A|Owl|3|0|0", "A|Rat|0|0|0", "A|Bat|0|0|0"};
    QTest::newRow("display role ignored") << int(explookup::modeAll) << 0 << 2 << int(Qt::DisplayRole)
                                          << QVariant(99) << QStringList{"A|Rat|0|4|0", "A|Bat|0|1|0"}
                                          << QStringList{"A|Owl|3|0|0", "A|Rat|0|0|0", "A|Bat|0|0|0"};
    QTest::newRow("index past the end ignored") << int(explookup::modeAll) << 5 << 2 << edit << QVariant(99)
                                                << QStringList{"A|Rat|0|4|0", "A|Bat|0|1|0"}
                                                << QStringList{"A|Owl|3|0|0", "A|Rat|0|0|0", "A|Bat|0|0|0"};
}

void tst_explookup::editExpPerKill()
{
    QFETCH(int, mode);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, value);
    workingFolder folder;
    folder.write("expList.dvk", "A.Owl|3\n");

    explookup model;
    play(model, {"A/Rat", "A/Rat", "A/Rat", "A/Rat", "A/Bat"});
    // The kills come first, so the list already has its rows when the index is made. The row
    // number in the data belongs to the list of this mode.
    model.setMode(mode);
    QSignalSpy spy(&model, &explookup::expSignal);
    const QModelIndex target = model.index(row, column);
    // setData returns true for the ignored edits as well, so the return value does not tell
    // whether anything changed. Only the lists compared below do.
    QVERIFY(model.setData(target, value, role));

    QFETCH(QStringList, all);
    QCOMPARE(rowsInMode(model, explookup::modeAll), all);
    QFETCH(QStringList, libraryRows);
    QCOMPARE(rowsInMode(model, explookup::modeLibrary), libraryRows);
}

// insertedRows lists the row of each insertion in order. changedRow is the row of the last kill in
// the list on show, or -1 if no change is announced.
void tst_explookup::rowSignalsFollowTheListOnShow_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QList<int>>("insertedRows");
    QTest::addColumn<int>("changedRow");

    // The library holds Rat; Bat and Owl are new.
    QTest::newRow("all: each new key once")
        << int(explookup::modeAll) << QStringList{"A/Bat", "A/Rat", "A/Bat"} << QList<int>{0, 1} << 0;
    QTest::newRow("current: each new key once")
        << int(explookup::modeCurrent) << QStringList{"A/Rat", "A/Owl"} << QList<int>{0, 1} << 1;
    // Rat is already library row 0, so killing it inserts nothing. The first Owl is inserted as
    // row 1 and the second only changes that row.
    QTest::newRow("library: only unknown creatures")
        << int(explookup::modeLibrary) << QStringList{"A/Rat", "A/Owl", "A/Owl"} << QList<int>{1} << 1;
    QTest::newRow("other mode announces nothing") << 5 << QStringList{"A/Rat", "A/Owl"} << QList<int>{} << -1;
}

void tst_explookup::rowSignalsFollowTheListOnShow()
{
    QFETCH(int, mode);
    QFETCH(QStringList, script);
    QFETCH(QList<int>, insertedRows);
    QFETCH(int, changedRow);
    workingFolder folder;
    folder.write("expList.dvk", "A.Rat|4\n");

    explookup model;
    model.setMode(mode);
    // The spies are attached after setMode, so they record only what the kills cause.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    play(model, script);

    QList<int> got;
    for (const QList<QVariant> &args : inserted) {
        // Arguments 1 and 2 of rowsInserted are the first and last new row. They must be equal,
        // since each kill can add one row at most.
        QCOMPARE(args.at(1).toInt(), args.at(2).toInt());
        got << args.at(1).toInt();
    }
    QCOMPARE(got, insertedRows);
    if (changedRow < 0) {
        QCOMPARE(changed.count(), 0);
        return;
    }
    // Each kill announces one change, also when it has just inserted the row.
    QCOMPARE(changed.count(), script.size());
    const QModelIndex from = changed.last().at(0).toModelIndex();
    const QModelIndex to = changed.last().at(1).toModelIndex();
    QCOMPARE(from, model.index(changedRow, 0));
    // The announced range runs from column 0 to column 4, so a view repaints the whole row,
    // including Kills and Total.
    QCOMPARE(to, model.index(changedRow, 4));
}

void tst_explookup::tableShape()
{
    workingFolder folder;
    explookup model;
    model.addKill("A", "Rat");

    QCOMPARE(model.columnCount(), 5);
    const QStringList headers{"Area", "NPC Name", "ExpPerKill", "Kills", "Total"};
    for (int section = 0; section < 5; ++section) {
        QCOMPARE(model.headerData(section, Qt::Horizontal).toString(), headers.at(section));
        QVERIFY(!model.headerData(section, Qt::Vertical).isValid());
        QVERIFY(!model.headerData(section, Qt::Horizontal, Qt::ToolTipRole).isValid());
    }
    QVERIFY(!model.headerData(5, Qt::Horizontal).isValid());

    for (int column = 0; column < 5; ++column) {
        // Column 2, the experience per kill, is the only one a user can edit or select. The others
        // are merely enabled.
        const Qt::ItemFlags expected = column == 2
                                           ? Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled
                                           : Qt::ItemFlags(Qt::ItemIsEnabled);
        QCOMPARE(model.flags(model.index(0, column)), expected);
    }
    // Only the display role answers, so an editor opens empty on the ExpPerKill cell.
    QVERIFY(!model.data(model.index(0, 2), Qt::EditRole).isValid());
    // The cell holds an int and not its text, so callers can use it as a number.
    QCOMPARE(model.data(model.index(0, 2)).type(), QVariant::Int);

    // Mode 3 has no list behind it: the table turns empty and cells give an invalid value,
    // although one kill was counted above.
    model.setMode(3);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.data(model.index(0, 0)).isValid());
}

void tst_explookup::readLibrary_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("libraryRows");

    QTest::newRow("plain lines in file order")
        << QByteArray("Homebase.Skeleton|45\nWoods.Grey Wolf|38\n")
        << QStringList{"Homebase|Skeleton|45|0|0", "Woods|Grey Wolf|38|0|0"};
    QTest::newRow("empty file") << QByteArray("") << QStringList{};
    QTest::newRow("nothing after the bar reads 0") << QByteArray("A.Rat|\n") << QStringList{"A|Rat|0|0|0"};
    // The first line has no bar at all, and the second has one only before its dot. Neither
    // becomes an entry, and reading goes on with the third.
    QTest::newRow("no bar after the dot is skipped")
        << QByteArray("A.Rat 12\nA|B.C\nB.Bat|3\n") << QStringList{"B|Bat|3|0|0"};
    QTest::newRow("no dot is skipped") << QByteArray("Rat|12\n\n") << QStringList{};
    QTest::newRow("area split at its first dot")
        << QByteArray("Owl.Head.Bandit|30\n") << QStringList{"Owl|Head.Bandit|30|0|0"};
    // Only digits directly after the bar count. A minus sign or a space there leaves no digits, so
    // the value is 0 and the entry is kept.
    QTest::newRow("digits stop at the first non-digit")
        << QByteArray("A.Rat|12abc\nA.Bat|-5\nA.Owl| 7\n")
        << QStringList{"A|Rat|12|0|0", "A|Bat|0|0|0", "A|Owl|0|0|0"};
    // A value too large for int becomes 0. It is not cut to the largest int, and the creature
    // stays in the list.
    QTest::newRow("number beyond int reads 0")
        << QByteArray("A.Rat|99999999999999999999\n") << QStringList{"A|Rat|0|0|0"};
    QTest::newRow("windows line ends")
        << QByteArray("A.Rat|12\r\nA.Bat|3\r\n") << QStringList{"A|Rat|12|0|0", "A|Bat|3|0|0"};
    QTest::newRow("last line without line end")
        << QByteArray("A.Rat|12\nA.Bat|3") << QStringList{"A|Rat|12|0|0", "A|Bat|3|0|0"};
    // The area is "x|y" and the name "z". The bar inside the area looks like one more separator in
    // the joined text, so six parts still come from five cells.
    QTest::newRow("match found inside a longer line")
        << QByteArray("x|y.z|3\n") << QStringList{"x|y|z|3|0|0"};
    // The first line has dots but no bar, the second has neither, and the third has bars only
    // before its dot. The short line after them must still be read.
    QTest::newRow("long lines that cannot match") << QByteArray(60000, '.') + "\n" + QByteArray(60000, 'a') +
                                                         "\n" + QByteArray(60000, '|') + ".\nA.Rat|12\n"
                                                  << QStringList{"A|Rat|12|0|0"};
    QTest::newRow("long line that matches") << "A." + QByteArray(60000, 'b') + "|7\n"
                                            << QStringList{"A|" + QString(60000, 'b') + "|7|0|0"};
    // The length is given because the data starts with a zero byte, and without it the array would
    // end there. It is 7 bytes of first line, 9 of the good line and 4 after it.
    QTest::newRow("binary garbage around a good line")
        << QByteArray("\x00\xff\xfe\x01\x80|\nA.Rat|12\n\xc3\x28\x00\x00", 20) << QStringList{"A|Rat|12|0|0"};
}

void tst_explookup::readLibrary()
{
    QFETCH(QByteArray, content);
    workingFolder folder;
    folder.write("expList.dvk", content);

    explookup model;
    QFETCH(QStringList, libraryRows);
    QCOMPARE(rowsInMode(model, explookup::modeLibrary), libraryRows);
    // Reading the library fills the library list only; the kill lists begin empty.
    QCOMPARE(rowsInMode(model, explookup::modeAll), QStringList{});
}

void tst_explookup::sampleLibraryReads()
{
    // The library laid out in the run folder: every line must read as an entry.
    QFile sample(QStringLiteral(TARNWICK_SOURCE_DIR "/data/expList.dvk"));
    QVERIFY(sample.open(QIODevice::ReadOnly));
    // The file ends with a line end, so the split gives one empty last part. That is why the row
    // count is compared with the size less one.
    const QList<QByteArray> lines = sample.readAll().split('\n');
    QVERIFY(lines.size() > 1);
    QVERIFY(lines.last().isEmpty());

    explookup model(sample.fileName());
    model.setMode(explookup::modeLibrary);
    QCOMPARE(model.rowCount(), lines.size() - 1);
    for (int r = 0; r < model.rowCount(); ++r) {
        const QString line = QString::fromLocal8Bit(lines.at(r));
        // Joining the cells must give back the exact line. A leading zero or a trailing space in
        // the file would fail here, even though the reader accepts it.
        QCOMPARE(model.data(model.index(r, 0)).toString() + "." + model.data(model.index(r, 1)).toString() +
                     "|" + model.data(model.index(r, 2)).toString(),
                 line);
    }
}

void tst_explookup::saveAndReload()
{
    workingFolder folder;
    folder.write("expList.dvk", "Homebase.Rat|0\nHomebase.Owl|7\n");
    {
        explookup model;
        play(model, {"Homebase/Rat", "Homebase/Rat", "Homebase/Rat", "Homebase/Rat", "Woods/Bat"});
        QSignalSpy spy(&model, &explookup::expSignal);
        // No mode was set, so row 0 is the first row of the full list, Rat with 4 kills. At 25
        // each that is 100, and the next kill makes 125.
        QVERIFY(model.setData(model.index(0, 2), 25));
        QCOMPARE(lastTotal(spy), 100);
        play(model, {"Homebase/Rat"});
        QCOMPARE(lastTotal(spy), 125);
        model.saveLibrary();
    }
    // Only area, name and value are saved. File order is kept, the new creature comes last with
    // its 0, and no kill counts are written.
    QCOMPARE(folder.read("expList.dvk"), QByteArray("Homebase.Rat|25\nHomebase.Owl|7\nWoods.Bat|0\n"));

    explookup reloaded;
    QCOMPARE(rowsInMode(reloaded, explookup::modeLibrary),
             (QStringList{"Homebase|Rat|25|0|0", "Homebase|Owl|7|0|0", "Woods|Bat|0|0|0"}));
    QCOMPARE(rowsInMode(reloaded, explookup::modeAll), QStringList{});
    QCOMPARE(rowsInMode(reloaded, explookup::modeCurrent), QStringList{});
}

void tst_explookup::saveReplacesWholeFileInWorkingFolder()
{
    workingFolder folder;
    folder.write("elsewhere/lib.dvk", "Far.Away|1\n");
    // The old content is longer than what gets saved, so any part of it left in place would show
    // up in the comparison.
    folder.write("expList.dvk", "Old.Entry|1\nOld.Longer Entry Name|123456\n");

    // The path given at construction is only read; a save always goes to the working folder.
    explookup model(folder.filePath("elsewhere/lib.dvk"));
    model.saveLibrary();

    QCOMPARE(folder.read("expList.dvk"), QByteArray("Far.Away|1\n"));
    QCOMPARE(folder.read("elsewhere/lib.dvk"), QByteArray("Far.Away|1\n"));
    // The list has files only, so the "elsewhere" folder does not count. A save must leave no
    // second file beside the library.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"expList.dvk"});
}

void tst_explookup::hugeValuesDoNotOverflow()
{
    workingFolder folder;
    folder.write("expList.dvk", "A.Dragon|2147483647\n");
    explookup model;
    QSignalSpy spy(&model, &explookup::expSignal);
    play(model, {"A/Dragon", "A/Dragon"});

    // Two kills would make 4294967294, which is beyond int. The total stops at the largest int,
    // 2147483647, in the signal and in the Total cell alike.
    QCOMPARE(lastTotal(spy), 2147483647);
    QCOMPARE(model.data(model.index(0, 4)).toInt(), 2147483647);
}

// The test class is declared in a source file, so its moc code has to be included here for the
// slots to be found.
QTEST_MAIN(tst_explookup)
#include "tst_explookup.moc"
