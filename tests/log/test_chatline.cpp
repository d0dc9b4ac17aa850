#include <QTextCodec>
#include <QtTest>

#include "log/chatline.h"

using chatLine::route;
Q_DECLARE_METATYPE(chatLine::route)

class testChatLine : public QObject
{
    Q_OBJECT

private slots:
    void split_data();
    void split();
    void parseDate_data();
    void parseDate();
    void classify_data();
    void classify();
    void fields_data();
    void fields();
    void whisper_data();
    void whisper();
    void unmatchedText();
    void salvage_data();
    void salvage();
    void splitter_data();
    void splitter();
    void splitterKeepsUnfinishedLine();
    void splitterDecodesAcrossReads();
    void splitterFlush();
};

void testChatLine::split_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("dated");
    QTest::addColumn<QString>("dateText");
    QTest::addColumn<QString>("body");

    QTest::newRow("usual") << "[10/2/2016 3:04:05 PM] Bob: hi" << true << "10/2/2016 3:04:05 PM"
                           << "Bob: hi";
    // The character after "]" is skipped whatever it is.
    QTest::newRow("no blank") << "[d]xBody" << true << "d"
                              << "Body";
    QTest::newRow("empty body") << "[d]" << true << "d"
                                << "";
    QTest::newRow("one after") << "[d] " << true << "d"
                               << "";
    QTest::newRow("empty date") << "[] text" << true << ""
                                << "text";
    QTest::newRow("first ] counts") << "[a] b] c" << true << "a"
                                    << "b] c";
    QTest::newRow("] at 29") << "[" + QString(28, 'a') + "] body" << true << QString(28, 'a') << "body";
    QTest::newRow("] at 30") << "[" + QString(29, 'a') + "] body" << false << ""
                             << "";
    QTest::newRow("no ]") << "[10/2/2016 3:04:05 PM Bob: hi" << false << ""
                          << "";
    QTest::newRow("no [") << "10/2/2016] Bob: hi" << false << ""
                          << "";
    QTest::newRow("blank first") << " [d] Bob: hi" << false << ""
                                 << "";
    QTest::newRow("empty") << "" << false << ""
                           << "";
}

void testChatLine::split()
{
    QFETCH(QString, line);
    QFETCH(bool, dated);
    QFETCH(QString, dateText);
    QFETCH(QString, body);

    const chatLine::parts p = chatLine::split(line);
    QCOMPARE(p.dated, dated);
    if (dated) {
        QCOMPARE(p.dateText, dateText);
        QCOMPARE(p.body, body);
    }
}

void testChatLine::parseDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");

    const QDateTime afternoon(QDate(2016, 10, 2), QTime(15, 4, 5));
    QTest::newRow("12-hour") << "10/2/2016 3:04:05 PM" << afternoon;
    QTest::newRow("12-hour lower case") << "10/2/2016 3:04:05 pm" << afternoon;
    QTest::newRow("12-hour morning") << "1/9/2017 11:59:00 AM" << QDateTime(QDate(2017, 1, 9), QTime(11, 59));
    QTest::newRow("24-hour") << "10/2/2016 15:04:05" << afternoon;
    QTest::newRow("24-hour padded") << "02/03/2016 07:08:09" << QDateTime(QDate(2016, 2, 3), QTime(7, 8, 9));
    QTest::newRow("not a date") << "yesterday" << QDateTime();
    QTest::newRow("impossible day") << "2/30/2016 15:04:05" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
}

void testChatLine::parseDate()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    QCOMPARE(chatLine::parseDate(text), expected);
}

