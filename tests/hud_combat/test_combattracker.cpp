/*
 * Checks that combat lines and direct updateRow calls end up as the right rows of a six-column
 * table, where Source, Target and Skill form the key and Damage, Count and Avg hold the totals.
 * Tests work on a fresh trackerFixture, feed it, then compare text snapshots: rowsOf ignores row
 * order, cellsInOrder keeps it along with the value types. Line grammar and sums are table-driven,
 * while a long random run holds the tracker against referenceUpdate on a twin table. Row order
 * matters throughout, because an update that compares only part of the key goes to the first row
 * that fits; many tests therefore switch sorting off before they feed anything.
 */
#include "hud/combat/combattracker.h"
#include "settings/settingsstore.h"

#include <QHeaderView>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QtTest>

namespace {
// Every row as "Source|Target|Skill|Damage|Count|Avg", in key order so that the
// table's own sorting does not matter.
QStringList rowsOf(const QTableWidget &table)
{
    // Numbers are read through the edit role and turned into text, so a block counted once reads
    // "Bob|Wolf|Block||1|", with Damage and Avg empty rather than 0.
    QStringList rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table.columnCount(); ++column) {
            const QTableWidgetItem *item = table.item(row, column);
            cells << (item ? item->data(Qt::EditRole).toString() : QString("<none>"));
        }
        rows << cells.join('|');
    }
    // The sort goes by character code, and expected lists must be written in that order:
    // "Fireball+|" comes before "Fireball|" because '+' is lower than '|', and "|Bear" or "ann"
    // come after "Cid".
    rows.sort();
    return rows;
}

// Finds the first row with exactly this key in the current order, or -1. Columns 0 to 2 of the
// rows it passes must hold items. The index is good only until the next sort or edit that moves
// rows.
int rowOf(const QTableWidget &table, const QString &source, const QString &target, const QString &skill)
{
    for (int row = 0; row < table.rowCount(); ++row)
        if (table.item(row, 0)->text() == source && table.item(row, 1)->text() == target &&
            table.item(row, 2)->text() == skill)
            return row;
    return -1;
}

// Every row in the table's own order, each cell with the type of its value.
QStringList cellsInOrder(const QTableWidget &table)
{
    // Unlike rowsOf this keeps the table's order, so two tables compare equal only if their rows
    // also stand in the same places.
    QStringList rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table.columnCount(); ++column) {
            const QTableWidgetItem *item = table.item(row, column);
            const QVariant value = item ? item->data(Qt::EditRole) : QVariant();
            // The type name goes in front of the value, as in "int:15", so a number stored as text
            // or an int stored as a float shows up as a difference.
            cells << QString("%1:%2").arg(value.typeName(), value.toString());
        }
        rows << cells.join('|');
    }
    return rows;
}

// A missing item counts as empty text, so an empty key matches it. The comparison is
// case-sensitive and uses the displayed text, which means an edited cell is matched by what it
// says now.
bool sameText(const QTableWidgetItem *item, const QString &text)
{
    return item ? item->data(Qt::DisplayRole).toString() == text : text.isEmpty();
}

// The plain search the tracker must agree with: the first row in the current order whose
// compared cells equal the key, else a new last row.
void referenceUpdate(QTableWidget &table, const QString &source, const QString &target, const QString &skill,
                     int amount, bool addDamage, bool addCount, bool addAvg, bool matchSource,
                     bool matchTarget, bool matchSkill)
{
    // Sorting must be off while cells are written: a write to the sorted column could move the
    // row, and the next table.item(found, ...) would then reach a different one.
    const bool wasSorting = table.isSortingEnabled();
    table.setSortingEnabled(false);
    int found = -1;
    // The loop stops at the first match. With no column compared, row 0 matches at once; in an
    // empty table nothing matches and a row is added.
    for (int row = 0; row < table.rowCount() && found < 0; ++row) {
        if ((!matchSource || sameText(table.item(row, 0), source)) &&
            (!matchTarget || sameText(table.item(row, 1), target)) &&
            (!matchSkill || sameText(table.item(row, 2), skill)))
            found = row;
    }
    if (found >= 0) {
        // An empty Damage cell reads as 0, so a count-only row can start summing here. Plain int
        // is enough for this test: 6000 steps of at most 59 stay below 354000.
        if (addDamage)
            table.item(found, 3)->setData(Qt::EditRole,
                                          table.item(found, 3)->data(Qt::EditRole).toInt() + amount);
        if (addCount)
            table.item(found, 4)->setData(Qt::EditRole, table.item(found, 4)->data(Qt::EditRole).toInt() + 1);
        // Avg comes last because it divides the Damage and Count just written. If the row has
        // never been counted, the divisor is 0 and the result is infinite or NaN; cellsInOrder
        // compares it as text, so even NaN equals itself.
        if (addAvg)
            table.item(found, 5)->setData(Qt::EditRole,
                                          table.item(found, 3)->data(Qt::EditRole).toFloat() /
                                              table.item(found, 4)->data(Qt::EditRole).toFloat());
    } else {
        // The old row count is the index of the new last row, so it has to be taken before the
        // insert.
        const int row = table.rowCount();
        table.insertRow(row);
        table.setItem(row, 0, new QTableWidgetItem(source));
        table.setItem(row, 1, new QTableWidgetItem(target));
        table.setItem(row, 2, new QTableWidgetItem(skill));
        // The three number cells get items even when nothing is added to them, because later
        // updates dereference them without a check. They hold empty text until a number is set.
        for (int column = 3; column < 6; ++column)
            table.setItem(row, column, new QTableWidgetItem(QString()));
        if (addDamage)
            table.item(row, 3)->setData(Qt::EditRole, amount);
        if (addCount)
            table.item(row, 4)->setData(Qt::EditRole, 1);
        // The first average is the amount itself, whether or not this update also counts.
        if (addAvg)
            table.item(row, 5)->setData(Qt::EditRole, float(amount));
    }
    // Switching sorting back on sorts the table at once by the header's current column and order,
    // so the finished row moves to its place in one go.
    if (wasSorting)
        table.setSortingEnabled(true);
}

