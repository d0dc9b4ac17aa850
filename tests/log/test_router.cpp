/*
 * Feeds single log lines to the main window's parseLine and checks where their text ends up: list
 * rows, pop-ups, sounds, the salvage table and the combat, experience and stats windows. One
 * window, started in initTestCase, serves the whole run, and init puts its lists, salvage table,
 * pop-ups and alert switches back before each data row. List checks go through listed and table
 * checks through salvageRows, which turn widgets into plain texts so that one comparison shows
 * missing and surplus rows alike. What init leaves alone, such as the combat and experience
 * windows, carries over from one case to the next.
 */
#include <QAbstractItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include "hud/combat/hudcombat.h"
#include "hud/exp/hudexp.h"
#include "hud/stats/hudstats.h"
#include "logfixture.h"

// Every list the router fills, as "list=row" texts, so a case states all of its effects.
static QStringList listed(MainWindowTestAccess &w)
{
    // The order matters: routes compares the result as a whole, and the expected texts in
    // routes_data start with the log row.
    const QList<QPair<QString, QListWidget *>> lists{{"log", w.ui()->listLog},
                                                     {"chat", w.ui()->listChat},
                                                     {"skill", w.ui()->listSkillGain},
                                                     {"logons", w.ui()->listLoginsLogoffs},
                                                     {"sales", w.ui()->listVendors},
                                                     {"debug", w.ui()->listDebug},
                                                     {"fishing", w.ui()->listCraftingFishing},
                                                     {"crafting", w.ui()->listCraftingCrafting}};
    QStringList all;
    for (const auto &list : lists) {
        // The chat row "Bob: hi" becomes "chat=Bob: hi"; an empty list adds nothing, so a line
        // without any effect gives an empty result.
        for (const QString &row : logFixture::rows(list.second))
            all << list.first + "=" + row;
    }
    return all;
}

// Gives one text per row from top to bottom, its cells joined with a bar, such as Iron Sword|Iron
// Ingot|3|1|3.
static QStringList salvageRows(const QTableWidget *table)
{
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        // A cell that was never set has no item and gets a marker, which keeps it apart from a
        // cell holding empty text. salvageMalformed relies on that difference.
        for (int c = 0; c < table->columnCount(); ++c)
            cells << (table->item(r, c) ? table->item(r, c)->text() : "<none>");
        rows << cells.join('|');
    }
    return rows;
}

// Qt Test runs the slots in the order declared here, with init before each data row. State that
// init does not reset therefore reaches later slots: the kill line of routes, for example, has
// already been parsed when overlays starts.
class testRouter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void routes_data();
    void routes();
    void overlays();
    void alerts_data();
    void alerts();
    void sounds();
    void salvage();
    void salvageSorted_data();
    void salvageSorted();
    void salvageMalformed();
    void trimming_data();
    void trimming();
    void hostileLines();

private:
    // One window for all cases: every window holds its own sound streams, of which a
    // sound server grants only so many.
    std::unique_ptr<logFixture> fixture;
};

void testRouter::initTestCase()
{
    fixture = std::make_unique<logFixture>();
    fixture->start();
}

// Every case starts from empty lists, the default settings and no batch running.
void testRouter::init()
{
    MainWindowTestAccess &w = fixture->w();
    // findChildren searches the whole widget tree below centralWidget, so the lists need not be
    // named here and a new one in that tree is emptied as well.
    for (QListWidget *list : w.ui()->centralWidget->findChildren<QListWidget *>())
        list->clear();
    w.ui()->tblCraftingSalvage->setRowCount(0);
    // salvageSorted changes the sort column and order; going back to column 0 keeps its last
    // choice from deciding where later salvage rows go.
    w.ui()->tblCraftingSalvage->sortByColumn(0, Qt::AscendingOrder);
    // alerts compares the full list of pop-up titles, so one left open by an earlier case would
    // make it fail.
    w.notifications().closeAll();
    w.bulkParse() = false;
    settingsStore &s = w.settings();
    // trimming changes both limits. A limit of 2 left over from it would, for example, cut into
    // the eight log rows that hostileLines expects.
    s.MAXDISPLAYLINES = 10000;
    s.LINESTOCLEARWHENFULL = 1000;
    // Alerts start switched off, and a case that wants them turns them on itself, as alerts,
    // sounds and hostileLines do.
    s.SALESSOUND = s.SALESPOPUP = s.WHISPERSOUND = s.WHISPERPOPUP = false;
    s.LOGONLOGOFFSOUND = s.LOGONLOGOFFPOPUP = false;
}

