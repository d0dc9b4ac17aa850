#include "hud/stats/leveltables.h"

#include <array>

namespace {

constexpr int tableSize = 200;
using levelTable = std::array<qint64, tableSize>;

// Entry i is the experience at which level i + 2 begins: each step adds a tenth of the
// previous total (remainder dropped) plus the first entry.
constexpr levelTable buildTable(qint64 first)
{
    levelTable t{};
    t[0] = first;
    for (int i = 1; i < tableSize; ++i)
        t[i] = t[i - 1] * 11 / 10 + first;
    return t;
}

constexpr levelTable adventurerTable = buildTable(1000);
constexpr levelTable producerTable = buildTable(10);

static_assert(adventurerTable[98] == 125226527, "adventurer level 100");
static_assert(adventurerTable[199] == 1898419537645LL, "adventurer level 201");
static_assert(producerTable[199] == 18380174906LL, "producer level 201");

// The range is checked on the level itself: level - 2 would overflow for the lowest int,
// which a /stats line can carry.
qint64 entry(const levelTable &t, int level)
{
    return (level >= 2 && level <= tableSize + 1) ? t[level - 2] : 0;
}

qint64 span(const levelTable &t, int level)
{
    if (level < 2 || level > 200)
        return 0;
    return t[level - 1] - t[level - 2];
}

} // namespace

qint64 adventurerExpAtLevel(int level)
{
    return entry(adventurerTable, level);
}

qint64 adventurerExpToNextLevel(int level)
{
    return span(adventurerTable, level);
}

qint64 adventurerDecay(int level, int hours)
{
    if (level < 2 || level > 201)
        return 0;
    const int h = hours > 11 ? 12 : hours;
    const qint64 product = adventurerTable[level - 2] * h;
    const float perHour = 1.0f / 9600.0f;
    return static_cast<qint64>(static_cast<double>(product) * static_cast<double>(perHour));
}

qint64 producerExpAtLevel(int level)
{
    return entry(producerTable, level);
}

qint64 producerExpToNextLevel(int level)
{
    return span(producerTable, level);
}