// A tracker on its own table and settings, as the overlay builds them.
struct trackerFixture
{
    // Settings and table are declared before the tracker because it is built with their addresses.
    // Members are destroyed in reverse order, so both outlive it.
    settingsStore settings;
    QTableWidget table;
    combatTracker tracker{"Homebase", &table, &settings};

    void feed(const QStringList &lines)
    {
        for (const QString &line : lines)
            tracker.processLine(line);
    }
};
} // namespace

// Qt Test runs the private slots as tests in the order declared. A slot ending in _data is not a
// test: it fills the table for the slot of the same name, which then runs once per row.
class testCombatTracker : public QObject
{
    Q_OBJECT

private slots:
    void tableSetUp();
    void grammar_data();
    void grammar();
    void accumulation_data();
    void accumulation();
    void numbersSortAsNumbers();
    void optionsReadAtEveryLine();
    void updateRowMatchFlags();
    void updateWithSortingOn();
    void sameRowsAsPlainSearch();
    void reorderBetweenUpdates_data();
    void reorderBetweenUpdates();
    void editedKeyCell();
    void badInput();
    void largeSums();
    void viewsToldOfABatch();
};

// Fixes the column order that the other tests rely on when they address cells by number, from 0
// for Source to 5 for Avg, and that sorting is on right after construction.
void testCombatTracker::tableSetUp()
{
    trackerFixture f;
    QCOMPARE(f.tracker.name(), QString("Homebase"));
    QCOMPARE(f.table.columnCount(), 6);
    QStringList headers;
    for (int column = 0; column < 6; ++column)
        headers << f.table.horizontalHeaderItem(column)->text();
    QCOMPARE(headers, QStringList({"Source", "Target", "Skill", "Damage", "Count", "Avg"}));
    QVERIFY(f.table.isSortingEnabled());
    QCOMPARE(f.table.horizontalHeader()->sectionResizeMode(5), QHeaderView::Stretch);

    f.tracker.setSortingEnabled(false);
    QVERIFY(!f.table.isSortingEnabled());

    // The unused default tracker has no table to touch.
    combatTracker empty;
    // A tracker built without arguments has an empty name, and both calls below must simply
    // return.
    QVERIFY(empty.name().isEmpty());
    empty.setSortingEnabled(true);
    empty.processLine("Bob attacks Wolf and hits, dealing 15 points of damage from Slash.");
}

