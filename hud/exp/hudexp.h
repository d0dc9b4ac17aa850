#ifndef HUDEXP_H
#define HUDEXP_H

#include "hud/hudwindow.h"

// Counts kills against the experience library and shows the experience gained.
class hudExp : public hudWindow
{
    Q_OBJECT

public:
    explicit hudExp(QWidget *parent = nullptr);
    ~hudExp() override;

    void addKill(QString area, QString name);
    void setAdventurerLevel(int level);
};

#endif