void testRouter::routes_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("expected");
    auto row = [](const char *name, const QString &line, const QStringList &expected) {
        QTest::newRow(name) << line << expected;
    };
    // A dated line lands in its list (if any) and then in the log.
    auto dated = [&row](const char *name, const QString &line, const QStringList &others = {}) {
        // The log row is the line unchanged, date included, and comes first because listed reads
        // the log first.
        row(name, line, QStringList{"log=" + line} + others);
    };
    const QString d = "[10/2/2016 3:04:05 PM] ";

    // Chat and sales rows drop the date, while crafting, fishing, logons and skill rows keep it.
    dated("chat", d + "Bob: hi", {"chat=Bob: hi"});
    // A line can be recognised and still have no list of its own. Location, combat, kill and stats
    // lines leave just the log row here; overlays checks what they do in the other windows.
    dated("location", d + "Entering Novia from Owl's Head");
    dated("combat", d + "Bob attacks Wolf and hits, dealing 5 points of damage.");
    dated("kill", d + "A skeleton has been slain by Bob");
    dated("sale", d + "Good news! The item Sword sold and can be collected at the bank",
          {"sales=Good news! The item Sword sold and can be collected at the bank"});
    dated("crafted", d + "Item crafted: Iron Sword", {"crafting=" + d + "Item crafted: Iron Sword"});
    dated("destroyed", d + "Nail destroyed during crafting.",
          {"crafting=" + d + "Nail destroyed during crafting."});
    dated("inventory", d + "Item Iron Ore added to inventory.");
    dated("durability", d + "Boots take 2 damage to primary durability");
    dated("fishing", d + "You caught nothing", {"fishing=" + d + "You caught nothing"});
    dated("log-off", d + "Alice is now offline", {"logons=" + d + "Alice is now offline"});
    dated("log-on", d + "Alice is now online", {"logons=" + d + "Alice is now online"});
    // The colon and the (To Bob) would also fit a chat line, but the log-on takes precedence, so
    // no chat row is expected.
    dated("log-on with a whisper", d + "Alice: (To Bob) is now online",
          {"logons=" + d + "Alice: (To Bob) is now online"});
    dated("skill", d + "Your skill Bows has increased to level 4",
          {"skill=" + d + "Your skill Bows has increased to level 4"});
    dated("stats", d + "AdventurerLevel: 40 GameTime: 100");
    dated("no damage", d + "x takes no damage");
    // A dated line that fits no route goes to the debug list as well as the log, with its date
    // rewritten: 10/2/2016 3:04:05 PM becomes 2016-10-02 15:04:05, month before day in the input
    // and a 24-hour clock in the output.
    dated("no route", d + "The sun rises",
          {"debug=Line with no options but has a date: 2016-10-02 15:04:05||The sun rises"});
    dated("24-hour date", "[10/2/2016 15:04:05] The sun rises",
          {"debug=Line with no options but has a date: 2016-10-02 15:04:05||The sun rises"});
    // Leading zeros are accepted, and 02/03 has to come out as 3 February, not 2 March.
    dated("padded date", "[02/03/2016 07:08:09] The sun rises",
          {"debug=Line with no options but has a date: 2016-02-03 07:08:09||The sun rises"});
    // Bracketed text that is no date still counts as the date part of the line. The line is logged
    // as usual, and the debug row has nothing where the date would stand.
    dated("invalid date", "[yesterday] The sun rises",
          {"debug=Line with no options but has a date: ||The sun rises"});
    // The opening bracket and 28 digits put the ] at index 29, the last position at which it still
    // ends a date part.
    dated("] at 29", "[" + QString(28, '1') + "] The sun rises",
          {"debug=Line with no options but has a date: ||The sun rises"});
    dated("empty body", "[10/2/2016 3:04:05 PM]",
          {"debug=Line with no options but has a date: 2016-10-02 15:04:05||"});

    // One digit more puts the ] at index 30. The line then counts as undated: it goes whole to the
    // debug list, without a log row, although "Bob: hi" would otherwise be chat.
    const QString late = "[" + QString(29, '1') + "] Bob: hi";
    row("] at 30", late, {"debug=" + late});
    row("no ]", "[10/2/2016 3:04:05 PM Bob: hi", {"debug=[10/2/2016 3:04:05 PM Bob: hi"});
    row("undated", "abcde", {"debug=abcde"});
    // The first = is the separator that listed adds, so the log row itself reads "==== NEW SESSION
    // ====", shorter than the line that was parsed.
    row("new session", "========== ====== NEW SESSION ===== ==========", {"log===== NEW SESSION ===="});
    // Four characters leave no trace, even with a complete bracket, while the five of "abcde"
    // above reach the debug list.
    row("four characters", "[d]x", {});
    row("empty", "", {});
}