// One log line per row, with both options and the expected table in the form rowsOf gives. An
// empty list means that the line must not add a row.
void testCombatTracker::grammar_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("separateCriticals");
    QTest::addColumn<bool>("killingSkill");
    QTest::addColumn<QStringList>("rows");

    const QString hit = "Bob attacks Wolf and hits, dealing 15 points of physical damage from Sword Slash.";
    const QString crit = "Bob attacks Wolf and hits, dealing 30 points of critical damage from Fireball.";
    const QString kill = "Wolf has been slain by Bob's Sword Slash.";

    QTest::newRow("hit") << hit << false << false << QStringList{"Bob|Wolf|Sword Slash|15|1|15"};
    QTest::newRow("hit without a skill") << "Bob attacks Wolf and hits, dealing 7 points of damage." << false
                                         << false << QStringList{"Bob|Wolf|Normal|7|1|7"};
    QTest::newRow("hit of one point")
        << "Bob attacks Wolf and hits, dealing 1 point of fire damage from Fireball." << false << false
        << QStringList{"Bob|Wolf|Fireball|1|1|1"};
    // Without the option a critical hit shares the skill's key; with it a '+' is added to the
    // skill, which gives the hit a row of its own. A hit that names no skill becomes "Normal"
    // first and then "Normal+".
    QTest::newRow("critical, not separated")
        << crit << false << false << QStringList{"Bob|Wolf|Fireball|30|1|30"};
    QTest::newRow("critical, separated")
        << crit << true << false << QStringList{"Bob|Wolf|Fireball+|30|1|30"};
    QTest::newRow("critical without a skill, separated")
        << "Bob attacks Wolf and hits, dealing 30 points of critical damage." << true << false
        << QStringList{"Bob|Wolf|Normal+|30|1|30"};
    QTest::newRow("ordinary hit, separated")
        << hit << true << false << QStringList{"Bob|Wolf|Sword Slash|15|1|15"};

    // For blocks and out-of-reach attacks the defender is the Source and the attacker the Target,
    // the reverse of a hit. These lines only count, so Damage and Avg stay empty.
    QTest::newRow("block") << "Wolf attacks Bob and is blocked, dealing no damage." << false << false
                           << QStringList{"Bob|Wolf|Block||1|"};
    QTest::newRow("block, pattern ignores case") << "Wolf attacks Bob and is blocked, DEALING NO DAMAGE."
                                                 << false << false << QStringList{"Bob|Wolf|Block||1|"};
    // The words "is blocked" are not enough: without "dealing no damage" the line is dropped
    // instead of counted.
    QTest::newRow("block not matching its pattern")
        << "Wolf attacks Bob and is blocked." << false << false << QStringList();
    QTest::newRow("out of reach") << "Wolf attacks Bob and is out of reach, dealing no damage from Bite."
                                  << false << false << QStringList{"Bob|Wolf|Out of Reach||1|"};
    QTest::newRow("out of reach not matching its pattern")
        << "Wolf attacks Bob, who is out of reach." << false << false << QStringList();

    QTest::newRow("heal by another") << "Bob is healed for 50 points of health by Alice." << false << false
                                     << QStringList{"Alice|Bob|Heal|50|1|50"};
    // With no "by" part the healed one is credited as the healer too, so the same name fills
    // Source and Target.
    QTest::newRow("heal without a healer")
        << "Bob is healed for 20 points of health." << false << false << QStringList{"Bob|Bob|Heal|20|1|20"};
    QTest::newRow("heal of one point") << "Bob is healed for 1 point of health by Alice." << false << false
                                       << QStringList{"Alice|Bob|Heal|1|1|1"};

    // Misses and dodges keep the attacker as the Source, unlike blocks. A "tried to attack" line
    // that is neither of the two adds nothing.
    QTest::newRow("miss") << "Wolf tried to attack Bob and missed." << false << false
                          << QStringList{"Wolf|Bob|Miss||1|"};
    QTest::newRow("dodge") << "Wolf tried to attack Bob but Bob dodges." << false << false
                           << QStringList{"Wolf|Bob|Dodge||1|"};
    QTest::newRow("tried to attack, neither")
        << "Wolf tried to attack Bob but was parried." << false << false << QStringList();

    QTest::newRow("killing blow") << kill << false << false << QStringList{"Bob|Wolf|A Killing Blow||1|"};
    QTest::newRow("killing blow with its skill")
        << kill << false << true << QStringList{"Bob|Wolf|A Killing Blow - Sword Slash||1|"};
    // The killer ends at the first 's after "has been slain by". The 's in "Wolf's pup" stands
    // before that marker and stays in the Target, and the one in "Sword's Edge" stays in the
    // skill.
    QTest::newRow("killing blow, names holding 's")
        << "Wolf's pup has been slain by Bob's Sword's Edge." << false << true
        << QStringList{"Bob|Wolf's pup|A Killing Blow - Sword's Edge||1|"};

    // These lines do not say who caused the damage, so a new row gets an empty Source.
    QTest::newRow("tap soul") << "Wolf takes 12 points of damage from Tap Soul." << false << false
                              << QStringList{"|Wolf|Tap Soul|12|1|12"};
    QTest::newRow("chaotic feedback, one point")
        << "Wolf takes 1 point of damage from Chaotic Feedback." << false << false
        << QStringList{"|Wolf|Chaotic Feedback|1|1|1"};
    // Focus goes under a skill name of its own, so it is not added to the damage of Tap Soul.
    QTest::newRow("tap soul focus") << "Bob adds 5 points of focus by Tap Soul." << false << false
                                    << QStringList{"|Bob|Tap Soul Focus Regen|5|1|5"};
    QTest::newRow("tap soul not matching its pattern")
        << "Wolf suffers 12 points of damage from Tap Soul." << false << false << QStringList();

    // Markers are case-sensitive: a capital hides the kind and the line falls through.
    QTest::newRow("capital Attacks") << "Bob Attacks Wolf and hits, dealing 15 points of damage from Slash."
                                     << false << false << QStringList();
    QTest::newRow("capital Hits, then no other kind")
        << "Bob attacks Wolf and Hits, dealing 15 points of damage from Slash." << false << false
        << QStringList();
    QTest::newRow("capital Is healed")
        << "Bob Is healed for 20 points of health." << false << false << QStringList();
    QTest::newRow("capital in the attack, a kill behind it")
        << "Wolf has been slain by Bob's Attacks and hits." << false << false
        << QStringList{"Bob|Wolf|A Killing Blow||1|"};

    // A missing marker cuts at index -1: the whole text, or k - 1 characters dropped.
    QTest::newRow("hit without points of") << "Bob attacks Wolf and hits, dealing 15 damage from Sword."
                                           << false << false << QStringList{"Bob|Wolf|Sword|0|1|0"};
    // With no "healed for" and no " for " to cut at, the whole line becomes both names, and the
    // amount that cannot be read counts as 0.
    QTest::newRow("heal without healed for")
        << "Bob is healed by Alice." << false << false
        << QStringList{"Bob is healed by Alice.|Bob is healed by Alice.|Heal|0|1|0"};
    QTest::newRow("dodge without but") << "Wolf tried to attack Bob, Bob dodges." << false << false
                                       << QStringList{"Wolf|Bob, Bob dodges.|Dodge||1|"};
    QTest::newRow("killing blow without 's") << "Wolf has been slain by a falling rock." << false << false
                                             << QStringList{"a falling rock.|Wolf|A Killing Blow||1|"};
    // The skill normally starts three characters after the start of "'s ". With the marker missing
    // that is -1 + 3 = 2, so "a falling rock." loses "a " at the front and the full stop at the
    // end.
    QTest::newRow("killing blow without 's, with its skill")
        << "Wolf has been slain by a falling rock." << false << true
        << QStringList{"a falling rock.|Wolf|A Killing Blow - falling rock||1|"};

    // The first occurrence of each marker counts: Bob, Wolf and 5 come from the front, and
    // everything after the first "from" is the skill, less the closing full stop.
    QTest::newRow("markers twice")
        << "Bob attacks Wolf and hits, dealing 5 points of damage from Bob attacks Wolf and hits, dealing 6 "
           "points "
           "of damage from X."
        << false << false
        << QStringList{"Bob|Wolf|Bob attacks Wolf and hits, dealing 6 points of damage from X|5|1|5"};
    QTest::newRow("chat") << "Bob says: the wolf attacks at dawn." << false << false << QStringList();
    QTest::newRow("empty") << "" << false << false << QStringList();
}

