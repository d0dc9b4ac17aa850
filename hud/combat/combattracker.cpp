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
// The line as the grammar cuts it from the front, held as an offset into the unchanged line so
// that a cut copies nothing. Its operations behave as QString's on the cut text would: a missing
// marker gives index -1 and is used as such, left(-2) is the whole rest, mid(k - 1) drops k - 1
// characters, and a cut past the end leaves nothing.
class cutLine
{
public:
    explicit cutLine(const QString &line) : line(line) {}

    int size() const { return line.size() - from; }
    int indexOf(QStringView marker) const
    {
        const int i = line.indexOf(marker, from);
        return i < 0 ? -1 : i - from;
    }
    bool contains(QStringView marker) const { return indexOf(marker) != -1; }

    QStringRef left(int n) const { return QStringRef(&line, from, n < 0 || n > size() ? size() : n); }
    QStringRef rest() const { return left(-1); }

    // Keeps the rest from k characters on.
    void cut(int k)
    {
        if (k > size())
            from = line.size();
        else if (k > 0)
            from += k;
    }

    // Everything in front of the marker except the blank just before it.
    QStringRef textBefore(QStringView marker) const { return left(indexOf(marker) - 1); }
    // Keeps the rest from k characters past the marker's start: the marker and the blank behind it go.
    void cutBy(QStringView marker, int k) { cut(indexOf(marker) + k); }
    // Text before the marker, then the cut, with one search for both.
    QStringRef takeBefore(QStringView marker, int k)
    {
        const int i = indexOf(marker);
        const QStringRef before = left(i - 1);
        cut(i + k);
        return before;
    }

private:
    const QString &line;
    int from = 0;
};

QStringRef withoutLastCharacter(const QStringRef &text)
{
    return text.left(text.size() - 1);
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
    if (const std::optional<lineUpdate> update = readLine(line, settings))
        apply(*update);
}

void combatTracker::apply(const lineUpdate &u)
{
    updateRow(u.source, u.target, u.skill, u.amount, u.addDamage, u.addCount, u.addAvg, u.matchSource,
              u.matchTarget, u.matchSkill);
}

std::optional<combatTracker::lineUpdate> combatTracker::readLine(const QString &text,
                                                                 const settingsStore *settings)
{
    const bool separateCriticals = settings && settings->SEPERATECRITICALHITS;
    const bool showKillingSkill = settings && settings->SHOWKILLINGBLOWSKILL;
    auto counted = [](QString source, QString target, QString skill) {
        return lineUpdate{source, target, skill, 0, false, true, false, true, true, true};
    };
    auto summed = [](QString source, QString target, QString skill, int amount) {
        return lineUpdate{source, target, skill, amount, true, true, true, true, true, true};
    };
    auto byTarget = [](QString target, QString skill, int amount) {
        return lineUpdate{QString(), target, skill, amount, true, true, true, false, true, true};
    };

    cutLine line(text);
    const bool attack = line.contains(u"attacks");
    const bool hits = attack && line.contains(u"and hits, dealing");
    if (attack && (hits || line.contains(u"out of reach") || line.contains(u"and is blocked"))) {
        if (hits) {
            const QString source = line.takeBefore(u"attacks", 8).toString();
            const QString target = line.takeBefore(u"and hits", 18).toString();
            // One point is written "point of".
            const int amount = line.contains(u"points of") || !line.contains(u"point of")
                                   ? line.takeBefore(u"points of", 10).toInt()
                                   : line.takeBefore(u"point of", 9).toInt();
            const bool critical = line.contains(u"critical damage") && separateCriticals;
            QString skill;
            if (line.contains(u"from ")) {
                line.cutBy(u"from ", 5);
                skill = withoutLastCharacter(line.rest()).toString();
            } else {
                skill = QStringLiteral("Normal");
            }
            if (critical)
                skill += QLatin1Char('+');
            return summed(source, target, skill, amount);
        }
        if (line.contains(u"is blocked")) {
            QRegExp pattern = leadingPattern("(.*) attacks (.*) and is blocked, dealing no damage");
            if (pattern.indexIn(text, 0) >= 0)
                return counted(pattern.cap(2), pattern.cap(1), QStringLiteral("Block"));
            return std::nullopt;
        }
        QRegExp pattern =
            leadingPattern("(.*) attacks (.*) and is out of reach, dealing no damage from (.*).");
        if (pattern.indexIn(text, 0) >= 0)
            return counted(pattern.cap(2), pattern.cap(1), QStringLiteral("Out of Reach"));
        return std::nullopt;
    }
    if (line.contains(u"is healed")) {
        const QString target = line.takeBefore(u"is healed for", 14).toString();
        QString source = target;
        if (line.contains(u"health by")) {
            // The healer is read without cutting the line.
            cutLine healer = line;
            healer.cut(line.indexOf(u"of health by") + 13);
            source = withoutLastCharacter(healer.rest()).toString();
        }
        const int amount =
            line.textBefore(line.contains(u"points of health") ? QStringView(u"points of health")
                                                               : QStringView(u"point of health"))
                .toInt();
        return summed(source, target, QStringLiteral("Heal"), amount);
    }
    if (line.contains(u"tried to attack")) {
        if (line.contains(u"and missed")) {
            const QString source = line.takeBefore(u"tried to attack", 16).toString();
            return counted(source, line.textBefore(u"and missed").toString(), QStringLiteral("Miss"));
        }
        if (line.contains(u"dodges.")) {
            const QString source = line.takeBefore(u"tried to attack", 16).toString();
            return counted(source, line.left(line.indexOf(u" but ")).toString(), QStringLiteral("Dodge"));
        }
        return std::nullopt;
    }
    if (line.contains(u"has been slain by")) {
        const QString target = line.takeBefore(u"has been slain by", 18).toString();
        const QString source = line.left(line.indexOf(u"'s")).toString();
        line.cutBy(u"'s", 3);
        const QString skill = showKillingSkill ? QStringLiteral("A Killing Blow - ") +
                                                     withoutLastCharacter(line.rest()).toString()
                                               : QStringLiteral("A Killing Blow");
        return counted(source, target, skill);
    }

    struct overTime
    {
        QStringView marker;
        const char *pattern;
        const char *skill;
    };
    static const overTime kinds[] = {
        {u"of damage from Tap Soul", "(.*) takes (.*) point(?:s)? of damage from Tap Soul", "Tap Soul"},
        {u"of damage from Chaotic Feedback.", "(.*) takes (.*) point(?:s)? of damage from Chaotic Feedback.",
         "Chaotic Feedback"},
        {u"of focus by Tap Soul.", "(.*) adds (.*) point(?:s)? of focus by Tap Soul.",
         "Tap Soul Focus Regen"},
    };
    for (const overTime &kind : kinds) {
        if (!line.contains(kind.marker))
            continue;
        QRegExp pattern = leadingPattern(kind.pattern);
        if (pattern.indexIn(text, 0) < 0)
            return std::nullopt;
        return byTarget(pattern.cap(1), QString::fromLatin1(kind.skill), pattern.cap(2).toInt());
    }
    return std::nullopt;
}
