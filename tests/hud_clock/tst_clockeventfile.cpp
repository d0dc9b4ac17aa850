/*
 * Runs the clock's event file reader over small hand-written XML texts and a few very large ones,
 * and compares the records it returns with the expected ones. Most tests go through one helper
 * that turns bytes into an open buffer and then into a list of events; the test of the file size
 * cap opens its own buffer, because it asks afterwards how far the reading got. Qt Test calls a
 * slot ending in _data first and then runs its partner once for each row, matching columns by name
 * and type. The tests share no state, so they can run in any order.
 */
#include "hud/clock/clockeventfile.h"

#include <QBuffer>
#include <QtTest>

namespace {

// Parses the bytes as if they were a file opened in text mode. The list is returned by value, so
// it stays usable after the local buffer is gone.
QList<clockEvent> read(const QByteArray &xml)
{
    QBuffer buffer;
    // The content has to be set before opening, as QBuffer ignores setData() while it is open.
    buffer.setData(xml);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    return readClockEvents(&buffer);
}

// One event element holding the given inner elements.
QByteArray oneEvent(const QByteArray &inner)
{
    // The name and date-time come first, so the record already counts when the inner elements are
    // read. The inner text goes in unescaped: callers write &amp; themselves.
    return "<eventList><event><eventName>Siege</eventName><eventDateTime>03-10-2026 18:30</eventDateTime>" +
           inner + "</event></eventList>";
}

// Turns the date-time into text that a row can list, with a fixed word for an invalid one. The
// year-first output differs from the month-first input, so a swap of month and day shows:
// 01-02-2027 must come out as 2027-01-02.
QString stamp(const clockEvent &e)
{
    return e.eventDateTime.isValid() ? e.eventDateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm"))
                                     : QStringLiteral("invalid");
}

} // namespace

class tst_clockEventFile : public QObject
{
    Q_OBJECT

private slots:
    void records_data();
    void records();
    void fields_data();
    void fields();
    void largeInput();
    void oversizedTexts_data();
    void oversizedTexts();
    void oversizedFile();
};