// Every data row gets a new tracker and table, so no sums carry over from one line to the next.
// Sorting stays on here, as the tracker leaves it.
void testCombatTracker::grammar()
{
    QFETCH(QString, line);
    QFETCH(bool, separateCriticals);
    QFETCH(bool, killingSkill);
    QFETCH(QStringList, rows);

    trackerFixture f;
    f.settings.SEPERATECRITICALHITS = separateCriticals;
    f.settings.SHOWKILLINGBLOWSKILL = killingSkill;
    f.tracker.processLine(line);
    QCOMPARE(rowsOf(f.table), rows);
}

// Several lines per case, to show which of them share a row. Avg is Damage divided by Count, so 10
// and 15 on one key give 25, 2 and 12.5.
void testCombatTracker::accumulation_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("separateCriticals");
    QTest::addColumn<bool>("killingSkill");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("two hits on one key")
        << QStringList{"Bob attacks Wolf and hits, dealing 10 points of damage from Slash.",
                       "Bob attacks Wolf and hits, dealing 15 points of damage from Slash."}
        << false << false << QStringList{"Bob|Wolf|Slash|25|2|12.5"};
    QTest::newRow("keys differ by source, target and skill")
        << QStringList{"Bob attacks Wolf and hits, dealing 10 points of damage from Slash.",
                       "Ann attacks Wolf and hits, dealing 20 points of damage from Slash.",
                       "Bob attacks Bear and hits, dealing 30 points of damage from Slash.",
                       "Bob attacks Wolf and hits, dealing 40 points of damage from Stab."}
        << false << false
        << QStringList{"Ann|Wolf|Slash|20|1|20", "Bob|Bear|Slash|30|1|30", "Bob|Wolf|Slash|10|1|10",
                       "Bob|Wolf|Stab|40|1|40"};
    const QStringList hitAndCrit{
        "Bob attacks Wolf and hits, dealing 10 points of damage from Fireball.",
        "Bob attacks Wolf and hits, dealing 30 points of critical damage from Fireball."};
    QTest::newRow("critical with ordinary hits")
        << hitAndCrit << false << false << QStringList{"Bob|Wolf|Fireball|40|2|20"};
    QTest::newRow("critical in a row of its own")
        << hitAndCrit << true << false
        << QStringList{"Bob|Wolf|Fireball+|30|1|30", "Bob|Wolf|Fireball|10|1|10"};
    // Repeated count-only lines raise Count alone; Damage and Avg must still be empty text after
    // the third miss, not 0.
    QTest::newRow("count-only rows keep empty cells")
        << QStringList{"Wolf attacks Bob and is blocked, dealing no damage.",
                       "Wolf attacks Bob and is blocked, dealing no damage.",
                       "Wolf tried to attack Bob and missed.",
                       "Wolf tried to attack Bob and missed.",
                       "Wolf tried to attack Bob and missed.",
                       "Wolf tried to attack Bob but Bob dodges.",
                       "Wolf attacks Bob and is out of reach, dealing no damage from Bite.",
                       "Wolf attacks Bob and is out of reach, dealing no damage from Bite."}
        << false << false
        << QStringList{"Bob|Wolf|Block||2|", "Bob|Wolf|Out of Reach||2|", "Wolf|Bob|Dodge||1|",
                       "Wolf|Bob|Miss||3|"};
    const QStringList kills{"Wolf has been slain by Bob's Sword Slash.",
                            "Wolf has been slain by Bob's Fireball.",
                            "Wolf has been slain by Bob's Fireball."};
    QTest::newRow("killing blows together")
        << kills << false << false << QStringList{"Bob|Wolf|A Killing Blow||3|"};
    QTest::newRow("killing blows per skill")
        << kills << false << true
        << QStringList{"Bob|Wolf|A Killing Blow - Fireball||2|", "Bob|Wolf|A Killing Blow - Sword Slash||1|"};
    // A Tap Soul line has no source, so only Target and Skill are compared and it joins Bob's row:
    // 10 + 4 = 14 over two counts gives 7.
    QTest::newRow("tap soul joins the hit row of that skill")
        << QStringList{"Bob attacks Wolf and hits, dealing 10 points of damage from Tap Soul.",
                       "Wolf takes 4 points of damage from Tap Soul."}
        << false << false << QStringList{"Bob|Wolf|Tap Soul|14|2|7"};
    // With no hit row to join, the first line per target makes a row with an empty Source and
    // later ones find it: 4 + 5 = 9 over two counts gives 4.5.
    QTest::newRow("tap soul on other targets")
        << QStringList{"Wolf takes 4 points of damage from Tap Soul.",
                       "Bear takes 6 points of damage from Tap Soul.",
                       "Wolf takes 5 points of damage from Tap Soul."}
        << false << false << QStringList{"|Bear|Tap Soul|6|1|6", "|Wolf|Tap Soul|9|2|4.5"};
    // "1 point" and "9 points" are worded differently but must end up on the same key.
    QTest::newRow("heals of one and more points")
        << QStringList{"Bob is healed for 1 point of health by Alice.",
                       "Bob is healed for 9 points of health by Alice."}
        << false << false << QStringList{"Alice|Bob|Heal|10|2|5"};
}

void testCombatTracker::accumulation()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, separateCriticals);
    QFETCH(bool, killingSkill);
    QFETCH(QStringList, rows);

    trackerFixture f;
    f.settings.SEPERATECRITICALHITS = separateCriticals;
    f.settings.SHOWKILLINGBLOWSKILL = killingSkill;
    // With sorting off, rows stay in the order the lines came in, so which row a source-less line
    // joins depends only on the test data.
    f.tracker.setSortingEnabled(false);
    f.feed(lines);
    QCOMPARE(rowsOf(f.table), rows);
}

