/*
 * Checks the level table functions against fixed figures: experience at a level, experience to the
 * next one, and decay by hours. Qt Test runs the slot ending in _data first and then its partner
 * once for each row, fetching the columns by name. The level rows probe both ends of the tables,
 * the decay rows the limit on the hours.
 */
#include "hud/stats/leveltables.h"

#include <QtTest>

#include <limits>

class tst_leveltables : public QObject
{
    Q_OBJECT

private slots:
    void levels_data();
    void levels();
    void decayHours_data();
    void decayHours();
};

void tst_leveltables::levels_data()
{
    // The type streamed into a row must match its column exactly, which is why the qint64 figures
    // below carry LL.
    QTest::addColumn<int>("level");
    QTest::addColumn<qint64>("advAt");
    QTest::addColumn<qint64>("advToNext");
    QTest::addColumn<qint64>("decay1h");
    QTest::addColumn<qint64>("decay12h");
    QTest::addColumn<qint64>("prodAt");
    QTest::addColumn<qint64>("prodToNext");

    QTest::newRow("2") << 2 << 1000LL << 1100LL << 0LL << 1LL << 10LL << 11LL;
    QTest::newRow("8") << 8 << 9486LL << 1948LL << 0LL << 11LL << 93LL << 19LL;
    QTest::newRow("10") << 10 << 13577LL << 2357LL << 1LL << 16LL << 133LL << 23LL;
    QTest::newRow("100") << 100 << 125226527LL << 12523652LL << 13044LL << 156533LL << 1212424LL << 121252LL;
    QTest::newRow("130 passes int") << 130 << 2185292446LL << 218530244LL << 227634LL << 2731615LL
                                    << 21157631LL << 2115773LL;
    // The spans must join up with level 201: 1725835942405 + 172583595240 = 1898419537645, and
    // 16709249906 + 1670925000 = 18380174906.
    QTest::newRow("200, the last span") << 200 << 1725835942405LL << 172583595240LL << 179774581LL
                                        << 2157294980LL << 16709249906LL << 1670925000LL;
    QTest::newRow("201 has no next level")
        << 201 << 1898419537645LL << 0LL << 197752039LL << 2373024479LL << 18380174906LL << 0LL;

    // Outside the tables everything is 0 and nothing is read past their ends.
    for (int level : {1, 0, -1, 202, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()})
        QTest::addRow("outside: %d", level) << level << 0LL << 0LL << 0LL << 0LL << 0LL << 0LL;
}

void tst_leveltables::levels()
{
    QFETCH(int, level);
    QFETCH(qint64, advAt);
    QFETCH(qint64, advToNext);
    QFETCH(qint64, decay1h);
    QFETCH(qint64, decay12h);
    QFETCH(qint64, prodAt);
    QFETCH(qint64, prodToNext);

    QCOMPARE(adventurerExpAtLevel(level), advAt);
    QCOMPARE(adventurerExpToNextLevel(level), advToNext);
    QCOMPARE(adventurerDecay(level, 1), decay1h);
    QCOMPARE(adventurerDecay(level, 12), decay12h);
    QCOMPARE(producerExpAtLevel(level), prodAt);
    QCOMPARE(producerExpToNextLevel(level), prodToNext);
}

void tst_leveltables::decayHours_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("hours");
    QTest::addColumn<qint64>("decay");

    QTest::newRow("no hours") << 100 << 0 << 0LL;
    // The hours are multiplied in before the fraction is dropped: 11/12 of 156533 is about
    // 143488.6, hence 143488. Taking 11 times the hourly 13044 would give 143484.
    QTest::newRow("11 hours still counts") << 100 << 11 << 143488LL;
    QTest::newRow("12 hours") << 100 << 12 << 156533LL;
    QTest::newRow("24 hours capped at 12") << 100 << 24 << 156533LL;
    QTest::newRow("huge hours capped") << 200 << std::numeric_limits<int>::max() << 2157294980LL;
    // The cap works on the upper side only. The result is cut toward zero; rounding down would
    // give -13045.
    QTest::newRow("negative hours stay negative") << 100 << -1 << -13044LL;
    // Twelve hours already give 1 here, so without the cap 24 hours would give at least 2.
    QTest::newRow("level 2, 24 hours") << 2 << 24 << 1LL;
}

void tst_leveltables::decayHours()
{
    QFETCH(int, level);
    QFETCH(int, hours);
    QFETCH(qint64, decay);
    QCOMPARE(adventurerDecay(level, hours), decay);
}

QTEST_MAIN(tst_leveltables)
#include "tst_leveltables.moc"