void tst_clockEventFile::records_data()
{
    // The names and times columns are parallel lists: entry i of both describes the i-th record
    // expected, in file order.
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("times");

    const QByteArray a =
        "<event><eventName>A</eventName><eventDateTime>03-10-2026 18:30</eventDateTime></event>";
    const QByteArray b =
        "<event><eventName>B</eventName><eventDateTime>12-31-2026 07:05</eventDateTime></event>";

    QTest::newRow("two events in order")
        << "<?xml version=\"1.0\"?><eventList>" + a + b + "</eventList>" << QStringList{"A", "B"}
        << QStringList{"2026-03-10 18:30", "2026-12-31 07:05"};
    QTest::newRow("record without a date-time is dropped")
        << "<eventList><event><eventName>Nothing</eventName></event>" + b + "</eventList>" << QStringList{"B"}
        << QStringList{"2026-12-31 07:05"};
    QTest::newRow("defaults when only a date-time")
        << QByteArray("<eventList><event><eventDateTime>01-02-2027 00:00</eventDateTime></event></eventList>")
        << QStringList{"Unnamed Event"} << QStringList{"2027-01-02 00:00"};
    // The loose fields form a record of their own, which the first event element ends. That event
    // has a name but no date-time, so C is dropped and only Loose remains.
    QTest::newRow("fields before the first event element")
        << QByteArray("<eventList><eventName>Loose</eventName><eventDateTime>03-10-2026 18:30</eventDateTime>"
                      "<event><eventName>C</eventName></event></eventList>")
        << QStringList{"Loose"} << QStringList{"2026-03-10 18:30"};
    // A record lasts until the next event element starts, not until its closing tag. Late has no
    // date-time at its closing tag, gets one from the element after it, and is complete when B
    // begins.
    QTest::newRow("fields after the closing tag still belong to the record")
        << "<eventList><event><eventName>Late</eventName></event>"
           "<eventDateTime>03-10-2026 18:30</eventDateTime>" +
               b + "</eventList>"
        << QStringList{"Late", "B"} << QStringList{"2026-03-10 18:30", "2026-12-31 07:05"};
    QTest::newRow("nesting does not matter")
        << "<calendar><week day=\"1\"><slot>" + a +
               "</slot></week><event><deep><eventName>D</eventName>"
               "<x><eventDateTime>03-11-2026 09:00</eventDateTime></x></deep></event></calendar>"
        << QStringList{"A", "D"} << QStringList{"2026-03-10 18:30", "2026-03-11 09:00"};
    // Event and EventName are unknown elements here, but eventDateTime is spelled right and is
    // enough to make a record, which keeps the default name.
    QTest::newRow("names are case-sensitive")
        << QByteArray(
               "<eventList><Event><EventName>X</EventName><eventDateTime>03-10-2026 18:30</eventDateTime>"
               "</Event></eventList>")
        << QStringList{"Unnamed Event"} << QStringList{"2026-03-10 18:30"};
    QTest::newRow("date in another format reads as invalid")
        << QByteArray(
               "<event><eventName>Bad</eventName><eventDateTime>2026-03-10 18:30</eventDateTime></event>")
        << QStringList{"Bad"} << QStringList{"invalid"};
    QTest::newRow("impossible date reads as invalid")
        << QByteArray(
               "<event><eventName>Bad</eventName><eventDateTime>02-30-2026 25:00</eventDateTime></event>")
        << QStringList{"Bad"} << QStringList{"invalid"};
    // What keeps a record is that the date-time element is present, not that its value is valid.
    QTest::newRow("empty date reads as invalid but counts")
        << QByteArray("<event><eventName>Empty</eventName><eventDateTime/></event>") << QStringList{"Empty"}
        << QStringList{"invalid"};

    // Malformed input: what was read before the first error stays.
    QTest::newRow("truncated after a complete record")
        << "<eventList>" + a + "<event><eventName>Cut" << QStringList{"A"} << QStringList{"2026-03-10 18:30"};
    // The wrong closing tag comes after both the date-time and the text Oops have been read, so
    // the unfinished record is kept with both.
    QTest::newRow("error inside a record that has its date-time")
        << "<eventList>" + a +
               "<event><eventDateTime>04-01-2026 10:00</eventDateTime><eventName>Oops</eventNam></event>"
        << QStringList{"A", "Oops"} << QStringList{"2026-03-10 18:30", "2026-04-01 10:00"};
    QTest::newRow("mismatched tag stops before later records")
        << "<eventList>" + a + "</wrong>" + b + "</eventList>" << QStringList{"A"}
        << QStringList{"2026-03-10 18:30"};
    // The text before the inner element is kept as the name, N, and the date-time was read
    // earlier. The error then ends the reading, so B is missing.
    QTest::newRow("element inside a text field stops reading")
        << "<eventList><event><eventDateTime>03-10-2026 18:30</eventDateTime><eventName>N<b>x</b></eventName>"
           "</event>" +
               b + "</eventList>"
        << QStringList{"N"} << QStringList{"2026-03-10 18:30"};
    // XML allows a single root element, so the second event is an error and only A is returned.
    QTest::newRow("two root elements") << a + b << QStringList{"A"} << QStringList{"2026-03-10 18:30"};
    QTest::newRow("not XML") << QByteArray("MM-dd-yyyy hh:mm, Siege\n") << QStringList() << QStringList();
    QTest::newRow("empty file") << QByteArray() << QStringList() << QStringList();
    // The length is given because the data starts with a zero byte; without it QByteArray would
    // stop there and the row would test empty input.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe<\x01>", 6) << QStringList() << QStringList();
    // The error falls in the name, before the date-time is reached, so nothing makes this record
    // count.
    QTest::newRow("undeclared entity")
        << QByteArray(
               "<event><eventName>&nope;</eventName><eventDateTime>03-10-2026 18:30</eventDateTime></event>")
        << QStringList() << QStringList();
}