// Cells must hold real numbers, since the item's type decides how a column sorts.
void testCombatTracker::numbersSortAsNumbers()
{
    trackerFixture f;
    f.tracker.setSortingEnabled(false);
    f.feed({"Ann attacks Wolf and hits, dealing 9 points of damage from Slash.",
            "Bob attacks Wolf and hits, dealing 100 points of damage from Slash.",
            "Cid attacks Wolf and hits, dealing 25 points of damage from Slash.",
            "Cid attacks Wolf and hits, dealing 26 points of damage from Slash.",
            "Wolf tried to attack Bob and missed."});

    // The index is looked up while sorting is off and used before it goes back on, as the sort
    // below would make it point elsewhere. Cid has 25 + 26 = 51 over two hits, so Avg is 25.5,
    // which a float holds exactly.
    const int cid = rowOf(f.table, "Cid", "Wolf", "Slash");
    QCOMPARE(f.table.item(cid, 3)->data(Qt::EditRole).userType(), int(QMetaType::Int));
    QCOMPARE(f.table.item(cid, 4)->data(Qt::EditRole).userType(), int(QMetaType::Int));
    QCOMPARE(f.table.item(cid, 5)->data(Qt::EditRole).userType(), int(QMetaType::Float));
    QCOMPARE(f.table.item(cid, 5)->data(Qt::EditRole).toFloat(), 25.5f);

    // As text "100" would sort before "25" and "9".
    f.tracker.setSortingEnabled(true);
    f.table.sortByColumn(3, Qt::DescendingOrder);
    QStringList sources;
    // Damage runs 100, 51, 9 from the top. Only three rows are read because the miss, with its
    // empty Damage cell, is expected in the fourth.
    for (int row = 0; row < 3; ++row)
        sources << f.table.item(row, 0)->text();
    QCOMPARE(sources, QStringList({"Bob", "Cid", "Ann"}));
}

// The settings change after the tracker is built and nobody tells it, so it has to read them again
// for each line. The same two lines then land on new keys, and the rows from before the change
// keep their values.
void testCombatTracker::optionsReadAtEveryLine()
{
    trackerFixture f;
    const QString crit = "Bob attacks Wolf and hits, dealing 30 points of critical damage from Fireball.";
    const QString kill = "Wolf has been slain by Bob's Fireball.";
    f.feed({crit, kill});
    f.settings.SEPERATECRITICALHITS = true;
    f.settings.SHOWKILLINGBLOWSKILL = true;
    f.feed({crit, kill});
    QCOMPARE(rowsOf(f.table),
             QStringList({"Bob|Wolf|A Killing Blow - Fireball||1|", "Bob|Wolf|A Killing Blow||1|",
                          "Bob|Wolf|Fireball+|30|1|30", "Bob|Wolf|Fireball|30|1|30"}));
}

// Calls updateRow directly. After the amount come three flags for what to add, Damage, Count and
// Avg, and three for which key cells to compare, Source, Target and Skill.
void testCombatTracker::updateRowMatchFlags()
{
    trackerFixture f;
    f.tracker.setSortingEnabled(false);
    f.tracker.updateRow("Ann", "Wolf", "Slash", 4, true, true, true, true, true, true);
    f.tracker.updateRow("Bob", "Bear", "Stab", 6, true, true, true, true, true, true);

    // Only the compared cells count; with none compared the first row takes it.
    f.tracker.updateRow("Zed", "Bear", "Stab", 2, true, true, true, false, true, true);
    // Nothing is compared, so the 10 goes to Ann's row, the first one. Zed, Yak and Bite appear
    // nowhere in the result, because the key is written only when a row is created.
    f.tracker.updateRow("Zed", "Yak", "Bite", 10, true, true, true, false, false, false);
    // Matching is case-sensitive.
    f.tracker.updateRow("ann", "Wolf", "Slash", 1, true, true, true, true, true, true);
    // A count-only update leaves Damage and Avg alone.
    f.tracker.updateRow("Bob", "Bear", "Stab", 50, false, true, false, true, true, true);

    // Ann has 4 + 10 = 14 over two counts, so 7. Bob has 6 + 2 = 8; the count-only update ignores
    // its 50 and raises Count to 3, while Avg stays at the earlier 8 / 2 = 4.
    QCOMPARE(rowsOf(f.table),
             QStringList({"Ann|Wolf|Slash|14|2|7", "Bob|Bear|Stab|8|3|4", "ann|Wolf|Slash|1|1|1"}));

    // A count-only row gains a number once a damage update reaches it.
    f.tracker.updateRow("Cid", "Wolf", "Block", 0, false, true, false, true, true, true);
    // The empty Damage cell counts as 0 and the earlier block stays counted, so 8 over two counts
    // gives 4.
    f.tracker.updateRow("Cid", "Wolf", "Block", 8, true, true, true, true, true, true);
    QCOMPARE(f.table.item(rowOf(f.table, "Cid", "Wolf", "Block"), 3)->data(Qt::EditRole), QVariant(8));
    QCOMPARE(f.table.item(rowOf(f.table, "Cid", "Wolf", "Block"), 5)->data(Qt::EditRole), QVariant(4.0f));
}

void testCombatTracker::updateWithSortingOn()
{
    // Sorting on while a row is written would move it between the cell writes.
    trackerFixture f;
    // This sets the sort column and leaves sorting on, so each new row may land above the ones
    // already there.
    f.table.sortByColumn(0, Qt::AscendingOrder);
    QVERIFY(f.table.isSortingEnabled());
    f.feed({"Zed attacks Wolf and hits, dealing 10 points of damage from Slash.",
            "Ann attacks Bear and hits, dealing 20 points of damage from Stab.",
            "Moe attacks Yak and hits, dealing 30 points of damage from Bite.",
            "Ann attacks Bear and hits, dealing 22 points of damage from Stab."});
    // The tracker may suspend sorting while it writes but has to leave it on. Ann's second hit
    // must also find her row after the sort has moved it: 20 + 22 = 42 over two counts gives 21.
    QVERIFY(f.table.isSortingEnabled());
    QCOMPARE(rowsOf(f.table),
             QStringList({"Ann|Bear|Stab|42|2|21", "Moe|Yak|Bite|30|1|30", "Zed|Wolf|Slash|10|1|10"}));
    QCOMPARE(f.table.item(0, 0)->text(), QString("Ann"));
}

