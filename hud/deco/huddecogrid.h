#ifndef HUDDECOGRID_H
#define HUDDECOGRID_H

#include "hud/hudwindow.h"

// A click-through grid over the primary screen's available area, for lining things up.
class hudDecoGrid : public hudWindow
{
    Q_OBJECT

public:
    explicit hudDecoGrid(QWidget *parent = nullptr);
    ~hudDecoGrid() override;
};

#endif