void testRouter::routes()
{
    QFETCH(QString, line);
    QFETCH(QStringList, expected);

    logFixture &f = *fixture;
    f.w().parseLine(line);
    // Comparing the rows of all eight lists also catches a line that lands in one list too many.
    QCOMPARE(listed(f.w()), expected);
    QCOMPARE(f.w().ui()->tblCraftingSalvage->rowCount(), 0);
}

// Follows lines into the windows beside the lists. Their tables may already hold rows from routes,
// so the checks look for certain rows or for growth instead of exact totals.
void testRouter::overlays()
{
    MainWindowTestAccess &w = fixture->w();
    auto killRows = [&w] {
        // The view is found by its object name and read through its model. Joining neighbouring
        // cells with a bar lets the text "Owl's Head|A skeleton" match only where the location
        // stands directly before the creature.
        const QAbstractItemModel *kills = w.expWindow()->findChild<QTableView *>("tblExpLookup")->model();
        QStringList rows;
        for (int r = 0; r < kills->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < kills->columnCount(); ++c)
                cells << kills->index(r, c).data().toString();
            rows << cells.join('|');
        }
        return rows;
    };
    // Sums over the tables of the combat window, so the check does not depend on which of them a
    // line changes.
    auto combatRows = [&w] {
        int rows = 0;
        for (const QTableWidget *table : w.combatWindow()->findChildren<QTableWidget *>())
            rows += table->rowCount();
        return rows;
    };

    // Both forms of the line have to work: with a "from" part, where the location ends before it,
    // and without one, where it runs to the end. The second line also sets the location that the
    // kill below is counted in.
    w.parseLine("[10/2/2016 3:04:05 PM] Entering Novia from Owl's Head");
    QCOMPARE(w.combatWindow()->currentLocation(), QString("Novia"));
    w.parseLine("[10/2/2016 3:04:06 PM] Entering Owl's Head");
    QCOMPARE(w.combatWindow()->currentLocation(), QString("Owl's Head"));

    // A kill counts in the location current when its line arrives; a marker with
    // nothing after it is combat without a kill.
    const int combatBefore = combatRows();
    w.parseLine("[10/2/2016 3:04:07 PM] A skeleton has been slain by Bob");
    w.parseLine("[10/2/2016 3:04:08 PM] A wolf has been slain by");
    const QStringList kills = killRows();
    QCOMPARE(kills.filter("Owl's Head|A skeleton").size(), 1);
    QCOMPARE(kills.filter("A wolf").size(), 0);
    QVERIFY(combatRows() > combatBefore);

    // The line holds three numbers; expecting 40 shows that the level is taken from its own label
    // and not from 12 or 100.
    w.parseLine("[10/2/2016 3:04:09 PM] AdventurerLevel: 40 ProducerLevel: 12 GameTime: 100");
    QCOMPARE(w.statsWindow()->adventurerLevel(), 40);
}

