/*
 * Pins down how the bytes of a chat log become lines and how a line is taken apart. The splitter
 * tests cover decoding, line ends and what is held back between reads; the others start from a
 * decoded line, or from the body behind its date, and check the date, route, location, kill,
 * whisper and salvage cuts. Slots ending in _data fill a table, and Qt Test runs the partner slot
 * once for each row. The splitter tests without a table keep one splitter through several calls,
 * so the order of their steps matters.
 */
#include <QTextCodec>
#include <QtTest>

#include "log/chatline.h"
#include "textencoding.h"

using chatLine::route;
// Qt Test carries column values by their meta type, so the enum has to be declared before
// addColumn<route>() and QFETCH can use it.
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
    void location_data();
    void location();
    void kill_data();
    void kill();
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
    void splitterByteOrderMark_data();
    void splitterByteOrderMark();
};

void testChatLine::split_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("dated");
    QTest::addColumn<QString>("dateText");
    QTest::addColumn<QString>("body");
    auto dated = [](const char *name, const QString &line, const QString &date, const QString &body) {
        QTest::newRow(name) << line << true << date << body;
    };
    // The empty date and body are fillers: split() does not compare them when a line is undated.
    auto undated = [](const char *name, const QString &line) {
        QTest::newRow(name) << line << false << QString() << QString();
    };

    dated("usual", "[10/2/2016 3:04:05 PM] Bob: hi", "10/2/2016 3:04:05 PM", "Bob: hi");
    // The character after "]" is skipped whatever it is.
    dated("no blank", "[d]xBody", "d", "Body");
    // The body starts two characters behind "]". With "]" at index 2 that is index 4, past the end
    // of this text, and the result must be an empty body on a line that still counts as dated.
    dated("empty body", "[d]", "d", "");
    dated("only a blank after", "[d] ", "d", "");
    dated("empty date", "[] text", "", "text");
    dated("first ] counts", "[a] b] c", "a", "b] c");
    // The closing bracket is accepted up to index 29: 28 letters fill the indexes 1 to 28, so "]"
    // lands on 29. One letter more puts it on 30, and the whole line is undated.
    dated("] at 29", "[" + QString(28, 'a') + "] body", QString(28, 'a'), "body");
    undated("] at 30", "[" + QString(29, 'a') + "] body");
    undated("no ]", "[10/2/2016 3:04:05 PM Bob: hi");
    undated("no [", "10/2/2016] Bob: hi");
    undated("blank first", " [d] Bob: hi");
    undated("empty", "");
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
    auto row = [](const char *name, const QString &text, const QDateTime &expected) {
        QTest::newRow(name) << text << expected;
    };

    // The month comes first, so 10/2/2016 is 2 October. The 12-hour rows and the 24-hour row for
    // this moment must give the same value.
    const QDateTime afternoon(QDate(2016, 10, 2), QTime(15, 4, 5));
    row("12-hour", "10/2/2016 3:04:05 PM", afternoon);
    row("12-hour lower case", "10/2/2016 3:04:05 pm", afternoon);
    row("12-hour morning", "1/9/2017 11:59:00 AM", QDateTime(QDate(2017, 1, 9), QTime(11, 59)));
    row("24-hour", "10/2/2016 15:04:05", afternoon);
    row("24-hour padded", "02/03/2016 07:08:09", QDateTime(QDate(2016, 2, 3), QTime(7, 8, 9)));
    // Text that is no date must give an invalid QDateTime, equal to a default one. That includes a
    // day the calendar lacks: 2/30 must not roll over into March.
    row("not a date", "yesterday", QDateTime());
    row("impossible day", "2/30/2016 15:04:05", QDateTime());
    row("empty", "", QDateTime());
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
    auto row = [](const char *name, const QString &body, route expected) {
        QTest::newRow(name) << body << expected;
    };

    row("entering", "Entering Novia from Owl's Head", route::location);
    row("entering not at start", "Bob is Entering Novia", route::unmatched);

    // An attack counts as combat only together with its outcome, such as a hit, a miss or "out of
    // reach". The rows with one half alone must stay unmatched.
    row("hits", "Bob attacks Wolf and hits, dealing 5 points of damage.", route::combat);
    row("out of reach", "Bob attacks Wolf but Wolf is out of reach.", route::combat);
    row("attacks alone", "Bob attacks the problem", route::unmatched);
    row("hits without attacks", "Bob strikes and hits, dealing 5", route::unmatched);
    row("missed", "Wolf tried to attack Bob and missed.", route::combat);
    row("dodges", "Wolf tried to attack Bob but Bob dodges.", route::combat);
    row("blocked", "Wolf tried to attack Bob but was blocked", route::combat);
    row("tried alone", "Wolf tried to attack Bob", route::unmatched);
    row("healed", "Bob is healed for 30 points of health.", route::combat);
    row("healed alone", "Bob is healed", route::unmatched);
    row("slain", "A skeleton has been slain by Bob", route::combat);
    // The route is combat although kill_data() expects no kill from the same text. A combat route
    // therefore does not promise that slainName() returns a name.
    row("slain at end", "A skeleton has been slain by", route::combat);
    row("chaotic feedback", "Bob takes 4 points of damage from Chaotic Feedback", route::combat);
    row("tap soul focus", "Bob drained 3 points of focus by Tap Soul.", route::combat);
    row("tap soul damage", "Wolf takes 3 points of damage from Tap Soul.", route::combat);
    row("markers are case-sensitive", "A skeleton Has Been Slain By Bob", route::unmatched);

    row("salvage", "Successfully salvaged an item (Iron Sword ) for Iron Ingot x3.", route::salvage);
    row("sale", "Good news! The item Sword sold and can be collected at the bank", route::sale);
    row("sale half", "Good news! The item Sword sold", route::unmatched);
    row("crafted", "Item crafted: Iron Sword", route::crafting);
    row("destroyed", "Your sword was destroyed during crafting.", route::crafting);
    row("inventory", "Item Iron Ore added to inventory.", route::inventory);
    row("secondary durability", "Your boots take 2 damage to secondary durability", route::inventory);
    row("primary durability", "Your boots take 2 damage to primary durability", route::inventory);
    row("caught nothing", "You caught nothing", route::fishing);
    row("fish", "You gained an item Trout from fishing", route::fishing);
    row("gained alone", "You gained an item Trout", route::unmatched);
    row("offline", "Alice is now offline", route::logOff);
    row("online", "Alice is now online", route::logOn);
    row("skill", "Your skill in Bows has increased to level 4", route::skillGain);
    // This text holds ": " just as a chat line does, so the stats test has to come before the chat
    // test.
    row("stats", "AdventurerLevel: 40 GameTime: 100", route::stats);
    row("chat", "Alice: hi", route::chat);
    row("no damage", "The wall takes no damage", route::noDamage);
    row("nothing", "The sun rises", route::unmatched);
    row("empty", "", route::unmatched);

    // The first test that holds decides.
    row("entering beats combat", "Entering the fray, Bob attacks Wolf and hits, dealing 5", route::location);
    // The kill marker is found behind the speaker's name too, so a player quoting a kill is routed
    // as combat and not as chat.
    row("combat beats chat", "Bob: Wolf has been slain by Bob", route::combat);
    // Here the item name and the text behind it supply both halves of the sale marker, and salvage
    // must still win because it is tested earlier.
    row("salvage beats sale",
        "Successfully salvaged an item (Good news! The item x) can be collected at the bank", route::salvage);
    row("sale beats chat", "Good news! The item Sword (x1) can be collected at the bank: 100 gold",
        route::sale);
    row("crafting beats inventory", "Item crafted: Nail. Item Nail added to inventory", route::crafting);
    row("inventory beats fishing", "Item Trout added to inventory. You caught nothing", route::inventory);
    row("offline beats online", "Alice is now online, Bob is now offline", route::logOff);
    // A colon, a "(To Bob)" and the online marker meet in one body. The route is logOn, so a
    // whisper worded like this does not arrive as chat.
    row("online beats whisper", "Alice: (To Bob) is now online", route::logOn);
    // "your" is in lower case here and capitalised in the plain skill row. Both must reach
    // skillGain, so the match cannot rest on the case of that word.
    row("skill beats chat", "Note: your skill Bows has increased to level 4", route::skillGain);
    row("chat beats no damage", "Bob: it takes no damage", route::chat);
}