void testCombatTracker::sameRowsAsPlainSearch()
{
    // The tracker against the plain search on a twin table: same updates, same sorts, same edits.
    // Few names, so keys repeat and the first match of a partial key depends on the order.
    trackerFixture f;
    // The twin starts as the tracker leaves its own table, with six columns and sorting on, so the
    // two can be compared from the first step.
    QTableWidget reference;
    reference.setColumnCount(6);
    reference.setSortingEnabled(true);

    // "Ann" and "ann" differ only in case, which must give separate keys. Each list also holds the
    // empty text, so empty key cells are searched for as well.
    const QStringList sources{"", "Ann", "Bob", "ann"};
    const QStringList targets{"Wolf", "Bear", ""};
    const QStringList skills{"Slash", "Tap Soul", "Heal", ""};
    // Match flags as Source, Target, Skill: the two the line grammar uses come most often.
    const int matchFlags[] = {0b111, 0b111, 0b111, 0b011, 0b011, 0b011, 0b101, 0b110, 0b000, 0b001, 0b100};
    // The seed is fixed, so each run takes the same steps and the step number in a failure message
    // can be reached again.
    QRandomGenerator random(20161002);

    auto pick = [&random](const QStringList &list) { return list.at(random.bounded(list.size())); };
    for (int step = 0; step < 6000; ++step) {
        // Of 100 values, 90 update a row, 4 switch sorting, 4 sort by a column and 2 edit a key
        // cell.
        const int action = random.bounded(100);
        QString what;
        if (action < 90) {
            const QString source = pick(sources);
            const QString target = pick(targets);
            const QString skill = pick(skills);
            // The upper bound is exclusive, so amounts run from -5 to 59 and sums can also fall.
            const int amount = random.bounded(-5, 60);
            // Two times in three this picks what the line grammar uses, add everything or only
            // count, at even odds; otherwise any of the eight combinations, including none.
            const int add = random.bounded(3) ? (random.bounded(2) ? 0b111 : 0b010) : random.bounded(8);
            const int match = matchFlags[random.bounded(int(sizeof matchFlags / sizeof *matchFlags))];
            // The bits are read from the left, as the arguments are ordered: 0b011 as match skips
            // Source and compares Target and Skill, 0b010 as add touches only Count.
            const bool flags[] = {bool(add & 4),   bool(add & 2),   bool(add & 1),
                                  bool(match & 4), bool(match & 2), bool(match & 1)};
            f.tracker.updateRow(source, target, skill, amount, flags[0], flags[1], flags[2], flags[3],
                                flags[4], flags[5]);
            referenceUpdate(reference, source, target, skill, amount, flags[0], flags[1], flags[2], flags[3],
                            flags[4], flags[5]);
            what = QString("update %1|%2|%3 add %4 match %5").arg(source, target, skill).arg(add).arg(match);
        } else if (action < 94) {
            const bool on = random.bounded(2);
            f.tracker.setSortingEnabled(on);
            reference.setSortingEnabled(on);
            what = on ? "sorting on" : "sorting off";
        } else if (action < 98) {
            // A header sort, as a click or the program would start it.
            const int column = random.bounded(6);
            const Qt::SortOrder order = random.bounded(2) ? Qt::AscendingOrder : Qt::DescendingOrder;
            f.table.sortByColumn(column, order);
            reference.sortByColumn(column, order);
            what = QString("sort by %1").arg(column);
        } else if (f.table.rowCount() > 0) {
            // An edited key cell: the search must see the new text.
            const int row = random.bounded(f.table.rowCount());
            const int column = random.bounded(3);
            const QString text = pick(column == 0 ? sources : column == 1 ? targets : skills);
            f.table.item(row, column)->setText(text);
            reference.item(row, column)->setText(text);
            what = QString("edit %1,%2 to %3").arg(row).arg(column).arg(text);
        }
        // Comparing after every step, order and types included, stops at the first step that
        // differs, before later ones can hide its cause.
        if (cellsInOrder(f.table) != cellsInOrder(reference))
            QFAIL(qPrintable(QString("step %1 (%2) differs").arg(step).arg(what)));
    }
    // Guards against a run that proves little because few rows were made. The lists allow 4 * 3 *
    // 4 = 48 different keys.
    QVERIFY(f.table.rowCount() > 20);
}

// Each row names another way to change the row order without going through updateRow.
void testCombatTracker::reorderBetweenUpdates_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("sortItems") << "sortItems";
    QTest::newRow("sortByColumn") << "sortByColumn";
    QTest::newRow("sorting on for a moment") << "sorting";
    QTest::newRow("header indicator while sorting") << "header";
}

