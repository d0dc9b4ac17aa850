#include "hud/exp/hudexp.h"

hudExp::hudExp(QWidget *parent) : hudWindow(parent) {}

hudExp::~hudExp() = default;

void hudExp::addKill(QString area, QString name)
{
    Q_UNUSED(area);
    Q_UNUSED(name);
}

void hudExp::setAdventurerLevel(int level)
{
    Q_UNUSED(level);
}
