#include "hud/stats/hudstats.h"

#include <QDateTime>

hudStats::hudStats(QWidget *parent) : hudWindow(parent) {}

hudStats::~hudStats() = default;

void hudStats::parseStats(QString text, QDateTime date)
{
    Q_UNUSED(text);
    Q_UNUSED(date);
}

int hudStats::adventurerLevel()
{
    return 0;
}