void testChatLine::classify()
{
    QFETCH(QString, body);
    QFETCH(route, expected);
    QCOMPARE(chatLine::classify(body), expected);
}

void testChatLine::location_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("location");
    auto row = [](const char *name, const QString &body, const QString &location) {
        QTest::newRow(name) << body << location;
    };

    // The name starts at index 9, behind "Entering ", and ends at the blank before "from". That
    // blank is at 14 here, so the length is 14 - 9 = 5. In "Entering from here" it is at 8, which
    // gives the -1 of the row below.
    row("from", "Entering Novia from Owl's Head", "Novia");
    row("alone", "Entering Novia", "Novia");
    // "from" right at the start: a length of -1 keeps the whole rest.
    row("from at once", "Entering from here", "from here");
    // The text is 8 characters long, so a cut from index 9 starts past its end and must come out
    // empty.
    row("nothing after", "Entering", "");
}

void testChatLine::location()
{
    QFETCH(QString, body);
    QFETCH(QString, location);
    QCOMPARE(chatLine::enteredLocation(body), location);
}

void testChatLine::kill_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("killed");
    QTest::addColumn<QString>("name");
    auto row = [](const char *name, const QString &body, bool killed, const QString &creature) {
        QTest::newRow(name) << body << killed << creature;
    };

    row("kill", "A skeleton has been slain by Bob", true, "A skeleton");
    row("one letter", "X has been slain by Bob", true, "X");
    // The name is what stands before the blank in front of the marker. Here that is nothing, yet
    // it remains a kill with an empty name; without the blank, as in the next row, there is no
    // kill at all.
    row("blank only", " has been slain by Bob", true, "");
    row("marker at start", "has been slain by Bob", false, "");
    row("marker at end", "A skeleton has been slain by", false, "");
}

