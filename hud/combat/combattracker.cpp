#include "hud/combat/combattracker.h"

#include "settings/settingsstore.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QHeaderView>
#include <QRegExp>
#include <QSignalBlocker>
#include <QStringList>
#include <QTableWidget>
#include <QTableWidgetItem>

#include <limits>

namespace {
// Cut helpers of the line grammar. A missing marker gives index -1 and is used as such:
// left(-2) is the whole line, mid(k - 1) drops k - 1 characters. Markers are plain ASCII and
// searched as QLatin1String, which spares a QString allocation per marker and line.

// Everything in front of the marker except the blank just before it.
QString textBefore(const QString &line, const char *marker)
{
    return line.left(line.indexOf(QLatin1String(marker)) - 1);
}

// Keeps the line from k characters past the marker's start: the marker and the blank behind it go.
void cutBy(QString &line, const char *marker, int k)
{
    line = line.mid(line.indexOf(QLatin1String(marker)) + k);
}

// Text before the marker, then the cut, with one search for both.
QString takeBefore(QString &line, const char *marker, int k)
{
    const int i = line.indexOf(QLatin1String(marker));
    QString before = line.left(i - 1);
    line = line.mid(i + k);
    return before;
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

// What cellEquals compares against: a missing cell reads as the empty text.
QString cellText(const QTableWidgetItem *item)
{
    return item ? item->data(Qt::DisplayRole).toString() : QString();
}

struct rowKey
{
    QString source;
    QString target;
    QString skill;

    bool operator==(const rowKey &other) const
    {
        return source == other.source && target == other.target && skill == other.skill;
    }
};

uint qHash(const rowKey &key, uint seed = 0)
{
    seed ^= ::qHash(key.source, seed) + 0x9e3779b9u + (seed << 6) + (seed >> 2);
    seed ^= ::qHash(key.target, seed) + 0x9e3779b9u + (seed << 6) + (seed >> 2);
    seed ^= ::qHash(key.skill, seed) + 0x9e3779b9u + (seed << 6) + (seed >> 2);
    return seed;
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

// The first row of each full key and of each target and skill, in the table's current order.
// Rows only ever join at the end, so an append keeps both maps right; anything else that may
// move, drop or rewrite rows marks them stale and the next lookup reads the table again.
struct combatTracker::rowIndex
{
    // Context of the model connections, so that they end with the index.
    QObject watcher;
    bool valid = false;
    // Our own appends and cell writes are not outside changes.
    bool writing = false;
    QHash<rowKey, int> byKey;
    QHash<rowKey, int> byTargetSkill;

    void watch(QAbstractItemModel *model)
    {
        auto stale = [this] { valid = false; };
        auto staleUnlessWriting = [this] {
            if (!writing)
                valid = false;
        };
        QObject::connect(model, &QAbstractItemModel::layoutChanged, &watcher, stale);
        QObject::connect(model, &QAbstractItemModel::modelReset, &watcher, stale);
        QObject::connect(model, &QAbstractItemModel::rowsMoved, &watcher, stale);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &watcher, stale);
        QObject::connect(model, &QAbstractItemModel::columnsInserted, &watcher, stale);
        QObject::connect(model, &QAbstractItemModel::columnsRemoved, &watcher, stale);
        QObject::connect(model, &QAbstractItemModel::columnsMoved, &watcher, stale);
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &watcher, staleUnlessWriting);
        QObject::connect(model, &QAbstractItemModel::dataChanged, &watcher,
                         [this](const QModelIndex &topLeft) {
                             if (!writing && topLeft.column() <= combatTracker::SkillColumn)
                                 valid = false;
                         });
    }

    void rebuild(const QTableWidget *table)
    {
        byKey.clear();
        byTargetSkill.clear();
        const int rows = table->rowCount();
        byKey.reserve(rows);
        byTargetSkill.reserve(rows);
        for (int row = 0; row < rows; ++row)
            add(row, cellText(table->item(row, SourceColumn)), cellText(table->item(row, TargetColumn)),
                cellText(table->item(row, SkillColumn)));
        valid = true;
    }

    // A row becomes the first of a key only when the key had none before it.
    void add(int row, const QString &source, const QString &target, const QString &skill)
    {
        rowKey full{source, target, skill};
        if (!byKey.contains(full))
            byKey.insert(full, row);
        rowKey pair{QString(), target, skill};
        if (!byTargetSkill.contains(pair))
            byTargetSkill.insert(pair, row);
    }
};

combatTracker::combatTracker() : settings(nullptr), table(nullptr), index(new rowIndex) {}

combatTracker::~combatTracker() = default;

combatTracker::combatTracker(QString name, QTableWidget *table, settingsStore *settings)
    : settings(settings), locationName(name), table(table), index(new rowIndex)
{
    index->watch(table->model());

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
    if (!table)
        return;
    if (on && batchWritten && table->rowCount() > 0) {
        // Before the sort, which moves the rows; the key columns were told as rows came.
        QAbstractItemModel *model = table->model();
        emit model->dataChanged(model->index(0, DamageColumn), model->index(table->rowCount() - 1, AvgColumn),
                                {Qt::DisplayRole, Qt::EditRole});
    }
    batch = !on;
    batchWritten = false;
    table->setSortingEnabled(on);
}

int combatTracker::findRow(const QString &source, const QString &target, const QString &skill,
                           bool matchSource, bool matchTarget, bool matchSkill)
{
    if (matchTarget && matchSkill) {
        if (!index->valid)
            index->rebuild(table);
        const QHash<rowKey, int> &keys = matchSource ? index->byKey : index->byTargetSkill;
        return keys.value(rowKey{matchSource ? source : QString(), target, skill}, -1);
    }

    const int rows = table->rowCount();
    for (int row = 0; row < rows; ++row) {
        if (matchSource && !cellEquals(table->item(row, SourceColumn), source))
            continue;
        if (matchTarget && !cellEquals(table->item(row, TargetColumn), target))
            continue;
        if (matchSkill && !cellEquals(table->item(row, SkillColumn), skill))
            continue;
        return row;
    }
    return -1;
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

    const int found = findRow(source, target, skill, matchSource, matchTarget, matchSkill);
    index->writing = true;
    if (found >= 0) {
        // In a batch nothing but the views listens, and they are told at its end; a signal per
        // cell would cost more than the whole update.
        const QSignalBlocker quiet(batch ? table->model() : nullptr);
        batchWritten = batchWritten || batch;
        QTableWidgetItem *damage = nullptr;
        QTableWidgetItem *count = nullptr;
        if (addDamage) {
            damage = cellFor(table, found, DamageColumn);
            damage->setData(Qt::EditRole, numberValue(cellNumber(damage) + amount));
        }
        if (addCount) {
            count = cellFor(table, found, CountColumn);
            count->setData(Qt::EditRole, numberValue(cellNumber(count) + 1));
        }
        if (addAvg) {
            const float damageValue = cellFloat(damage ? damage : table->item(found, DamageColumn));
            const float countValue = cellFloat(count ? count : table->item(found, CountColumn));
            cellFor(table, found, AvgColumn)->setData(Qt::EditRole, damageValue / countValue);
        }
    } else {
        const int row = table->rowCount();
        table->insertRow(row);
        table->setItem(row, SourceColumn, new QTableWidgetItem(source));
        table->setItem(row, TargetColumn, new QTableWidgetItem(target));
        table->setItem(row, SkillColumn, new QTableWidgetItem(skill));
        table->setItem(row, DamageColumn, addDamage ? numberItem(amount) : new QTableWidgetItem(QString()));
        table->setItem(row, CountColumn, addCount ? numberItem(1) : new QTableWidgetItem(QString()));
        table->setItem(row, AvgColumn, addAvg ? numberItem(float(amount)) : new QTableWidgetItem(QString()));
        if (index->valid)
            index->add(row, source, target, skill);
    }
    index->writing = false;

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

    const bool attack = line.contains(QLatin1String("attacks"));
    const bool hits = attack && line.contains(QLatin1String("and hits, dealing"));
    if (attack && (hits || line.contains(QLatin1String("out of reach")) ||
                   line.contains(QLatin1String("and is blocked")))) {
        if (hits) {
            source = takeBefore(line, "attacks", 8);
            target = takeBefore(line, "and hits", 18);
            // One point is written "point of".
            if (line.contains(QLatin1String("points of")) || !line.contains(QLatin1String("point of"))) {
                amountText = takeBefore(line, "points of", 10);
            } else {
                amountText = takeBefore(line, "point of", 9);
            }
            const bool critical = line.contains(QLatin1String("critical damage")) && separateCriticals;
            if (line.contains(QLatin1String("from "))) {
                cutBy(line, "from ", 5);
                skill = withoutLastCharacter(line);
            } else {
                skill = "Normal";
            }
            if (critical)
                skill += "+";
            updateRow(source, target, skill, amountText.toInt(), true, true, true, true, true, true);
        } else if (line.contains(QLatin1String("is blocked"))) {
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
    } else if (line.contains(QLatin1String("is healed"))) {
        target = takeBefore(line, "is healed for", 14);
        if (line.contains(QLatin1String("health by")))
            source = withoutLastCharacter(line.mid(line.indexOf(QLatin1String("of health by")) + 13));
        else
            source = target;
        amountText = textBefore(line, line.contains(QLatin1String("points of health")) ? "points of health"
                                                                                       : "point of health");
        updateRow(source, target, "Heal", amountText.toInt(), true, true, true, true, true, true);
    } else if (line.contains(QLatin1String("tried to attack"))) {
        if (line.contains(QLatin1String("and missed"))) {
            source = takeBefore(line, "tried to attack", 16);
            target = textBefore(line, "and missed");
            updateRow(source, target, "Miss", 0, false, true, false, true, true, true);
        } else if (line.contains(QLatin1String("dodges."))) {
            source = takeBefore(line, "tried to attack", 16);
            target = line.left(line.indexOf(QLatin1String(" but ")));
            updateRow(source, target, "Dodge", 0, false, true, false, true, true, true);
        }
    } else if (line.contains(QLatin1String("has been slain by"))) {
        target = takeBefore(line, "has been slain by", 18);
        source = line.left(line.indexOf(QLatin1String("'s")));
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
            if (!line.contains(QLatin1String(kind.marker)))
                continue;
            QRegExp pattern = leadingPattern(kind.pattern);
            if (pattern.indexIn(line, 0) >= 0)
                updateRow(QString(), pattern.cap(1), kind.skill, pattern.cap(2).toInt(), true, true, true,
                          false, true, true);
            break;
        }
    }
}