void tst_clockEventFile::records()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, names);
    QFETCH(QStringList, times);

    const QList<clockEvent> events = read(xml);
    QStringList gotNames, gotTimes;
    for (const clockEvent &e : events) {
        gotNames << e.eventName;
        gotTimes << stamp(e);
    }
    QCOMPARE(gotNames, names);
    QCOMPARE(gotTimes, times);
}

void tst_clockEventFile::fields_data()
{
    QTest::addColumn<QByteArray>("inner");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("zone");
    QTest::addColumn<bool>("thirty");
    QTest::addColumn<bool>("fifteen");
    QTest::addColumn<bool>("five");

    // Shows the defaults that the other rows rely on for fields they leave out: time zone 0 and
    // all three warnings on.
    QTest::newRow("absent fields keep the defaults")
        << QByteArray() << "No Description" << 0 << true << true << true;
    QTest::newRow("all warnings off")
        << QByteArray(
               "<thirtyMinuteWarning>0</thirtyMinuteWarning><fifteenMinuteWarning>0</fifteenMinuteWarning>"
               "<fiveMinuteWarning>0</fiveMinuteWarning>")
        << "No Description" << 0 << false << false << false;
    // The value is not read as a general truth value: both 2 and yes turn a warning off.
    QTest::newRow("only 1 means on")
        << QByteArray(
               "<thirtyMinuteWarning>2</thirtyMinuteWarning><fifteenMinuteWarning>yes</fifteenMinuteWarning>"
               "<fiveMinuteWarning>1</fiveMinuteWarning>")
        << "No Description" << 0 << false << false << true;
    // An empty element is not the same as a missing one: the fifteen minute warning goes off,
    // while the two absent ones stay on.
    QTest::newRow("empty warning reads off")
        << QByteArray("<fifteenMinuteWarning/>") << "No Description" << 0 << true << false << true;
    QTest::newRow("zone and description")
        << QByteArray(
               "<eventTimeZone>-5</eventTimeZone><eventDescription>Bring &amp; repair</eventDescription>")
        << "Bring & repair" << -5 << true << true << true;
    QTest::newRow("zone that is no number reads 0")
        << QByteArray("<eventTimeZone>EST</eventTimeZone>") << "No Description" << 0 << true << true << true;
    QTest::newRow("later element wins")
        << QByteArray("<eventTimeZone>3</eventTimeZone><eventTimeZone>-8</eventTimeZone>") << "No Description"
        << -8 << true << true << true;
}

void tst_clockEventFile::fields()
{
    QFETCH(QByteArray, inner);
    QFETCH(QString, description);
    QFETCH(int, zone);
    QFETCH(bool, thirty);
    QFETCH(bool, fifteen);
    QFETCH(bool, five);

    const QList<clockEvent> events = read(oneEvent(inner));
    // Must come before first(), which needs a non-empty list; a failed QCOMPARE returns from the
    // test.
    QCOMPARE(events.size(), 1);
    const clockEvent &e = events.first();
    QCOMPARE(e.eventName, QStringLiteral("Siege"));
    QCOMPARE(e.eventDescription, description);
    QCOMPARE(e.eventTimeZone, zone);
    QCOMPARE(e.thirtyMinuteWarning, thirty);
    QCOMPARE(e.fifteenMinuteWarning, fifteen);
    QCOMPARE(e.fiveMinuteWarning, five);
    // Never taken from a file.
    QCOMPARE(e.duration, -1);
    QVERIFY(e.alarmPending);
    QCOMPARE(e.eventDateTime, QDateTime(QDate(2026, 3, 10), QTime(18, 30)));
}