// popupsOff names the one kind of pop-up to switch off, sales, whisper or logon; an empty text
// leaves the three on. The body is stored twice: behind a date as the line to parse, and bare as
// the text the pop-up should show.
void testRouter::alerts_data()
{
    QTest::addColumn<QString>("popupsOff");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("bulk");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("text");
    auto row = [](const char *name, const QString &popupsOff, const QString &body, bool bulk,
                  const QStringList &titles) {
        QTest::newRow(name) << popupsOff << "[10/2/2016 3:04:05 PM] " + body << bulk << titles << body;
    };
    const QString sale = "Good news! The item Sword sold and can be collected at the bank";

    row("sale", "", sale, false, {"You made a sale!"});
    row("whisper", "", "Alice: hi (To Bob)", false, {"Whisper"});
    row("log-on", "", "Alice is now online", false, {"Logged On"});
    row("log-off", "", "Alice is now offline", false, {"Logged Off"});
    row("log-on holding a whisper", "", "Alice: (To Bob) is now online", false, {"Logged On"});
    // Same line as the whisper row but for the name: (To Bob) raises a pop-up, (To Carol) is
    // ordinary chat.
    row("chat to someone else", "", "Alice: hi (To Carol)", false, {});
    // Pop-ups are switched on in the bulk rows, so the bulk flag alone has to hold them back.
    row("sale in a bulk batch", "", sale, true, {});
    row("whisper in a bulk batch", "", "Alice: hi (To Bob)", true, {});
    row("log-off in a bulk batch", "", "Alice is now offline", true, {});
    row("sale pop-ups off", "sales", sale, false, {});
    row("whisper pop-ups off", "whisper", "Alice: hi (To Bob)", false, {});
    row("log-on pop-ups off", "logon", "Alice is now online", false, {});
}

void testRouter::alerts()
{
    QFETCH(QString, popupsOff);
    QFETCH(QString, line);
    QFETCH(bool, bulk);
    QFETCH(QStringList, titles);
    QFETCH(QString, text);

    logFixture &f = *fixture;
    settingsStore &s = f.w().settings();
    s.SALESPOPUP = popupsOff != "sales";
    s.WHISPERPOPUP = popupsOff != "whisper";
    s.LOGONLOGOFFPOPUP = popupsOff != "logon";
    s.SALESTIME = 7;
    f.w().bulkParse() = bulk;
    f.w().parseLine(line);
    QCOMPARE(f.popupTitles(), titles);
    if (!titles.isEmpty()) {
        // first() needs a list that is not empty. The comparison of titles above guarantees it,
        // because QCOMPARE leaves the function on a mismatch.
        notification *popup = f.w().notifications().notificationList().first();
        QCOMPARE(popup->findChild<QLabel *>("description")->text(), text);
    }
    // Whatever happens to the alert, the line is still listed.
    QVERIFY(listed(f.w()).size() >= 2);
}

