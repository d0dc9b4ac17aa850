#ifndef HUDSTATS_H
#define HUDSTATS_H

#include "hud/hudwindow.h"

class QDateTime;

// Shows the character statistics that the game writes in answer to /stats.
class hudStats : public hudWindow
{
    Q_OBJECT

public:
    explicit hudStats(QWidget *parent = nullptr);
    ~hudStats() override;

    void parseStats(QString text, QDateTime date);
    int adventurerLevel();
};

#endif
