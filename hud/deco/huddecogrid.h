#ifndef HUDDECOGRID_H
#define HUDDECOGRID_H

#include "hud/hudwindow.h"

class QGraphicsScene;
class QImage;
class QRegion;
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
    // The pixels of an image that are at least half opaque, in as few rectangles as bands allow.
    static QRegion opaqueRegion(const QImage &image);

    // Where no compositor shows it through, the window is shaped to its lines; checked each time
    // it shows.
    void setVisible(bool visible) override;

private:
    void setSeeThrough(bool on);
    QRegion paintedRegion(qreal ratio);
    void shapeNativeWindow();

    Ui::hudDecoGrid *ui;
    QGraphicsView *view;
    QGraphicsScene *scene;
    bool seeThrough;
    // The lines in the server's pixels, and the display scale they were read at.
    QRegion serverShape;
    qreal serverShapeRatio;
};

#endif
