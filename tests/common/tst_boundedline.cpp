#include "common/boundedline.h"

#include <QTextStream>
#include <QtTest>

class tst_boundedLine : public QObject
{
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
};

void tst_boundedLine::lines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("read"); // "<long>" for a line left out

    // A limit of 5 characters throughout.
    QTest::newRow("at the limit") << "abcde\nxy\n" << QStringList{"abcde", "xy"};
    QTest::newRow("one past") << "abcdef\nxy" << QStringList{"<long>", "xy"};
    QTest::newRow("twice the part size, then an empty line") << "abcdefabcdef\n\nxy\n"
                                                             << QStringList{"<long>", "", "xy"};
    QTest::newRow("many parts") << QString(100, 'a') + "\nxy" << QStringList{"<long>", "xy"};
    QTest::newRow("long last line without a line end") << "xy\nabcdefghijklm" << QStringList{"xy", "<long>"};
    QTest::newRow("carriage returns") << "abcd\r\nabcdef\r\nxy\r\n" << QStringList{"abcd", "<long>", "xy"};
}

// Every line comes back once, in order: a long one as left out, never in parts.
void tst_boundedLine::lines()
{
    QFETCH(QString, text);

    QTextStream in(&text);
    QStringList read;
    QString line;
    while (!in.atEnd())
        read << (readBoundedLine(in, 5, line) ? line : QStringLiteral("<long>"));
    QTEST(read, "read");
}

QTEST_MAIN(tst_boundedLine)
#include "tst_boundedline.moc"
