/*
 * Feeds stats text to the statistics window through parseStats and checks what comes out: the rows
 * of six tables, the overview text, and the levels read back by the getters. Widgets are looked up
 * by object name, so renaming one in the form breaks these tests. Each test builds its own window
 * after a workingFolder, so the window is destroyed before the folder. The data-driven tests take
 * input and expected output from the function with the _data suffix, and the expected lists depend
 * on the order of tableNames.
 */
#include "hud/stats/hudstats.h"
#include "testsupport.h"

#include <QDateTime>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

namespace {

// The overview writes numbers in the system locale; fix it before the application reads it.
const bool localeFixed = [] {
    // Namespace-scope initialisers in this file run before main, so the variable is set before
    // QTEST_MAIN creates the application. The lambda returns a value only so that a constant can
    // be initialised by calling it.
    qputenv("LC_ALL", "en_US.UTF-8");
    return true;
}();

const QDateTime lineDate(QDate(2026, 3, 14), QTime(21, 15, 2));

// The position in this list is the index into the expected rows: 0 is combat, 3 crafting, 5
// miscellaneous. Reordering it means reordering each row list in filing_data and in
// laterLineReplacesEverything.
const QStringList tableNames{"tblCombatStats",   "tblMagicStats",  "tblTamingStats",
                             "tblCraftingStats", "tblStatusStats", "tblMiscStats"};

// "name=value" per row.
QStringList tableRows(const QTableWidget *table)
{
    // Rows are read in their current order, so a sorted table is reported sorted. A missing item
    // gives "?", which keeps it apart from an item with empty text: "Health=" means that the value
    // cell exists and is blank.
    QStringList out;
    for (int r = 0; r < table->rowCount(); ++r) {
        const QTableWidgetItem *name = table->item(r, 0);
        const QTableWidgetItem *value = table->item(r, 1);
        out << (name ? name->text() : "?") + "=" + (value ? value->text() : "?");
    }
    return out;
}

QTableWidget *table(hudStats &w, const QString &name)
{
    // Gives null if no such table exists. The form test checks for that; the other tests use the
    // result directly.
    return w.findChild<QTableWidget *>(name);
}

QStringList overviewLines(hudStats &w)
{
    // Splitting keeps empty parts, so blank lines count, including one at the end of the text.
    // This is why the expected lists in overview_data end in an empty string.
    return w.findChild<QTextEdit *>("txtOverview")->toPlainText().split('\n');
}

// Gives each of the six tables at least one row, with negative and fractional values among them.
// Tailoring stands before Alchemy so that sorting of the crafting table shows.
const char *const realStats =
    "AdventurerLevel: 87 ProducerLevel: 64 Strength: 45.5 Dexterity: 30 Intelligence: 88 "
    "HealthMax: 910 FocusMax: 620 MeleeDamageBonus: 12 RangedAttackSpeed: 0.15 "
    "FireMagicPower: 22 WaterResist: -5 TameChance: 0.3 Tailoring: 40 Alchemy: 12.5 "
    "BlacksmithingSpeed: 1 GameTime: 123456.7 Luck: 2";

} // namespace

class tst_hudstats : public QObject
{
    Q_OBJECT

private slots:
    void form();
    void filing_data();
    void filing();
    void levels_data();
    void levels();
    void overview_data();
    void overview();
    void laterLineReplacesEverything();
    void dateHasNoEffect();
};

void tst_hudstats::form()
{
    workingFolder folder;
    hudStats w;

    const auto *tabs = w.findChild<QTabWidget *>("tabStatsTab");
    QVERIFY(tabs);
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    QCOMPARE(titles,
             (QStringList{"Overview", "Combat", "Magic", "Taming", "Crafting", "Status", "Miscellaneous"}));
    QCOMPARE(tabs->currentIndex(), 0);
    // The room for the title buttons is a corner widget of their width, not a shift of the bar.
    QVERIFY(tabs->styleSheet().isEmpty());
    // A failed QVERIFY leaves the function, so the next line never dereferences a null corner
    // widget.
    QVERIFY(tabs->cornerWidget(Qt::TopRightCorner));
    QCOMPARE(tabs->cornerWidget(Qt::TopRightCorner)->sizeHint().width(), 60);

    const auto *overview = w.findChild<QTextEdit *>("txtOverview");
    QVERIFY(overview->isReadOnly());
    QVERIFY(overview->toPlainText().isEmpty());
    QCOMPARE(overview->placeholderText(), QString("PLEASE TYPE /STATS TO POPUPLATE THIS"));

    for (const QString &name : tableNames) {
        const QTableWidget *t = table(w, name);
        QVERIFY2(t, qPrintable(name));
        QCOMPARE(t->columnCount(), 2);
        QCOMPARE(t->horizontalHeaderItem(0)->text(), QString("Stat"));
        QCOMPARE(t->horizontalHeaderItem(1)->text(), QString("Value"));
        QCOMPARE(t->rowCount(), 0);
        QCOMPARE(t->editTriggers(), QAbstractItemView::NoEditTriggers);
        // Before the first parse no table sorts, not even crafting; filing checks that parsing
        // turns sorting on there.
        QVERIFY(!t->isSortingEnabled());
    }
    QCOMPARE(table(w, "tblMiscStats")->horizontalHeader()->defaultSectionSize(), 44);
    QCOMPARE(w.size(), QSize(281, 249));
    QCOMPARE(w.adventurerLevel(), 0);
}