void testCombatTracker::reorderBetweenUpdates()
{
    // Ann's and Bob's rows share target and skill; an over-time update takes whichever stands
    // first, so after a sort that puts Bob first it must reach Bob's row.
    QFETCH(QString, how);
    trackerFixture f;
    f.tracker.setSortingEnabled(false);
    f.tracker.updateRow("Ann", "Wolf", "Tap Soul", 10, true, true, true, true, true, true);
    f.tracker.updateRow("Bob", "Wolf", "Tap Soul", 20, true, true, true, true, true, true);
    // Ann stands first and takes this point. The search has now run once for this partial key, so
    // a row number remembered from it would be wrong after the reorder below.
    f.tracker.updateRow("", "Wolf", "Tap Soul", 1, true, true, true, false, true, true);
    QCOMPARE(rowsOf(f.table), QStringList({"Ann|Wolf|Tap Soul|11|2|5.5", "Bob|Wolf|Tap Soul|20|1|20"}));

    if (how == "sortItems") {
        f.table.sortItems(combatTracker::SourceColumn, Qt::DescendingOrder);
    } else if (how == "sortByColumn") {
        f.table.sortByColumn(0, Qt::DescendingOrder);
    } else if (how == "sorting") {
        // While sorting is off the indicator only marks a column. Switching sorting on does the
        // actual sort, and switching it off again keeps that order for the updates that follow.
        f.table.horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
        f.tracker.setSortingEnabled(true);
        f.tracker.setSortingEnabled(false);
    } else {
        f.tracker.setSortingEnabled(true);
        // With sorting on, moving the indicator sorts at once. By Damage, descending, Bob's 20
        // comes before Ann's 11.
        f.table.horizontalHeader()->setSortIndicator(3, Qt::DescendingOrder);
        f.tracker.setSortingEnabled(false);
    }
    // Whichever way was used, Bob must be on top now, or the checks below would pass without
    // testing anything.
    QCOMPARE(f.table.item(0, 0)->text(), QString("Bob"));

    // The partial key must now reach Bob, 20 + 4 = 24 over two counts, while the full keys still
    // find Ann, 11 + 1 = 12 over three, and make a new row for Cid.
    f.tracker.updateRow("", "Wolf", "Tap Soul", 4, true, true, true, false, true, true);
    f.tracker.updateRow("Ann", "Wolf", "Tap Soul", 1, true, true, true, true, true, true);
    f.tracker.updateRow("Cid", "Wolf", "Tap Soul", 7, true, true, true, true, true, true);
    QCOMPARE(rowsOf(f.table), QStringList({"Ann|Wolf|Tap Soul|12|3|4", "Bob|Wolf|Tap Soul|24|2|12",
                                           "Cid|Wolf|Tap Soul|7|1|7"}));
}

void testCombatTracker::editedKeyCell()
{
    // A key cell edited in the table counts with its new text.
    trackerFixture f;
    f.tracker.setSortingEnabled(false);
    f.tracker.updateRow("Ann", "Wolf", "Slash", 10, true, true, true, true, true, true);
    f.tracker.updateRow("Bob", "Bear", "Tap Soul", 3, true, true, true, true, true, true);
    // The edits bypass the tracker: row 0 no longer belongs to Ann, and the Tap Soul row moves
    // from Bear to Wolf.
    f.table.item(0, 0)->setText("Cid");
    f.table.item(1, 1)->setText("Wolf");

    // Cid takes over the edited row, 10 + 5 = 15. Ann's old key is gone, so she gets a new row
    // with 1. Tap Soul on Wolf reaches Bob's row, 3 + 3 = 6, and on Bear it finds nothing and adds
    // a row without a Source.
    f.tracker.updateRow("Cid", "Wolf", "Slash", 5, true, true, true, true, true, true);
    f.tracker.updateRow("Ann", "Wolf", "Slash", 1, true, true, true, true, true, true);
    f.tracker.updateRow("", "Wolf", "Tap Soul", 3, true, true, true, false, true, true);
    f.tracker.updateRow("", "Bear", "Tap Soul", 2, true, true, true, false, true, true);
    QCOMPARE(rowsOf(f.table), QStringList({"Ann|Wolf|Slash|1|1|1", "Bob|Wolf|Tap Soul|6|2|3",
                                           "Cid|Wolf|Slash|15|2|7.5", "|Bear|Tap Soul|2|1|2"}));
}

void testCombatTracker::badInput()
{
    trackerFixture f;
    f.tracker.setSortingEnabled(false);
    // This line follows every bad one, and its totals show at the end that no bad line kept a
    // later good one from being counted.
    const QString valid = "Zed attacks Yak and hits, dealing 10 points of damage from Claw.";
    const QString longName(100000, QChar('A'));
    const QStringList bad{
        "Bob attacks Wolf and hits, dealing 99999999999 points of damage from Slash.",
        "Bob attacks Wolf and hits, dealing -5 points of damage from Stab.",
        "Bob attacks Wolf and hits, dealing x points of damage from Bash.",
        " attacks  and hits, dealing  points of damage from .",
        "attacks and hits, dealing",
        "and hits, dealing attacks",
        "is healed",
        "is healed for",
        "tried to attack and missed",
        "dodges. tried to attack",
        "has been slain by",
        "'s has been slain by 's",
        "of damage from Tap Soul",
        " takes  points of damage from Tap Soul",
        "of focus by Tap Soul.",
        longName + " attacks Wolf and hits, dealing 3 points of damage from Slash.",
        longName + " takes 3 points of damage from Chaotic Feedback",
        longName + "of damage from Tap Soul" + longName,
        "Bob attacks " + longName + " and is blocked, dealing no damage" + longName,
        QString(100000, QChar('\'')) + " has been slain by " + QString(100000, QChar('\'')),
    };
    // In the second and third rounds the bad lines meet the rows they made themselves, so updating
    // those is tested as well as adding them.
    for (int round = 0; round < 3; ++round) {
        for (const QString &line : bad) {
            const int before = f.table.rowCount();
            f.tracker.processLine(line);
            // However many markers a line holds, it may add one row at most.
            QVERIFY(f.table.rowCount() <= before + 1);
            f.tracker.processLine(valid);
        }
    }

    const int zed = rowOf(f.table, "Zed", "Yak", "Claw");
    QVERIFY(zed >= 0);
    // Twenty bad lines in three rounds make 60 good lines of 10 points: 600 Damage, 60 Count and
    // an Avg of exactly 10.
    QCOMPARE(f.table.item(zed, 3)->data(Qt::EditRole), QVariant(10 * 3 * bad.size()));
    QCOMPARE(f.table.item(zed, 4)->data(Qt::EditRole), QVariant(3 * bad.size()));
    QCOMPARE(f.table.item(zed, 5)->data(Qt::EditRole), QVariant(10.0f));

    // Numbers beyond int read as 0; negative ones count as written.
    QCOMPARE(f.table.item(rowOf(f.table, "Bob", "Wolf", "Slash"), 3)->data(Qt::EditRole), QVariant(0));
    // Three rounds of -5 give -15, still counted three times.
    QCOMPARE(f.table.item(rowOf(f.table, "Bob", "Wolf", "Stab"), 3)->data(Qt::EditRole), QVariant(-15));
    QCOMPARE(f.table.item(rowOf(f.table, "Bob", "Wolf", "Stab"), 4)->data(Qt::EditRole), QVariant(3));
    // The 100000-character name must be kept whole, since rowOf compares all of it.
    QCOMPARE(f.table.item(rowOf(f.table, longName, "Wolf", "Slash"), 4)->data(Qt::EditRole), QVariant(3));

    // Every row keeps its six cells.
    for (int row = 0; row < f.table.rowCount(); ++row)
        for (int column = 0; column < 6; ++column)
            QVERIFY(f.table.item(row, column));
}

