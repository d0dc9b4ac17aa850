#ifndef HUDDECOGRID_H
#define HUDDECOGRID_H

#include "hud/hudwindow.h"

class QGraphicsScene;
class QGraphicsView;

namespace Ui {
class hudDecoGrid;
}

// A click-through grid over the primary screen's available area, for lining things up.
class hudDecoGrid : public hudWindow
{
    Q_OBJECT

public:
    explicit hudDecoGrid(QWidget *parent = nullptr);
    ~hudDecoGrid() override;

    // Lines every 25 pixels over width x height, red where the coordinate is a multiple of 125.
    static void addGridLines(QGraphicsScene *target, int width, int height);

private:
    Ui::hudDecoGrid *ui;
    QGraphicsView *view;
    QGraphicsScene *scene;
};

#endif