// Checks real playback through isPlaying and so depends on a sound server. A missing server fails
// the case; where none is expected the case is skipped.
void testRouter::sounds()
{
    const soundServer sound = soundServerHere();
    QVERIFY2(sound != soundServer::missing, soundServerMissing().constData());
    if (sound == soundServer::notExpected)
        QSKIP("needs the sound server");

    MainWindowTestAccess &w = fixture->w();
    w.settings().SALESSOUND = w.settings().WHISPERSOUND = w.settings().LOGONLOGOFFSOUND = true;
    const QMap<QString, QSoundEffect *> sounds{{"sale", &w.saleSound()},
                                               {"message", &w.messageSound()},
                                               {"logon", &w.logonSound()},
                                               {"logoff", &w.logoffSound()}};
    // QSoundEffect loads its source in the background, so wait up to ten seconds for each effect
    // before expecting it to play.
    for (QSoundEffect *effect : sounds)
        QTRY_COMPARE_WITH_TIMEOUT(effect->status(), QSoundEffect::Ready, 10000);

    const QList<QPair<QString, QString>> cases{
        {"Good news! The item Sword sold and can be collected at the bank", "sale"},
        {"Alice: hi (To Bob)", "message"},
        {"Alice is now online", "logon"},
        {"Alice is now offline", "logoff"}};
    for (const auto &c : cases) {
        // In a bulk batch the line is listed but stays silent.
        w.bulkParse() = true;
        w.parseLine("[10/2/2016 3:04:05 PM] " + c.first);
        // A sound started by mistake may begin a little late, and checking isPlaying at once could
        // miss it.
        QTest::qWait(200);
        for (QSoundEffect *effect : sounds)
            QVERIFY2(!effect->isPlaying(), qPrintable(c.second));

        w.bulkParse() = false;
        w.parseLine("[10/2/2016 3:04:06 PM] " + c.first);
        QTRY_VERIFY2_WITH_TIMEOUT(sounds.value(c.second)->isPlaying(), qPrintable(c.second), 5000);
        for (auto it = sounds.cbegin(); it != sounds.cend(); ++it) {
            if (it.key() != c.second)
                QVERIFY2(!it.value()->isPlaying(), qPrintable(c.second + " started " + it.key()));
        }
        // Stop the sound and wait until it is silent; if it were still playing, the silence check
        // of the next line would fail.
        sounds.value(c.second)->stop();
        QTRY_VERIFY(!sounds.value(c.second)->isPlaying());
    }
}

// The columns are item, material, total amount, number of salvages and average. Two lines of x3
// give 6, 2 and 3; a further x4 gives 10 over 3 salvages, shown with six significant digits as
// 3.33333.
void testRouter::salvage()
{
    logFixture &f = *fixture;
    QTableWidget *table = f.w().ui()->tblCraftingSalvage;
    // The blank before the closing parenthesis belongs to the log format and must not show up in
    // the item cell.
    const QString line =
        "[10/2/2016 3:04:05 PM] Successfully salvaged an item (Iron Sword ) for Iron Ingot x3.";

    f.w().parseLine(line);
    QCOMPARE(salvageRows(table), QStringList{"Iron Sword|Iron Ingot|3|1|3"});
    f.w().parseLine(line);
    QCOMPARE(salvageRows(table), QStringList{"Iron Sword|Iron Ingot|6|2|3"});
    f.w().parseLine("[10/2/2016 3:04:06 PM] Successfully salvaged an item (Iron Sword ) for Iron Ingot x4.");
    QCOMPARE(salvageRows(table), QStringList{"Iron Sword|Iron Ingot|10|3|3.33333"});
    // The same item with another material is a row of its own.
    f.w().parseLine("[10/2/2016 3:04:07 PM] Successfully salvaged an item (Iron Sword ) for Leather x1.");
    QCOMPARE(table->rowCount(), 2);
    QVERIFY(salvageRows(table).contains("Iron Sword|Leather|1|1|1"));
    // Salvage lines are not listed anywhere else but the log.
    QCOMPARE(listed(f.w()).filter(QRegExp("^(?!log=)")), QStringList());
}

void testRouter::salvageSorted_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("items");

    // The order of the names decides where the second row goes. With ascending names, Sword after
    // Axe lands below it, while Axe after Sword lands above and pushes the existing row down.
    QTest::newRow("by item, names rising") << 0 << int(Qt::AscendingOrder) << QStringList{"Axe", "Sword"};
    QTest::newRow("by item, names falling") << 0 << int(Qt::AscendingOrder) << QStringList{"Sword", "Axe"};
    QTest::newRow("by item descending") << 0 << int(Qt::DescendingOrder) << QStringList{"Axe", "Sword"};
    QTest::newRow("by material") << 1 << int(Qt::AscendingOrder) << QStringList{"Sword", "Axe"};
    QTest::newRow("by amount") << 2 << int(Qt::DescendingOrder) << QStringList{"Axe", "Sword"};
}

