#include "hud/combat/combattracker.h"

#include "settings/settingsstore.h"

#include <QHeaderView>
#include <QRegExp>
#include <QStringList>
#include <QTableWidget>
#include <QTableWidgetItem>

#include <limits>

namespace {
// Cut helpers of the line grammar. A missing marker gives index -1 and is used as such:
// left(-2) is the whole line, mid(k - 1) drops k - 1 characters.

// Everything in front of the marker except the blank just before it.
QString textBefore(const QString &line, const QString &marker)
{
    return line.left(line.indexOf(marker) - 1);
}

// Keeps the line from k characters past the marker's start: the marker and the blank behind it go.
void cutBy(QString &line, const QString &marker, int k)
{
    line = line.mid(line.indexOf(marker) + k);
}

QString withoutLastCharacter(const QString &text)
{
    return text.left(text.length() - 1);
}

// Sums can outgrow an int over a long log; they stay exact and keep sorting as numbers.
QVariant numberValue(qint64 value)
{
    if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
        return QVariant(int(value));
    return QVariant(qlonglong(value));
}

QTableWidgetItem *numberItem(const QVariant &value)
{
    auto *item = new QTableWidgetItem;
    item->setData(Qt::EditRole, value);
    return item;
}

bool cellEquals(const QTableWidgetItem *item, const QString &text)
{
    return item ? item->data(Qt::DisplayRole).toString() == text : text.isEmpty();
}

qint64 cellNumber(const QTableWidgetItem *item)
{
    return item ? item->data(Qt::EditRole).toLongLong() : 0;
}

float cellFloat(const QTableWidgetItem *item)
{
    return item ? item->data(Qt::EditRole).toFloat() : 0.0f;
}

// Every pattern opens with "(.*)", and "." takes any character, so a match can only start at 0.
// Anchoring says so: a line that does not match then fails in one pass instead of once per
// start position, which on a long line takes minutes.
QRegExp leadingPattern(const QString &pattern)
{
    return QRegExp("^" + pattern, Qt::CaseInsensitive);
}

QTableWidgetItem *cellFor(QTableWidget *table, int row, int column)
{
    QTableWidgetItem *item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        table->setItem(row, column, item);
    }
    return item;
}
} // namespace

combatTracker::combatTracker() : settings(nullptr), table(nullptr) {}

