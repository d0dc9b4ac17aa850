#include "hud/stats/hudstats.h"

#include "hud/stats/leveltables.h"
#include "ui_hudstats.h"

#include <QDateTime>
#include <QLocale>
#include <QRegExp>
#include <QStringList>
#include <QTableWidget>
#include <QTableWidgetItem>

namespace {

void addStatRow(QTableWidget *table, QString name, QString value)
{
    table->insertRow(table->rowCount());
    table->setItem(table->rowCount() - 1, 0, new QTableWidgetItem(name, QTableWidgetItem::Type));
    table->setItem(table->rowCount() - 1, 1, new QTableWidgetItem(value, QTableWidgetItem::Type));
}

bool containsAny(const QString &name, const QStringList &keywords)
{
    for (const QString &keyword : keywords)
        if (name.indexOf(keyword, 0, Qt::CaseSensitive) != -1)
            return true;
    return false;
}

const QStringList craftingKeywords = {"Mining",   "Forestry",      "FieldDressing", "Foraging",    "Fishing",
                                      "Milling",  "Smelting",      "Textiles",      "Agriculture", "Tanning",
                                      "Butchery", "Blacksmithing", "Carpentry",     "Tailoring",   "Alchemy",
                                      "Cooking",  "Masterwork"};

const QStringList magicKeywords = {"Chaos",  "Water", "Fire",  "Air",       "Earth",
                                   "Sun",    "Moon",  "LLife", "Death",     "Fizzle",
                                   "LLunar", "Solar", "Cold",  "HealOther", "CastTimeMultiplier"};

const QStringList tamingKeywords = {"Tame", "Taming"};

const QStringList combatKeywords = {"Melee",
                                    "Ranged",
                                    "Crit",
                                    "Weapon",
                                    "Shield",
                                    "Armor",
                                    "Attack",
                                    "Combat",
                                    "Polearm",
                                    "Bludgeon",
                                    "AmmoScavengerChance"};

const QStringList statusKeywords = {"LLevel",
                                    "Dexterity",
                                    "Strength",
                                    "Intelligence",
                                    "Carry",
                                    "Health",
                                    "Focus",
                                    "Hidden",
                                    "GameTime",
                                    "Nightvision",
                                    "Move",
                                    "DamageResistance",
                                    "DamageAvoidance",
                                    "DamageAbsorptionBonus",
                                    "Safe",
                                    "EncumbranceCapacity"};

} // namespace

hudStats::hudStats(QWidget *parent) : hudWindow(parent), ui(new Ui::hudStats)
{
    stats.clear();
    ui->setupUi(this);
    // The title buttons float over the top right of the tab row. Their room as the corner
    // widget keeps every tab clear of them; shifting the tab bar would slide its first tab
    // under whatever stands at its left.
    ui->tabStatsTab->setCornerWidget(makeTitleButtonRoom(ui->tabStatsTab), Qt::TopRightCorner);
}

hudStats::~hudStats()
{
    delete ui;
}

void hudStats::parseStats(QString text, QDateTime date)
{
    Q_UNUSED(date);

    for (QTableWidget *table : {ui->tblCombatStats, ui->tblMagicStats, ui->tblTamingStats,
                                ui->tblCraftingStats, ui->tblMiscStats, ui->tblStatusStats}) {
        table->clearContents();
        table->setRowCount(0);
    }
    // Sorting while rows go in would move them between the two setItem calls of a row.
    ui->tblCraftingStats->setSortingEnabled(false);
    stats.clear();

    QRegExp rx("([A-Za-z]*): ([0-9.-]*)", Qt::CaseInsensitive, QRegExp::RegExp);
    QRegExp letter("[A-Za-z]", Qt::CaseInsensitive, QRegExp::RegExp);
    // Each step goes on one character past the match, normally the blank before the next
    // name. The pattern looks at nothing before its start, so searching on from an offset
    // finds what searching the rest of the text would, without copying it.
    int from = 0;
    while (from <= text.size()) {
        // Every match holds ": " and begins with the letters right before the first one. The
        // search starts there: left to itself the pattern would try each letter of every run
        // that leads to no ": ", which takes quadratic time on long runs.
        const int colon = text.indexOf(QLatin1String(": "), from);
        if (colon == -1)
            break;
        int start = colon;
        while (start > from && letter.exactMatch(QString(text.at(start - 1))))
            --start;
        const int pos = rx.indexIn(text, start);
        if (pos == -1)
            break;
        addStat(rx.cap(1), rx.cap(2));
        from = pos + rx.matchedLength() + 1;
    }

    ui->tblCraftingStats->setSortingEnabled(true);
    ui->tblCraftingStats->sortByColumn(0, Qt::AscendingOrder);
    updateOverview();
}

int hudStats::adventurerLevel()
{
    return stat("AdventurerLevel").toInt(nullptr, 10);
}

int hudStats::producerLevel()
{
    return stat("ProducerLevel").toInt(nullptr, 10);
}

QString hudStats::stat(QString name)
{
    return stats.value(name);
}

void hudStats::addStat(QString name, QString value)
{
    stats.insert(name, value);

    QTableWidget *table = ui->tblMiscStats;
    if (containsAny(name, craftingKeywords))
        table = ui->tblCraftingStats;
    else if (containsAny(name, magicKeywords))
        table = ui->tblMagicStats;
    else if (containsAny(name, tamingKeywords))
        table = ui->tblTamingStats;
    else if (containsAny(name, combatKeywords))
        table = ui->tblCombatStats;
    else if (containsAny(name, statusKeywords))
        table = ui->tblStatusStats;
    addStatRow(table, name, value);
}

void hudStats::updateOverview()
{
    const QLocale locale = QLocale::system();
    const auto number = [&locale](qint64 value) { return locale.toString(qlonglong(value)); };
    const int adv = adventurerLevel();
    const int prod = producerLevel();

    // Levels the tables do not cover (unknown, 1, above 200) show 0 for their estimates.
    QString text;
    text += "Adventurer Level: " + stat("AdventurerLevel") + "<br>";
    text += "Producer Level: " + stat("ProducerLevel") + "<br>";
    text += "<br>";
    text += "ESTIMATES(NOT ALWAYS RIGHT): <br>";
    text += "Adv Exp: " + number(adventurerExpAtLevel(adv)) + "<br>";
    text += "Adv Exp to level: " + number(adventurerExpToNextLevel(adv)) + "<br>";
    text += "Decay per hour: " + number(adventurerDecay(adv, 1)) + "<br>";
    text += "Decay per death(12h): " + number(adventurerDecay(adv, 12)) + "<br>";
    text += "Decay per death(24h): " + number(adventurerDecay(adv, 24)) + "<br>";
    text += "<br>";
    text += "Prod Exp: " + number(producerExpAtLevel(prod)) + "<br>";
    text += "Prod Exp to level: " + number(producerExpToNextLevel(prod)) + "<br>";
    ui->txtOverview->setHtml(text);
}