void tst_hudstats::filing_data()
{
    QTest::addColumn<QString>("text");
    // One list per table, in the order of tableNames.
    QTest::addColumn<QList<QStringList>>("rows");
    using rows = QList<QStringList>;

    // Six lists per case, one for each table; an empty pair of braces demands that the table has
    // no rows.
    QTest::newRow("levels are miscellaneous, game time is status")
        << "AdventurerLevel: 50 ProducerLevel: 30 GameTime: 12345"
        << rows{{}, {}, {}, {}, {"GameTime=12345"}, {"AdventurerLevel=50", "ProducerLevel=30"}};
    QTest::newRow("a real /stats output") << realStats
                                          << rows{{"MeleeDamageBonus=12", "RangedAttackSpeed=0.15"},
                                                  {"FireMagicPower=22", "WaterResist=-5"},
                                                  {"TameChance=0.3"},
                                                  {"Alchemy=12.5", "BlacksmithingSpeed=1", "Tailoring=40"},
                                                  {"Strength=45.5", "Dexterity=30", "Intelligence=88",
                                                   "HealthMax=910", "FocusMax=620", "GameTime=123456.7"},
                                                  {"AdventurerLevel=87", "ProducerLevel=64", "Luck=2"}};
    // Each name here could fit two categories. Focus and Health alone lead to the status table, as
    // later cases show, yet CombatFocusRegen lands in combat and CookingHealthBonus in crafting,
    // because those are tested earlier.
    QTest::newRow("first category in test order wins")
        << "FireCritChance: 5 CookingHealthBonus: 2 CombatFocusRegen: 1 TamingHealth: 4"
        << rows{{"CombatFocusRegen=1"},
                {"FireCritChance=5"},
                {"TamingHealth=4"},
                {"CookingHealthBonus=2"},
                {},
                {}};
    // Mining is a crafting name, but miningSpeed with a small m falls through to miscellaneous.
    QTest::newRow("keywords match inside names, case-sensitively")
        << "SunderArmor: 3 miningSpeed: 4 PlayerLLevel: 7 PlayerLevel: 8"
        << rows{{}, {"SunderArmor=3"}, {}, {}, {"PlayerLLevel=7"}, {"miningSpeed=4", "PlayerLevel=8"}};
    QTest::newRow("a name twice gives two rows")
        << "Strength: 10 Strength: 12" << rows{{}, {}, {}, {}, {"Strength=10", "Strength=12"}, {}};
    // The value has to start right after the blank. In "Health: x1" the x stops it at once, so the
    // 1 is not picked up, but the row is still made.
    QTest::newRow("value that is no number is empty")
        << "Foo: bar Health: x1" << rows{{}, {}, {}, {}, {"Health="}, {"Foo="}};
    QTest::newRow("name is cut at a non-letter")
        << "Skill2Level: 5 Max_Focus: 9" << rows{{}, {}, {}, {}, {"Focus=9"}, {"Level=5"}};
    QTest::newRow("crafting is sorted by name")
        << "Tailoring: 1 Alchemy: 2 Mining: 3 Cooking: 4"
        << rows{{}, {}, {}, {"Alchemy=2", "Cooking=4", "Mining=3", "Tailoring=1"}, {}, {}};
    // The walk goes on one character past each match, so a name that follows a value with no
    // blank loses its first letter, and a name right after it is lost.
    QTest::newRow("pairs run together") << "A: 1B: 2" << rows{{}, {}, {}, {}, {}, {"A=1", "=2"}};
    QTest::newRow("value at the very end")
        << "Luck: 3 GameTime: " << rows{{}, {}, {}, {}, {"GameTime="}, {"Luck=3"}};
    QTest::newRow("empty text") << "" << rows{{}, {}, {}, {}, {}, {}};
    // A colon without a blank after it makes no pair.
    QTest::newRow("no pair at all") << "AdventurerLevel:50 GameTime:1" << rows{{}, {}, {}, {}, {}, {}};
    // The first colon and blank match with empty name and value. The walk then skips the second
    // colon, and the remaining blank and colon form no pair, so there is one row, not two.
    QTest::newRow("only separators") << ": : :" << rows{{}, {}, {}, {}, {}, {"="}};
    QTest::newRow("letters outside ASCII are no part of a name")
        << QString::fromUtf8("\xc3\x84rger: 5 \x01\x02: 3 Stärke: 1")
        << rows{{}, {}, {}, {}, {}, {"rger=5", "=3", "rke=1"}};
    // Long runs that lead to no pair must not make the walk slow, and cut names stay right.
    QTest::newRow("long runs of letters")
        << QString(40000, 'x') + " Luck: 3 " + QString(40000, 'y') + "Focus: 1 " + QString(40000, 'z')
        << rows{{}, {}, {}, {}, {QString(40000, 'y') + "Focus=1"}, {"Luck=3"}};
    QTest::newRow("long run of colons")
        << QString(40000, ':') + "Luck: 3" << rows{{}, {}, {}, {}, {}, {"Luck=3"}};
    // Digits, points and minus signs are taken in any arrangement, without checking that they form
    // a number. The e ends the value, so 1e5 is stored as 1.
    QTest::newRow("odd number texts kept as written")
        << "Luck: --1..2 Health: 1e5" << rows{{}, {}, {}, {}, {"Health=1"}, {"Luck=--1..2"}};
}