combatTracker::combatTracker(QString name, QTableWidget *table, settingsStore *settings)
    : settings(settings), locationName(name), table(table)
{
    // Sorting comes on before the columns exist, so no sort runs while they are set up.
    table->setSortingEnabled(true);
    table->setColumnCount(6);
    const QStringList headers = {"Source", "Target", "Skill", "Damage", "Count", "Avg"};
    for (int column = 0; column < headers.size(); ++column)
        table->setHorizontalHeaderItem(column, new QTableWidgetItem(headers.at(column)));
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

QString combatTracker::name() const
{
    return locationName;
}

void combatTracker::setSortingEnabled(bool on)
{
    if (table)
        table->setSortingEnabled(on);
}

void combatTracker::updateRow(const QString &source, const QString &target, const QString &skill, int amount,
                              bool addDamage, bool addCount, bool addAvg, bool matchSource, bool matchTarget,
                              bool matchSkill)
{
    if (!table)
        return;

    // The row is addressed by index over several writes; with sorting on, Qt would move it
    // after the first. Outside a batch, sorting is switched off for this update only.
    const bool wasSorting = table->isSortingEnabled();
    if (wasSorting)
        table->setSortingEnabled(false);

    const int rows = table->rowCount();
    int found = -1;
    for (int row = 0; row < rows; ++row) {
        if (matchSource && !cellEquals(table->item(row, SourceColumn), source))
            continue;
        if (matchTarget && !cellEquals(table->item(row, TargetColumn), target))
            continue;
        if (matchSkill && !cellEquals(table->item(row, SkillColumn), skill))
            continue;
        found = row;
        break;
    }

    if (found >= 0) {
        if (addDamage) {
            QTableWidgetItem *damage = cellFor(table, found, DamageColumn);
            damage->setData(Qt::EditRole, numberValue(cellNumber(damage) + amount));
        }
        if (addCount) {
            QTableWidgetItem *count = cellFor(table, found, CountColumn);
            count->setData(Qt::EditRole, numberValue(cellNumber(count) + 1));
        }
        if (addAvg) {
            const float damage = cellFloat(table->item(found, DamageColumn));
            const float count = cellFloat(table->item(found, CountColumn));
            cellFor(table, found, AvgColumn)->setData(Qt::EditRole, damage / count);
        }
    } else {
        const int row = rows;
        table->insertRow(row);
        table->setItem(row, SourceColumn, new QTableWidgetItem(source));
        table->setItem(row, TargetColumn, new QTableWidgetItem(target));
        table->setItem(row, SkillColumn, new QTableWidgetItem(skill));
        table->setItem(row, DamageColumn, addDamage ? numberItem(amount) : new QTableWidgetItem(QString()));
        table->setItem(row, CountColumn, addCount ? numberItem(1) : new QTableWidgetItem(QString()));
        table->setItem(row, AvgColumn, addAvg ? numberItem(float(amount)) : new QTableWidgetItem(QString()));
    }

    if (wasSorting)
        table->setSortingEnabled(true);
}

void combatTracker::processLine(QString line)
{
    const bool separateCriticals = settings && settings->SEPERATECRITICALHITS;
    const bool showKillingSkill = settings && settings->SHOWKILLINGBLOWSKILL;

    QString source;
    QString target;
    QString skill;
    QString amountText;

    if (line.contains("attacks") && (line.contains("and hits, dealing") || line.contains("out of reach") ||
                                     line.contains("and is blocked"))) {
        if (line.contains("and hits, dealing")) {
            source = textBefore(line, "attacks");
            cutBy(line, "attacks", 8);
            target = textBefore(line, "and hits");
            cutBy(line, "and hits", 18);
            // One point is written "point of".
            if (line.contains("points of") || !line.contains("point of")) {
                amountText = textBefore(line, "points of");
                cutBy(line, "points of", 10);
            } else {
                amountText = textBefore(line, "point of");
                cutBy(line, "point of", 9);
            }
            const bool critical = line.contains("critical damage") && separateCriticals;
            if (line.contains("from ")) {
                cutBy(line, "from ", 5);
                skill = withoutLastCharacter(line);
            } else {
                skill = "Normal";
            }
            if (critical)
                skill += "+";
            updateRow(source, target, skill, amountText.toInt(), true, true, true, true, true, true);
        } else if (line.contains("is blocked")) {
            QRegExp pattern = leadingPattern("(.*) attacks (.*) and is blocked, dealing no damage");
            if (pattern.indexIn(line, 0) >= 0)
                updateRow(pattern.cap(2), pattern.cap(1), "Block", 0, false, true, false, true, true, true);
        } else {
            QRegExp pattern =
                leadingPattern("(.*) attacks (.*) and is out of reach, dealing no damage from (.*).");
            if (pattern.indexIn(line, 0) >= 0)
                updateRow(pattern.cap(2), pattern.cap(1), "Out of Reach", 0, false, true, false, true, true,
                          true);
        }
    } else if (line.contains("is healed")) {
        target = textBefore(line, "is healed for");
        cutBy(line, "is healed for", 14);
        if (line.contains("health by"))
            source = withoutLastCharacter(line.mid(line.indexOf("of health by") + 13));
        else
            source = target;
        amountText =
            textBefore(line, line.contains("points of health") ? "points of health" : "point of health");
        updateRow(source, target, "Heal", amountText.toInt(), true, true, true, true, true, true);
    } else if (line.contains("tried to attack")) {
        if (line.contains("and missed")) {
            source = textBefore(line, "tried to attack");
            cutBy(line, "tried to attack", 16);
            target = textBefore(line, "and missed");
            updateRow(source, target, "Miss", 0, false, true, false, true, true, true);
        } else if (line.contains("dodges.")) {
            source = textBefore(line, "tried to attack");
            cutBy(line, "tried to attack", 16);
            target = line.left(line.indexOf(" but "));
            updateRow(source, target, "Dodge", 0, false, true, false, true, true, true);
        }
    } else if (line.contains("has been slain by")) {
        target = textBefore(line, "has been slain by");
        cutBy(line, "has been slain by", 18);
        source = line.left(line.indexOf("'s"));
        cutBy(line, "'s", 3);
        skill =
            showKillingSkill ? "A Killing Blow - " + withoutLastCharacter(line) : QString("A Killing Blow");
        updateRow(source, target, skill, 0, false, true, false, true, true, true);
    } else {
        struct OverTime
        {
            const char *marker;
            const char *pattern;
            const char *skill;
        };
        static const OverTime kinds[] = {
            {"of damage from Tap Soul", "(.*) takes (.*) point(?:s)? of damage from Tap Soul", "Tap Soul"},
            {"of damage from Chaotic Feedback.",
             "(.*) takes (.*) point(?:s)? of damage from Chaotic Feedback.", "Chaotic Feedback"},
            {"of focus by Tap Soul.", "(.*) adds (.*) point(?:s)? of focus by Tap Soul.",
             "Tap Soul Focus Regen"},
        };
        for (const OverTime &kind : kinds) {
            if (!line.contains(kind.marker))
                continue;
            QRegExp pattern = leadingPattern(kind.pattern);
            if (pattern.indexIn(line, 0) >= 0)
                updateRow(QString(), pattern.cap(1), kind.skill, pattern.cap(2).toInt(), true, true, true,
                          false, true, true);
            break;
        }
    }
}