void testChatLine::kill()
{
    QFETCH(QString, body);
    QFETCH(bool, killed);
    QFETCH(QString, name);

    // The optional keeps "no kill" apart from a kill with an empty name. It may be dereferenced
    // only when it holds a value, hence the check of has_value() first.
    const std::optional<QString> creature = chatLine::slainName(body);
    QCOMPARE(creature.has_value(), killed);
    if (killed)
        QCOMPARE(*creature, name);
}

void testChatLine::whisper_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("character");
    QTest::addColumn<bool>("whisper");
    auto row = [](const char *name, const QString &body, const QString &character, bool whisper) {
        QTest::newRow(name) << body << character << whisper;
    };

    row("to me", "Alice: hi (To Bob)", "Bob", true);
    // The closing parenthesis belongs to what is compared. Without it "(To Bob" would also match
    // the start of "(To Bobby)".
    row("to someone else", "Alice: hi (To Bobby)", "Bob", false);
    row("case matters", "Alice: hi (to Bob)", "Bob", false);
    // With an empty character name the text looked for shrinks to "(To )", which this body
    // contains. An unset name is therefore not refused.
    row("no name set", "Alice: hi (To )", "", true);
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
    // An invalid date formats as empty text, while the fixed prefix and the "||" stay in place.
    QCOMPARE(chatLine::unmatchedText(QDateTime(), "x"), QString("Line with no options but has a date: ||x"));
}

