#include "hud/deco/huddecogrid.h"

#include "ui_huddecogrid.h"

#include <QBrush>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QLineF>
#include <QPen>
#include <QScreen>

hudDecoGrid::hudDecoGrid(QWidget *parent)
    : hudWindow(parent), ui(new Ui::hudDecoGrid), view(nullptr), scene(nullptr)
{
    ui->setupUi(this);

    showCloseButton = false;
    showSettingsButton = false;
    showHelpButton = false;
    showPinButton = false;

    setClickThrough(true);
    setOnTop(true);

    setStyleSheet("background-color: rgba(0,0,0,0)");
    ui->gviewGrid->setStyleSheet("background-color: rgba(0,0,0,0)");
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);

    // The size of the available area, but anchored at the desktop origin rather than the area's corner.
    QRect available;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        available = screen->availableGeometry();
    setGeometry(QRect(0, 0, available.width(), available.height()));

    view = ui->gviewGrid;
    scene = new QGraphicsScene();
    view->setScene(scene);

    setOpacity(0.3f);

    addGridLines(scene, width(), height());

    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

hudDecoGrid::~hudDecoGrid()
{
    delete ui;
    // The scene has no parent; the view does not own it.
    delete scene;
}

void hudDecoGrid::addGridLines(QGraphicsScene *target, int width, int height)
{
    const QPen redPen(QBrush(Qt::red, Qt::SolidPattern), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QPen greenPen(QBrush(Qt::green, Qt::SolidPattern), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    for (int x = 0; x <= width - 1; x += 25)
        target->addLine(QLineF(x, 0, x, height), x % 125 == 0 ? redPen : greenPen);
    for (int y = 0; y <= height - 1; y += 25)
        target->addLine(QLineF(0, y, width, y), y % 125 == 0 ? redPen : greenPen);
}