void tst_hudstats::filing()
{
    QFETCH(QString, text);
    QFETCH(QList<QStringList>, rows);
    workingFolder folder;
    hudStats w;
    w.parseStats(text, lineDate);

    for (int i = 0; i < tableNames.size(); ++i)
        QCOMPARE(tableRows(table(w, tableNames.at(i))), rows.at(i));
    // Holds for each data row, including the empty text: sorting is on after a parse even if
    // nothing was filed.
    QVERIFY(table(w, "tblCraftingStats")->isSortingEnabled());
    QVERIFY(!table(w, "tblMiscStats")->isSortingEnabled());
}

void tst_hudstats::levels_data()
{
    // The first column is the input, the next two are the levels as integers, and the last is the
    // adventurer level as text. Text that cannot be read as an int gives 0 but is still shown
    // unchanged.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("adventurer");
    QTest::addColumn<int>("producer");
    QTest::addColumn<QString>("shown");

    QTest::newRow("both") << realStats << 87 << 64 << "87";
    QTest::newRow("missing") << "Strength: 3 GameTime: 1" << 0 << 0 << "";
    // Read as decimal 50, not as octal 40.
    QTest::newRow("leading zero") << "AdventurerLevel: 050 ProducerLevel: 7" << 50 << 7 << "050";
    QTest::newRow("with a point") << "AdventurerLevel: 50.0" << 0 << 0 << "50.0";
    QTest::newRow("empty") << "AdventurerLevel: GameTime: 1" << 0 << 0 << "";
    QTest::newRow("minus in front") << "AdventurerLevel: -3" << -3 << 0 << "-3";
    QTest::newRow("minus behind") << "AdventurerLevel: 3-" << 0 << 0 << "3-";
    // Above the int maximum of 2147483647, so the level is 0 rather than a wrapped number.
    QTest::newRow("beyond int") << "AdventurerLevel: 99999999999" << 0 << 0 << "99999999999";
    // The getters see only the last value, although the tables keep a row for each occurrence.
    QTest::newRow("later value wins") << "AdventurerLevel: 5 AdventurerLevel: 6" << 6 << 0 << "6";
}

void tst_hudstats::levels()
{
    QFETCH(QString, text);
    QFETCH(int, adventurer);
    QFETCH(int, producer);
    QFETCH(QString, shown);
    workingFolder folder;
    hudStats w;
    w.parseStats(text, lineDate);

    QCOMPARE(w.adventurerLevel(), adventurer);
    QCOMPARE(w.producerLevel(), producer);
    QCOMPARE(w.stat("AdventurerLevel"), shown);
    QCOMPARE(overviewLines(w).value(0), "Adventurer Level: " + shown);
}