void testChatLine::classify_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<route>("expected");

    QTest::newRow("entering") << "Entering Novia from Owl's Head" << route::location;
    QTest::newRow("entering not at start") << "Bob is Entering Novia" << route::unmatched;

    QTest::newRow("hits") << "Bob attacks Wolf and hits, dealing 5 points of damage." << route::combat;
    QTest::newRow("out of reach") << "Bob attacks Wolf but Wolf is out of reach." << route::combat;
    QTest::newRow("attacks alone") << "Bob attacks the problem" << route::unmatched;
    QTest::newRow("hits without attacks") << "Bob strikes and hits, dealing 5" << route::unmatched;
    QTest::newRow("missed") << "Wolf tried to attack Bob and missed." << route::combat;
    QTest::newRow("dodges") << "Wolf tried to attack Bob but Bob dodges." << route::combat;
    QTest::newRow("blocked") << "Wolf tried to attack Bob but was blocked" << route::combat;
    QTest::newRow("tried alone") << "Wolf tried to attack Bob" << route::unmatched;
    QTest::newRow("healed") << "Bob is healed for 30 points of health." << route::combat;
    QTest::newRow("healed alone") << "Bob is healed" << route::unmatched;
    QTest::newRow("slain") << "A skeleton has been slain by Bob" << route::combat;
    QTest::newRow("slain at end") << "A skeleton has been slain by" << route::combat;
    QTest::newRow("chaotic feedback")
        << "Bob takes 4 points of damage from Chaotic Feedback" << route::combat;
    QTest::newRow("tap soul focus") << "Bob drained 3 points of focus by Tap Soul." << route::combat;
    QTest::newRow("tap soul damage") << "Wolf takes 3 points of damage from Tap Soul." << route::combat;
    QTest::newRow("combat markers are case-sensitive")
        << "A skeleton Has Been Slain By Bob" << route::unmatched;

    QTest::newRow("salvage") << "Successfully salvaged an item (Iron Sword ) for Iron Ingot x3."
                             << route::salvage;
    QTest::newRow("sale") << "Good news! The item Sword sold and can be collected at the bank" << route::sale;
    QTest::newRow("sale half") << "Good news! The item Sword sold" << route::unmatched;
    QTest::newRow("crafted") << "Item crafted: Iron Sword" << route::crafting;
    QTest::newRow("destroyed") << "Your sword was destroyed during crafting." << route::crafting;
    QTest::newRow("inventory") << "Item Iron Ore added to inventory." << route::inventory;
    QTest::newRow("secondary durability")
        << "Your boots take 2 damage to secondary durability" << route::inventory;
    QTest::newRow("primary durability")
        << "Your boots take 2 damage to primary durability" << route::inventory;
    QTest::newRow("caught nothing") << "You caught nothing" << route::fishing;
    QTest::newRow("fish") << "You gained an item Trout from fishing" << route::fishing;
    QTest::newRow("gained alone") << "You gained an item Trout" << route::unmatched;
    QTest::newRow("offline") << "Alice is now offline" << route::logOff;
    QTest::newRow("online") << "Alice is now online" << route::logOn;
    QTest::newRow("skill") << "Your skill in Bows has increased to level 4" << route::skillGain;
    QTest::newRow("stats") << "AdventurerLevel: 40 GameTime: 100" << route::stats;
    QTest::newRow("chat") << "Alice: hi" << route::chat;
    QTest::newRow("no damage") << "The wall takes no damage" << route::noDamage;
    QTest::newRow("nothing") << "The sun rises" << route::unmatched;
    QTest::newRow("empty") << "" << route::unmatched;

    // The first test that holds decides.
    QTest::newRow("entering beats combat")
        << "Entering the fray, Bob attacks Wolf and hits, dealing 5" << route::location;
    QTest::newRow("combat beats chat") << "Bob: Wolf has been slain by Bob" << route::combat;
    QTest::newRow("salvage beats sale")
        << "Successfully salvaged an item (Good news! The item x) can be collected at the bank"
        << route::salvage;
    QTest::newRow("sale beats chat")
        << "Good news! The item Sword (x1) can be collected at the bank: 100 gold" << route::sale;
    QTest::newRow("crafting beats inventory")
        << "Item crafted: Nail. Item Nail added to inventory" << route::crafting;
    QTest::newRow("inventory beats fishing")
        << "Item Trout added to inventory. You caught nothing" << route::inventory;
    QTest::newRow("offline beats online") << "Alice is now online, Bob is now offline" << route::logOff;
    QTest::newRow("online beats whisper") << "Alice: (To Bob) is now online" << route::logOn;
    QTest::newRow("skill beats chat") << "Note: your skill Bows has increased to level 4" << route::skillGain;
    QTest::newRow("stats beats chat") << "AdventurerLevel: 40 GameTime: 100" << route::stats;
    QTest::newRow("chat beats no damage") << "Bob: it takes no damage" << route::chat;
}

