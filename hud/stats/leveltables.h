#ifndef LEVELTABLES_H
#define LEVELTABLES_H

#include <QtGlobal>

// Total experience per adventurer and producer level, and what follows from it.
// Levels outside the tables (0 for unknown, 1, above 201) give 0.
qint64 adventurerExpAtLevel(int level);
qint64 adventurerExpToNextLevel(int level);
qint64 adventurerDecay(int level, int hours);
qint64 producerExpAtLevel(int level);
qint64 producerExpToNextLevel(int level);

#endif