// With sorting on, a QTableWidget may move a row as soon as its cell in the sort column changes,
// so cells written afterwards by the old row number would end up in another row. The case provokes
// this for new rows and for an update.
void testRouter::salvageSorted()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QStringList, items);

    logFixture &f = *fixture;
    QTableWidget *table = f.w().ui()->tblCraftingSalvage;
    table->sortByColumn(column, Qt::SortOrder(order));
    const QMap<QString, QString> material{{"Axe", "Wood"}, {"Sword", "Iron Ingot"}};
    const QMap<QString, QString> amount{{"Axe", "2"}, {"Sword", "7"}};
    auto salvageOf = [&](const QString &item, const QString &count) {
        return "[10/2/2016 3:04:05 PM] Successfully salvaged an item (" + item + " ) for " + material[item] +
               " x" + count + ".";
    };

    for (const QString &item : items)
        f.w().parseLine(salvageOf(item, amount[item]));
    // By now the second item may have moved the first one's row, so the update has to find it by
    // its contents.
    f.w().parseLine(salvageOf(items.first(), "5"));

    // Each row is whole and belongs to one item, wherever the sorting put it.
    QStringList rows = salvageRows(table);
    // Row order depends on the sort column and is not what is tested, so both sides are sorted as
    // text before comparing.
    rows.sort();
    const QString first = items.first();
    const QString firstTotal = QString::number(amount[first].toInt() + 5);
    // With Axe first, 2 + 5 gives Axe|Wood|7|2|3.5, and Sword stays at Sword|Iron Ingot|7|1|7.
    // With Sword first, 7 + 5 gives a total of 12 and an average of 6.
    QStringList expected{first + "|" + material[first] + "|" + firstTotal + "|2|" +
                             QString::number((amount[first].toInt() + 5) / 2.0, 'g', 6),
                         items.last() + "|" + material[items.last()] + "|" + amount[items.last()] + "|1|" +
                             amount[items.last()]};
    expected.sort();
    QCOMPARE(rows, expected);
    // Sorting must still be on afterwards, even if it is switched off while a row is being
    // written.
    QVERIFY(table->isSortingEnabled());
}

void testRouter::salvageMalformed()
{
    logFixture &f = *fixture;
    QTableWidget *table = f.w().ui()->tblCraftingSalvage;
    const QStringList lines{"[d] Successfully salvaged an item",
                            "[d] Successfully salvaged an item (",
                            "[d] Successfully salvaged an item )( for x",
                            "[d] Successfully salvaged an item (Sword ) for Iron xx.",
                            "[d] Successfully salvaged an item (Sword ) for Iron x99999999999.",
                            "[d] Successfully salvaged an item (Sword ) for Iron x-4."};
    for (const QString &line : lines)
        f.w().parseLine(line);
    // Six lines give five rows: the last two share the item Sword and the material Iron, and the
    // others get a row each.
    QCOMPARE(table->rowCount(), 5);
    const QStringList rows = salvageRows(table);
    // "xx." leaves the blank before the first x in the material and no amount.
    QVERIFY(rows.contains("Sword|Iron ||1|"));
    // An amount too big for an int counts as 0; the next line still adds to the row.
    QVERIFY(rows.contains("Sword|Iron|-4|2|-2"));
    for (const QString &row : salvageRows(table))
        QVERIFY2(!row.contains("<none>"), qPrintable(row));
}