void tst_hudstats::overview_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    // Takes seven numbers: the first five belong to the adventurer level, the last two to the
    // producer level.
    auto lines = [](const QString &adv, const QString &prod, const QStringList &numbers) {
        return QStringList{"Adventurer Level: " + adv,
                           "Producer Level: " + prod,
                           "",
                           "ESTIMATES(NOT ALWAYS RIGHT): ",
                           "Adv Exp: " + numbers.at(0),
                           "Adv Exp to level: " + numbers.at(1),
                           "Decay per hour: " + numbers.at(2),
                           "Decay per death(12h): " + numbers.at(3),
                           "Decay per death(24h): " + numbers.at(4),
                           "",
                           "Prod Exp: " + numbers.at(5),
                           "Prod Exp to level: " + numbers.at(6),
                           ""};
    };
    const QStringList zeros{"0", "0", "0", "0", "0", "0", "0"};

    QTest::newRow("level 2") << "AdventurerLevel: 2 ProducerLevel: 2 GameTime: 1"
                             << lines("2", "2", {"1,000", "1,100", "0", "1", "1", "10", "11"});
    // The 12h figure comes from the unrounded hourly decay: 12 times the displayed 13,044 would be
    // 156,528, not 156,533.
    QTest::newRow("level 100 and 50")
        << "AdventurerLevel: 100 ProducerLevel: 50 GameTime: 1"
        << lines("100", "50",
                 {"125,226,527", "12,523,652", "13,044", "156,533", "156,533", "10,233", "1,033"});
    QTest::newRow("leading zero is shown, read as 50")
        << "AdventurerLevel: 050 ProducerLevel: 050"
        << lines("050", "050", {"1,056,838", "106,683", "110", "1,321", "1,321", "10,233", "1,033"});
    QTest::newRow("point makes level 0")
        << "AdventurerLevel: 50.0 ProducerLevel: 1.5" << lines("50.0", "1.5", zeros);
    QTest::newRow("no levels") << "Strength: 3" << lines("", "", zeros);
    // The experience for level 201 does not fit in 32 bits, so the calculation needs a wider type.
    // Nothing is left to gain at that level, hence the 0 after it.
    QTest::newRow("level 1 and 201") << "AdventurerLevel: 1 ProducerLevel: 201"
                                     << lines("1", "201", {"0", "0", "0", "0", "0", "18,380,174,906", "0"});
    // Levels below 1 must give zeros. With the lowest int, even subtracting 1 from the level would
    // overflow.
    QTest::newRow("lowest int") << "AdventurerLevel: -2147483648 ProducerLevel: -2"
                                << lines("-2147483648", "-2", zeros);
}

void tst_hudstats::overview()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    // If the locale did not take effect, the test stops here with a clear cause instead of failing
    // on each grouped number.
    QCOMPARE(QLocale::system().groupSeparator(), QChar(','));
    workingFolder folder;
    hudStats w;
    w.parseStats(text, lineDate);
    QCOMPARE(overviewLines(w), lines);
}

void tst_hudstats::laterLineReplacesEverything()
{
    workingFolder folder;
    hudStats w;
    w.parseStats(realStats, lineDate);
    QCOMPARE(w.adventurerLevel(), 87);

    // The first parse left sorting on in the crafting table. A QTableWidget that sorts while being
    // filled can move a row between setting its name and its value, so this second parse also
    // checks that the two stay together.
    w.parseStats("Mining: 2 Strength: 9", lineDate);
    QCOMPARE(w.adventurerLevel(), 0);
    // An unknown name gives empty text; QCOMPARE treats null and empty strings as equal.
    QCOMPARE(w.stat("Luck"), QString());
    const QList<QStringList> expected{{}, {}, {}, {"Mining=2"}, {"Strength=9"}, {}};
    for (int i = 0; i < tableNames.size(); ++i)
        QCOMPARE(tableRows(table(w, tableNames.at(i))), expected.at(i));
    QCOMPARE(overviewLines(w).value(0), QString("Adventurer Level: "));
    QVERIFY(table(w, "tblCraftingStats")->isSortingEnabled());
}

void tst_hudstats::dateHasNoEffect()
{
    workingFolder folder;
    hudStats a;
    hudStats b;
    a.parseStats(realStats, lineDate);
    // An invalid date against a valid one, with the same text in both windows.
    b.parseStats(realStats, QDateTime());
    for (const QString &name : tableNames)
        QCOMPARE(tableRows(table(a, name)), tableRows(table(b, name)));
    QCOMPARE(overviewLines(a), overviewLines(b));
}

// Creates the QApplication that the widgets need, then runs the private slots in the order of
// their declaration.
QTEST_MAIN(tst_hudstats)
#include "tst_hudstats.moc"