void testCombatTracker::largeSums()
{
    // A sum beyond int stays exact instead of wrapping round to a negative.
    trackerFixture f;
    f.tracker.setSortingEnabled(false);
    const QString big = "Bob attacks Wolf and hits, dealing 2147483647 points of damage from Slash.";
    f.feed({big, big, big});
    const int row = rowOf(f.table, "Bob", "Wolf", "Slash");
    // Three times 2147483647 is 6442450941, beyond the int maximum, so the cell is read as a
    // 64-bit value.
    QCOMPARE(f.table.item(row, 3)->data(Qt::EditRole).toLongLong(), 3 * qlonglong(2147483647));
    QCOMPARE(f.table.item(row, 4)->data(Qt::EditRole), QVariant(3));
    // A float cannot hold 2147483647 exactly; the expected value rounds to 2147483648 just as the
    // average does.
    QCOMPARE(f.table.item(row, 5)->data(Qt::EditRole).toFloat(), 2147483647.0f);

    // The lowest int must still be read as a number and not as 0, and two of them sum to
    // -4294967296.
    f.feed({"Ann attacks Wolf and hits, dealing -2147483648 points of damage from Slash.",
            "Ann attacks Wolf and hits, dealing -2147483648 points of damage from Slash."});
    QCOMPARE(f.table.item(rowOf(f.table, "Ann", "Wolf", "Slash"), 3)->data(Qt::EditRole).toLongLong(),
             -2 * qlonglong(2147483648));
}

// Guards the change signals, not just the values: a cell that changes without being announced
// stays old in `shown` and makes the comparison fail.
void testCombatTracker::viewsToldOfABatch()
{
    // A view that keeps what it was told: it reads the cells again only where the model says they
    // changed. After a batch it must show what the table holds.
    trackerFixture f;
    QStringList shown;
    auto readAll = [&] { shown = cellsInOrder(f.table); };
    auto readRange = [&](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
        const QStringList now = cellsInOrder(f.table);
        // Only the announced rows and columns are refreshed, and rows that `shown` does not hold
        // yet are skipped.
        for (int row = topLeft.row(); row <= bottomRight.row() && row < shown.size(); ++row) {
            QStringList cells = shown[row].split('|');
            const QStringList current = now.at(row).split('|');
            for (int column = topLeft.column(); column <= bottomRight.column(); ++column)
                cells[column] = current.at(column);
            shown[row] = cells.join('|');
        }
    };
    QAbstractItemModel *model = f.table.model();
    QObject view; // goes before the table and `shown`, and its connections with it
    // New rows, sorts and resets can shift everything, so they reread the whole table; dataChanged
    // refreshes no more than its range.
    connect(model, &QAbstractItemModel::rowsInserted, &view, readAll);
    connect(model, &QAbstractItemModel::layoutChanged, &view, readAll);
    connect(model, &QAbstractItemModel::modelReset, &view, readAll);
    connect(model, &QAbstractItemModel::dataChanged, &view, readRange);

    const QString wolf = "Bob attacks Wolf and hits, dealing 10 points of damage from Slash.";
    const QString bear = "Bob attacks Bear and hits, dealing 4 points of damage from Slash.";
    f.feed({wolf, bear});
    QCOMPARE(shown, cellsInOrder(f.table));

    // Sorting off starts the batch. `shown` is not compared until it is back on, so the signals
    // may come late, but the cells themselves may not: Wolf is already at 30 over three hits, Bear
    // at 8 over two.
    f.tracker.setSortingEnabled(false);
    f.feed({wolf, wolf, bear, "Bear tried to attack Bob and missed."});
    // The cells are current within the batch, for whatever reads them there.
    QCOMPARE(rowsOf(f.table),
             QStringList({"Bear|Bob|Miss||1|", "Bob|Bear|Slash|8|2|4", "Bob|Wolf|Slash|30|3|10"}));
    // This ends the batch, and by the time it returns the view must have been told of every
    // change.
    f.tracker.setSortingEnabled(true);
    QCOMPARE(shown, cellsInOrder(f.table));
}

// Supplies main with an application object, which widgets need before they can be created. The
// .moc include below is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(testCombatTracker)
#include "test_combattracker.moc"
