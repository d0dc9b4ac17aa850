/*
 * Checks the two text conversions of the clock's timers against tables of examples: seconds to a
 * label such as Raid(1:2:3), and a typed amount to seconds. Both are called as plain functions, so
 * no clock window is needed.
 */
#include "hud/clock/clocktext.h"

#include <QtTest>
#include <limits>

class tst_clockText : public QObject
{
    Q_OBJECT

private slots:
    void countdown_data();
    void countdown();
    void timerAmount_data();
    void timerAmount();
};

void tst_clockText::countdown_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0 << "Raid(0:0:0)";
    // 3723 is 1 * 3600 + 2 * 60 + 3.
    QTest::newRow("no leading zeros") << 3723 << "Raid(1:2:3)";
    QTest::newRow("hours not folded into days") << 30 * 3600 << "Raid(30:0:0)";
    QTest::newRow("minute boundary") << 59 << "Raid(0:0:59)";
    QTest::newRow("just past") << -1 << "Raid(0:0:-1)";
    // Division rounds towards zero, so each field carries the sign: -75 gives -1 minute and -15
    // seconds.
    QTest::newRow("past counts below zero per field") << -75 << "Raid(0:-1:-15)";
    QTest::newRow("long past") << -3723 << "Raid(-1:-2:-3)";
}

void tst_clockText::countdown()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(countdownText(QStringLiteral("Raid"), seconds), text);
}

void tst_clockText::timerAmount_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("seconds");

    QTest::newRow("minutes and seconds") << "5:00" << 300;
    QTest::newRow("hours, minutes, seconds") << "2:15:30" << 8130;
    QTest::newRow("bare seconds") << "90" << 90;
    QTest::newRow("seconds beyond a minute") << "0:90" << 90;
    // Parts are not limited to 59: 3600 + 75 * 60 = 8100.
    QTest::newRow("minutes beyond an hour") << "1:75:00" << 8100;
    // Only the last two parts count: 3 * 60 + 4 = 184.
    QTest::newRow("three colons: hour part reads 0") << "1:2:3:4" << 184;
    QTest::newRow("word") << "abc" << 0;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("decimal hours are no number") << "15.5" << 0;
    QTest::newRow("empty parts") << "::" << 0;
    QTest::newRow("trailing colon") << "5:" << 300;
    // The bad minutes read as 0, leaving 3600 + 30.
    QTest::newRow("one bad part keeps the others") << "1:x:30" << 3630;
    QTest::newRow("negative") << "-5:00" << -300;
    QTest::newRow("blank around a part") << " 5:00" << 300;
    // Far beyond the int range: saturates instead of wrapping round to a small or negative length.
    QTest::newRow("huge hours saturate") << "2000000000:00:00" << std::numeric_limits<int>::max();
    // The true product, -7200000000000, is far below the smallest int, so the result stops at that
    // limit.
    QTest::newRow("huge negative saturates") << "-2000000000:00:00" << std::numeric_limits<int>::min();
    QTest::newRow("huge minutes saturate") << "2000000000:00" << std::numeric_limits<int>::max();
}

void tst_clockText::timerAmount()
{
    QFETCH(QString, amount);
    QFETCH(int, seconds);
    QCOMPARE(timerAmountSeconds(amount), seconds);
}

QTEST_MAIN(tst_clockText)
#include "tst_clocktext.moc"