void testChatLine::salvage_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("material");
    QTest::addColumn<QString>("amount");
    auto row = [](const char *name, const QString &line, const QString &item, const QString &material,
                  const QString &amount) { QTest::newRow(name) << line << item << material << amount; };

    // The blank before ")" is cut off with the bracket, the blank before "x3" with the x, and the
    // final "." is dropped from the amount.
    row("usual", "[10/2/2016 3:04:05 PM] Successfully salvaged an item (Iron Sword ) for Iron Ingot x3.",
        "Iron Sword", "Iron Ingot", "3");
    // The x in "Axe" and "Wax" must not be taken for the one before the amount: "Wax x12." splits
    // at its last x.
    row("x in names", "[d] Successfully salvaged an item (Axe ) for Wax x12.", "Axe", "Wax", "12");
    // Missing punctuation counts as index -1: every cut still lands inside the text.
    row("no paren", "Successfully salvaged", "Successfully salvaged", "essfully salvaged",
        "essfully salvage");
    // Behind "(" the text is "Sword ) Ingot x3.". The material normally starts 5 characters after
    // the blank before "for"; with -1 for that blank it starts at 4, which leaves "d ) Ingot" in
    // front of " x3.".
    row("no for", "(Sword ) Ingot x3.", "Sword", "d ) Ingot", "3");
    // With the x at -1 the amount starts at index 0 of "Ingot 3." and still loses its last
    // character, giving "Ingot 3". The amount is thus plain text that need not be a number.
    row("no x", "(Sword ) for Ingot 3.", "Sword", "Ingot 3.", "Ingot 3");
    // The character before ")" is dropped as if it were the usual blank, so "a" is lost and the
    // item is empty. The x at index 0 makes the material length 0 - 1 = -1, which keeps the whole
    // rest, "x".
    row("x first", "(a) for x", "", "x", "");
    row("only paren", "(", "", "", "");
    row("empty", "", "", "", "");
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
    auto row = [](const char *name, const QByteArray &bytes, const QStringList &lines) {
        QTest::newRow(name) << bytes << lines;
    };
    const QChar replacement(QChar::ReplacementCharacter);

    row("one", "abc\n", {"abc"});
    row("crlf", "abc\r\ndef\r\n", {"abc", "def"});
    row("lone cr stays", "a\rb\n", {"a\rb"});
    row("empty lines", "\n\nx\n", {"", "", "x"});
    row("utf-8", "Gr\xc3\xbc\xc3\x9f Gott\n", {QString::fromUtf8("Grüß Gott")});
    row("bom at start", "\xef\xbb\xbfhello\n", {"hello"});
    // The blank after \xff also ends the hex escape. Written directly behind it, the "b" would be
    // read as a further hex digit.
    row("invalid utf-8", "a\xff b\n", {QString("a") + replacement + " b"});
    // \xc3 opens a two-byte sequence. The line feed must not be swallowed as its second byte: the
    // broken character is replaced and the line still ends there.
    row("sequence cut by line end", "ab\xc3\nnext\n", {QString("ab") + replacement, "next"});
    // The length 6 is passed because a plain C string would stop at the NUL. The five characters
    // before the line feed must all survive.
    row("nul and controls", QByteArray("a\0b\x01\x1b\n", 6), {QString::fromLatin1("a\0b\x01\x1b", 5)});
}

void testChatLine::splitter()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);

    chatLine::lineSplitter s(QTextCodec::codecForName("UTF-8"));
    QCOMPARE(s.feed(bytes), lines);
    // The input of each row ends in a line feed, so neither text nor half a character may be left
    // over.
    QVERIFY(!s.hasPending());
}

void testChatLine::splitterKeepsUnfinishedLine()
{
    chatLine::lineSplitter s(QTextCodec::codecForName("UTF-8"));
    QCOMPARE(s.feed("[d] first\n[d] Bob: hal"), QStringList{"[d] first"});
    QVERIFY(s.hasPending());
    QCOMPARE(s.feed("f a li"), QStringList());
    // "[d] Bob: hal", "f a li" and "ne" came in three reads and must appear once, as one line. The
    // parentheses around the list keep QCOMPARE from reading the comma inside the braces as a
    // further macro argument.
    QCOMPARE(s.feed("ne\n[d] third\n"), (QStringList{"[d] Bob: half a line", "[d] third"}));
    QVERIFY(!s.hasPending());

    // A "\r\n" whose halves arrive apart is still one line end.
    QCOMPARE(s.feed("x\r"), QStringList());
    // The "\r" had to be held back with the "x", as it is dropped only when a line feed follows
    // directly.
    QCOMPARE(s.feed("\n"), QStringList{"x"});
}

void testChatLine::splitterDecodesAcrossReads()
{
    chatLine::lineSplitter s(QTextCodec::codecForName("UTF-8"));
    const QByteArray text("\xc3\xa9t\xc3\xa9\n");
    // Only \xc3 is fed, the first of the two bytes of "é". The decoder has to keep it for the next
    // read; decoding each read alone would give replacement characters.
    QCOMPARE(s.feed(text.left(1)), QStringList());
    QCOMPARE(s.feed(text.mid(1)), QStringList{QString::fromUtf8("été")});

    // A byte order mark is dropped only at the very start of the file.
    QCOMPARE(s.feed("\xef\xbb\xbfx\n"), QStringList{QChar(0xfeff) + QString("x")});
    // After reset() the next bytes count as the start of a file again, so the same mark that was
    // kept as U+FEFF above is now dropped.
    s.reset();
    QCOMPARE(s.feed("\xef\xbb\xbfx\n"), QStringList{"x"});
}