// Trimming happens before a line is added, once a list holds more than maxLines rows, and takes
// clearLines + 1 rows from the top. With 10 and 3, the list grows to 11; the 12th append removes
// rows 1 to 4 and leaves 5 to 12, which is 8 rows.
void testRouter::trimming_data()
{
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<int>("clearLines");
    QTest::addColumn<int>("appends");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("firstRow");
    auto row = [](const char *name, int maxLines, int clearLines, int appends, int rows, int firstRow) {
        QTest::newRow(name) << maxLines << clearLines << appends << rows << firstRow;
    };

    row("small, full", 10, 3, 11, 11, 1);
    row("small, 12th append", 10, 3, 12, 8, 5);
    row("small, later", 10, 3, 20, 8, 13);
    row("clear more than held", 2, 50, 4, 1, 4);
    // -1 + 1 removes nothing, so the list grows past its limit of 2 and still holds the 5 lines.
    row("clear none", 2, -1, 5, 5, 1);
    // Adding one to this value would overflow an int; the result has to be a cleared list, the
    // same as for 50.
    row("clear the largest number", 2, std::numeric_limits<int>::max(), 4, 1, 4);
    row("defaults, full", 10000, 1000, 10001, 10001, 1);
    row("defaults, next", 10000, 1000, 10002, 9001, 1002);
}

void testRouter::trimming()
{
    QFETCH(int, maxLines);
    QFETCH(int, clearLines);
    QFETCH(int, appends);
    QFETCH(int, rows);
    QFETCH(int, firstRow);

    logFixture &f = *fixture;
    f.w().settings().MAXDISPLAYLINES = maxLines;
    f.w().settings().LINESTOCLEARWHENFULL = clearLines;
    // The three trimmed lists each count on their own; the others grow without limit.
    for (int i = 1; i <= appends; ++i) {
        // A round adds one row to the chat, two to the debug list and three to the log, so these
        // lists reach the limit in different rounds.
        f.w().parseLine(QString("[10/2/2016 3:04:05 PM] The sun rises %1").arg(i));
        f.w().parseLine(QString("undated line %1").arg(i));
        f.w().parseLine(QString("[10/2/2016 3:04:05 PM] Alice: %1").arg(i));
        f.w().parseLine(QString("[10/2/2016 3:04:05 PM] Your skill %1 has increased to level 2").arg(i));
    }
    const Ui::MainWindow *ui = f.w().ui();
    QCOMPARE(ui->listChat->count(), rows);
    QCOMPARE(ui->listChat->item(0)->text(), QString("Alice: %1").arg(firstRow));
    QCOMPARE(ui->listChat->item(rows - 1)->text(), QString("Alice: %1").arg(appends));
    QCOMPARE(ui->listSkillGain->count(), appends);
    QCOMPARE(ui->listDebug->item(ui->listDebug->count() - 1)->text(),
             QString("undated line %1").arg(appends));
}

// Sends oversized, binary and cut-off lines, with sale and whisper pop-ups on so that their code
// runs too. Reaching the checks at the end already shows that no line brought the window down.
void testRouter::hostileLines()
{
    logFixture &f = *fixture;
    f.w().settings().SALESPOPUP = f.w().settings().WHISPERPOPUP = true;
    const QString huge(100000, 'x');
    // The Latin-1 text has a NUL in it and needs its length spelled out: 4 characters up to the
    // blank, 4 control characters and 5 for ": nul" make 13. Without the length it would end at
    // the NUL.
    const QStringList lines{"[10/2/2016 3:04:05 PM] Alice: " + huge,
                            "[" + huge,
                            huge + "]",
                            QString::fromLatin1("[d] \0\x01\x1b\x7f: nul", 13),
                            QString("[d] ") + QChar(QChar::ReplacementCharacter) + " Bob: bad bytes",
                            "[d] has been slain by ",
                            "[d] Entering",
                            "[d] Good news! The itemcan be collected at the bank",
                            "[d] :",
                            "[d] Alice: (To Bob)"};
    for (const QString &line : lines)
        f.w().parseLine(line);
    QStringList all = listed(f.w());
    // Of the ten lines, the two huge ones without a ] near the start are undated and go to debug.
    // The other eight are logged, and as debug holds just two rows, each of them found a route.
    QCOMPARE(all.filter(QRegExp("^log=")).size(), 8);
    QCOMPARE(all.filter(QRegExp("^debug=")).size(), 2);
    QVERIFY(f.w().ui()->listChat->item(0)->text().endsWith(huge));
}

// The class is declared in this .cpp file, so the moc output has to be included below it for its
// slots to be found.
QTEST_MAIN(testRouter)
#include "test_router.moc"