void testChatLine::classify()
{
    QFETCH(QString, body);
    QFETCH(route, expected);
    QCOMPARE(chatLine::classify(body), expected);
}

void testChatLine::fields_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("slain");

    QTest::newRow("entering from") << "Entering Novia from Owl's Head"
                                   << "Novia"
                                   << "";
    QTest::newRow("entering alone") << "Entering Novia"
                                    << "Novia"
                                    << "";
    QTest::newRow("entering from at once") << "Entering from here"
                                           << "from here"
                                           << "";
    QTest::newRow("entering nothing") << "Entering"
                                      << ""
                                      << "";
    QTest::newRow("kill") << "A skeleton has been slain by Bob"
                          << ""
                          << "A skeleton";
    QTest::newRow("kill at start") << "has been slain by Bob"
                                   << ""
                                   << "";
    QTest::newRow("slain at end") << "A skeleton has been slain by"
                                  << ""
                                  << "";
    QTest::newRow("one letter") << "X has been slain by Bob"
                                << ""
                                << "X";
}

void testChatLine::fields()
{
    QFETCH(QString, body);
    QFETCH(QString, location);
    QFETCH(QString, slain);

    if (body.startsWith("Entering"))
        QCOMPARE(chatLine::enteredLocation(body), location);
    QCOMPARE(chatLine::slainName(body), slain);
}

void testChatLine::whisper_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("character");
    QTest::addColumn<bool>("whisper");

    QTest::newRow("to me") << "Alice: hi (To Bob)"
                           << "Bob" << true;
    QTest::newRow("to someone else") << "Alice: hi (To Bobby)"
                                     << "Bob" << false;
    QTest::newRow("case matters") << "Alice: hi (to Bob)"
                                  << "Bob" << false;
    QTest::newRow("no name set") << "Alice: hi (To )"
                                 << "" << true;
}

void testChatLine::whisper()
{
    QFETCH(QString, body);
    QFETCH(QString, character);
    QFETCH(bool, whisper);
    QCOMPARE(chatLine::isWhisperTo(body, character), whisper);
}

void testChatLine::unmatchedText()
{
    QCOMPARE(chatLine::unmatchedText(QDateTime(QDate(2016, 10, 2), QTime(15, 4, 5)), "The sun rises"),
             QString("Line with no options but has a date: 2016-10-02 15:04:05||The sun rises"));
    QCOMPARE(chatLine::unmatchedText(QDateTime(), "x"), QString("Line with no options but has a date: ||x"));
}

void testChatLine::salvage_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("material");
    QTest::addColumn<QString>("amount");

    QTest::newRow("usual")
        << "[10/2/2016 3:04:05 PM] Successfully salvaged an item (Iron Sword ) for Iron Ingot x3."
        << "Iron Sword"
        << "Iron Ingot"
        << "3";
    QTest::newRow("x in names") << "[d] Successfully salvaged an item (Axe ) for Wax x12."
                                << "Axe"
                                << "Wax"
                                << "12";
    // Missing punctuation: every cut still lands inside the text.
    QTest::newRow("no paren") << "Successfully salvaged"
                              << "Successfully salvaged"
                              << "essfully salvaged"
                              << "essfully salvage";
    QTest::newRow("no for") << "(Sword ) Ingot x3."
                            << "Sword"
                            << "d ) Ingot"
                            << "3";
    QTest::newRow("no x") << "(Sword ) for Ingot 3."
                          << "Sword"
                          << "Ingot 3."
                          << "Ingot 3";
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << "";
    QTest::newRow("only paren") << "("
                                << ""
                                << ""
                                << "";
    QTest::newRow("x first") << "(a) for x"
                             << ""
                             << "x"
                             << "";
}