void testChatLine::splitterFlush()
{
    chatLine::lineSplitter s(QTextCodec::codecForName("UTF-8"));
    // With nothing fed, flush() returns empty text. Callers cannot tell that apart from an empty
    // last line by the result alone.
    QCOMPARE(s.flush(), QString());
    s.feed("done\nlast words\r");
    // "done" was already returned by feed(), so only the unfinished text is left. Its trailing
    // "\r" is dropped although no line feed followed.
    QCOMPARE(s.flush(), QString("last words"));
    QVERIFY(!s.hasPending());
    s.feed("cut \xc3");
    // No further byte can complete \xc3 now, so flush() has to turn it into a replacement
    // character and not lose it silently.
    QCOMPARE(s.flush(), QString("cut ") + QChar(QChar::ReplacementCharacter));
}

void testChatLine::splitterByteOrderMark_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("rest"); // the unfinished last line

    // A character outside the basic plane takes two UTF-16 units, and four bytes in UTF-8.
    const QString text = QString::fromUtf8("Grüß dich\r\nzwei \xf0\x9f\x98\x80 drei\n\nletzte");
    // The "\r" is gone from the first line, and the two line feeds in a row give the empty third
    // one.
    const QStringList lines{QString::fromUtf8("Grüß dich"), QString::fromUtf8("zwei \xf0\x9f\x98\x80 drei"),
                            ""};
    const QString rest = "letzte";
    // The test builds its splitter with Latin-1, so these rows pass only if the mark overrides
    // that codec and is itself left out of the text.
    QTest::newRow("utf-8 mark") << withMark(text, unicodeForm::utf8) << lines << rest;
    QTest::newRow("utf-16 le mark") << withMark(text, unicodeForm::utf16le) << lines << rest;
    QTest::newRow("utf-16 be mark") << withMark(text, unicodeForm::utf16be) << lines << rest;
    QTest::newRow("utf-32 le mark") << withMark(text, unicodeForm::utf32le) << lines << rest;
    QTest::newRow("utf-32 be mark") << withMark(text, unicodeForm::utf32be) << lines << rest;

    // Without a mark the splitter's own codec (Latin-1 here) decodes, also bytes that begin
    // like a mark but are none.
    QTest::newRow("no mark") << QByteArray("Gr\xfc\xdf\nzwei\nletzte") << QStringList{"Grüß", "zwei"} << rest;
    // The real mark is 00 00 FE FF. The third byte rules it out here, and the zeros seen so far
    // must then come out as ordinary text. The length 6 keeps them from ending the literal.
    QTest::newRow("like the start of a utf-32 be mark")
        << QByteArray("\0\0\0a\nb", 6) << QStringList{QString::fromLatin1("\0\0\0a", 4)} << "b";
    // The mark would be FE FF, but an "x" follows the FE, so both characters belong to the line.
    QTest::newRow("like the start of a utf-16 be mark")
        << QByteArray("\xfex\n") << QStringList{QString::fromLatin1("\xfex")} << QString();
    // FF FE starts the UTF-16 and the UTF-32 little-endian mark alike; the latter goes on with 00
    // 00. Here 01 00 follows, so the third byte decides for UTF-16.
    QTest::newRow("utf-16 le mark, not utf-32")
        << withMark("\x01\n", unicodeForm::utf16le) << QStringList{"\x01"} << QString();
    // FF FE alone could still grow into the UTF-32 mark. At the end it must count as a mark with
    // no text behind it, not as two Latin-1 characters.
    QTest::newRow("mark alone") << byteOrderMark(unicodeForm::utf16le) << QStringList() << QString();
}

// Whole or in reads of any size, cutting marks, characters and line ends apart.
void testChatLine::splitterByteOrderMark()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QFETCH(QString, rest);

    // A step of 1 cuts between all bytes, the last step feeds everything in one read. Each round
    // needs a new splitter, because the choice of codec and the held bytes belong to one file.
    for (int step = 1; step <= bytes.size(); ++step) {
        chatLine::lineSplitter s(QTextCodec::codecForName("ISO-8859-1"));
        QStringList read;
        for (int from = 0; from < bytes.size(); from += step)
            read += s.feed(bytes.mid(from, step));
        QCOMPARE(read, lines);
        // For an empty rest nothing is asked of hasPending() here, since a mark without text may
        // still be undecided. After flush() it must be false in either case.
        if (!rest.isEmpty())
            QVERIFY(s.hasPending());
        QCOMPARE(s.flush(), rest);
        QVERIFY(!s.hasPending());
    }
}

// No application object is created: these tests work on strings and bytes and need no event loop.
// The moc output is included below because the Q_OBJECT class is defined in this source and must
// be known to it.
QTEST_APPLESS_MAIN(testChatLine)
#include "test_chatline.moc"
