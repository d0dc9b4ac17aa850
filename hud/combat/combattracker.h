#ifndef COMBATTRACKER_H
#define COMBATTRACKER_H

#include <QString>

#include <memory>
#include <optional>

class QTableWidget;
class settingsStore;

// The combat statistics of one location, kept in a table: one row per source, target and
// skill with the damage summed, the events counted and the average per event.
class combatTracker
{
public:
    combatTracker();
    combatTracker(QString name, QTableWidget *table, settingsStore *settings);
    ~combatTracker();
    combatTracker(const combatTracker &) = delete;
    combatTracker &operator=(const combatTracker &) = delete;

    QString name() const;
    // Sorting off also starts a batch: cells are written without a signal each, and the
    // views hear of them once, when sorting comes back on.
    void setSortingEnabled(bool on);

    // Adds to the first row whose compared cells equal the given key, or appends a row.
    void updateRow(const QString &source, const QString &target, const QString &skill, int amount,
                   bool addDamage, bool addCount, bool addAvg, bool matchSource, bool matchTarget,
                   bool matchSkill);

    // Reads one combat line and updates at most one row.
    void processLine(QString line);

    // The row update one combat line calls for, read once when several tables take the line.
    struct lineUpdate
    {
        QString source;
        QString target;
        QString skill;
        int amount;
        bool addDamage, addCount, addAvg, matchSource, matchTarget, matchSkill;
    };
    // Nothing for a line of no known kind. The settings are read at every line.
    static std::optional<lineUpdate> readLine(const QString &line, const settingsStore *settings);
    void apply(const lineUpdate &update);

    enum Column { SourceColumn, TargetColumn, SkillColumn, DamageColumn, CountColumn, AvgColumn };

private:
    int findRow(const QString &source, const QString &target, const QString &skill, bool matchSource,
                bool matchTarget, bool matchSkill);

    settingsStore *settings;
    QString locationName;
    QTableWidget *table;
    bool batch = false;
    bool batchWritten = false;

    // First row per key for the match flags the line grammar uses; rebuilt after the rows move.
    struct rowIndex;
    std::unique_ptr<rowIndex> index;
};

#endif