void testChatLine::salvage()
{
    QFETCH(QString, line);
    QFETCH(QString, item);
    QFETCH(QString, material);
    QFETCH(QString, amount);

    const chatLine::salvage s = chatLine::parseSalvage(line);
    QCOMPARE(s.item, item);
    QCOMPARE(s.material, material);
    QCOMPARE(s.amountText, amount);
}

void testChatLine::splitter_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("one") << QByteArray("abc\n") << QStringList{"abc"};
    QTest::newRow("crlf") << QByteArray("abc\r\ndef\r\n") << QStringList{"abc", "def"};
    QTest::newRow("lone cr stays") << QByteArray("a\rb\n") << QStringList{"a\rb"};
    QTest::newRow("empty lines") << QByteArray("\n\nx\n") << QStringList{"", "", "x"};
    QTest::newRow("utf-8") << QByteArray("Gr\xc3\xbc\xc3\x9f Gott\n")
                           << QStringList{QString::fromUtf8("Grüß Gott")};
    QTest::newRow("bom at start") << QByteArray("\xef\xbb\xbfhello\n") << QStringList{"hello"};
    QTest::newRow("invalid utf-8") << QByteArray("a\xff\xfe b\n")
                                   << QStringList{QString::fromUtf8("a\xff\xfe b")};
    QTest::newRow("cut sequence before end")
        << QByteArray("ab\xc3\nnext\n")
        << QStringList{QString("ab") + QChar(QChar::ReplacementCharacter), "next"};
    QTest::newRow("nul and controls")
        << QByteArray("a\0b\x01\x1b\n", 6) << QStringList{QString::fromLatin1("a\0b\x01\x1b", 5)};
}

void testChatLine::splitter()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);

    chatLine::lineSplitter s(QTextCodec::codecForName("UTF-8"));
    QCOMPARE(s.feed(bytes), lines);
    QVERIFY(!s.hasPending());
}

void testChatLine::splitterKeepsUnfinishedLine()
{
    chatLine::lineSplitter s(QTextCodec::codecForName("UTF-8"));
    QCOMPARE(s.feed("[d] first\n[d] Bob: hal"), QStringList{"[d] first"});
    QVERIFY(s.hasPending());
    QCOMPARE(s.feed("f a li"), QStringList());
    QCOMPARE(s.feed("ne\n[d] third\n"), (QStringList{"[d] Bob: half a line", "[d] third"}));
    QVERIFY(!s.hasPending());

    // A "\r\n" whose halves arrive apart is still one line end.
    QCOMPARE(s.feed("x\r"), QStringList());
    QCOMPARE(s.feed("\n"), QStringList{"x"});
}

void testChatLine::splitterDecodesAcrossReads()
{
    chatLine::lineSplitter s(QTextCodec::codecForName("UTF-8"));
    const QByteArray text("\xc3\xa9t\xc3\xa9\n");
    QCOMPARE(s.feed(text.left(1)), QStringList());
    QCOMPARE(s.feed(text.mid(1)), QStringList{QString::fromUtf8("été")});

    // A byte order mark counts only at the very start of the file.
    QCOMPARE(s.feed("\xef\xbb\xbfx\n"), QStringList{QChar(0xfeff) + QString("x")});
    s.reset();
    QCOMPARE(s.feed("\xef\xbb\xbfx\n"), QStringList{"x"});
}

void testChatLine::splitterFlush()
{
    chatLine::lineSplitter s(QTextCodec::codecForName("UTF-8"));
    QCOMPARE(s.flush(), QString());
    s.feed("done\nlast words\r");
    QCOMPARE(s.flush(), QString("last words"));
    QVERIFY(!s.hasPending());
    s.feed("cut \xc3");
    QCOMPARE(s.flush(), QString("cut ") + QChar(QChar::ReplacementCharacter));
}

QTEST_APPLESS_MAIN(testChatLine)
#include "test_chatline.moc"
