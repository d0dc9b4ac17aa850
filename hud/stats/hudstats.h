#ifndef HUDSTATS_H
#define HUDSTATS_H

#include "hud/hudwindow.h"

#include <QHash>
#include <QString>

class QDateTime;

namespace Ui {
class hudStats;
}

// Shows the character statistics that the game writes in answer to /stats.
class hudStats : public hudWindow
{
    Q_OBJECT

public:
    explicit hudStats(QWidget *parent = nullptr);
    ~hudStats() override;

    void parseStats(QString text, QDateTime date);
    int adventurerLevel();
    int producerLevel();
    QString stat(QString name);

private:
    void addStat(QString name, QString value);
    void updateOverview();

    Ui::hudStats *ui;
    QHash<QString, QString> stats; // as cut from the latest /stats output
};

#endif