void tst_clockEventFile::largeInput()
{
    // Many records, then deep nesting of unknown elements: read through without trouble.
    QByteArray xml = "<eventList>";
    const int count = 50000;
    for (int i = 0; i < count; ++i)
        xml += "<event><eventName>E" + QByteArray::number(i) +
               "</eventName>"
               "<eventDateTime>03-10-2026 18:30</eventDateTime></event>";
    const int depth = 100000;
    // These elements stay open around the last event, so it is found 100000 levels down.
    for (int i = 0; i < depth; ++i)
        xml += "<n>";
    xml += "<event><eventName>Deep</eventName><eventDateTime>03-10-2026 18:30</eventDateTime></event>";
    for (int i = 0; i < depth; ++i)
        xml += "</n>";
    xml += "</eventList>";

    const QList<clockEvent> events = read(xml);
    QCOMPARE(events.size(), count + 1);
    // Index 49999 holding E49999 shows that the records before the nested part kept their order
    // and number. With the deep one the list has 50001.
    QCOMPARE(events.at(count - 1).eventName, QStringLiteral("E49999"));
    QCOMPARE(events.last().eventName, QStringLiteral("Deep"));
}

void tst_clockEventFile::oversizedTexts_data()
{
    QTest::addColumn<int>("nameSize");
    QTest::addColumn<int>("descriptionSize");
    QTest::addColumn<int>("shownName");
    QTest::addColumn<int>("shownDescription");

    // Sizes are in characters, all plain ASCII. A name is cut to 256 and a description to 4096; at
    // the limit nothing is lost, and one past it, 257 becomes 256.
    QTest::newRow("name at the limit") << 256 << 10 << 256 << 10;
    QTest::newRow("name one past") << 257 << 10 << 256 << 10;
    QTest::newRow("1 MB name") << 1024 * 1024 << 10 << 256 << 10;
    QTest::newRow("description at the limit") << 5 << 4096 << 5 << 4096;
    QTest::newRow("1 MB description") << 5 << 1024 * 1024 << 5 << 4096;
}

void tst_clockEventFile::oversizedTexts()
{
    QFETCH(int, nameSize);
    QFETCH(int, descriptionSize);

    // The date-time follows both long texts, so it comes out right only if the reader skips the
    // cut-off rest and carries on with the next element.
    const QList<clockEvent> events =
        read("<event><eventName>" + QByteArray(nameSize, 'n') + "</eventName><eventDescription>" +
             QByteArray(descriptionSize, 'd') +
             "</eventDescription><eventDateTime>03-10-2026 18:30</eventDateTime></event>");
    QCOMPARE(events.size(), 1);
    // QTEST compares with the named column of the current row, which is why the two expected sizes
    // are not fetched above.
    QTEST(events.first().eventName.size(), "shownName");
    QTEST(events.first().eventDescription.size(), "shownDescription");
    QCOMPARE(events.first().eventDateTime, QDateTime(QDate(2026, 3, 10), QTime(18, 30)));
}

void tst_clockEventFile::oversizedFile()
{
    // A whole event, then a name that runs past the cap: the reading stops there, keeping the
    // event before it, having read no more than the cap.
    const QByteArray head = "<eventList><event><eventName>Siege</eventName>"
                            "<eventDateTime>03-10-2026 18:30</eventDateTime></event><event><eventName>";
    QByteArray xml = head + QByteArray(50 * 1024 * 1024, 'x') +
                     "</eventName><eventDateTime>03-10-2026 19:30</eventDateTime></event></eventList>";
    // This buffer works on xml itself, so the array must outlive it.
    QBuffer buffer(&xml);
    buffer.open(QIODevice::ReadOnly);
    const QList<clockEvent> events = readClockEvents(&buffer);
    // The second event's date-time lies behind the 50 MB name, out of reach of the 16 MB cap, so
    // that record never counts.
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().eventName, QStringLiteral("Siege"));
    QVERIFY(buffer.pos() <= 16 * 1024 * 1024);
}

QTEST_MAIN(tst_clockEventFile)
#include "tst_clockeventfile.moc"
