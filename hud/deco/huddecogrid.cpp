#include "hud/deco/huddecogrid.h"

#include "ui_huddecogrid.h"

#include <QBrush>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QImage>
#include <QLayout>
#include <QLineF>
#include <QPair>
#include <QPen>
#include <QRegion>
#include <QScreen>
#include <QVector>

hudDecoGrid::hudDecoGrid(QWidget *parent)
    : hudWindow(parent), ui(new Ui::hudDecoGrid), view(nullptr), scene(nullptr), seeThrough(false)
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
    setSeeThrough(seeThroughShows());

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

void hudDecoGrid::setVisible(bool visible)
{
    if (compositorChanged(visible, seeThrough))
        setSeeThrough(!seeThrough);
    // Shaped at the first showing rather than at start-up: reading the lines back takes a moment.
    if (visible && !seeThrough && mask().isEmpty())
        setMask(paintedRegion());
    hudWindow::setVisible(visible);
}

void hudDecoGrid::setSeeThrough(bool on)
{
    seeThrough = on;
    // Without a compositor the server would show the clear pixels black over the whole screen,
    // so the window is shaped to its lines instead; they show at full strength, as nothing
    // applies the opacity either.
    setAttribute(Qt::WA_TranslucentBackground, on);
    if (on)
        clearMask();
}

QRegion hudDecoGrid::paintedRegion()
{
    // What the window itself paints, read back rather than worked out from the scene, so the
    // shape follows the view's frame, scrolling and pen caps pixel for pixel.
    if (layout())
        layout()->activate();
    QImage painted(size(), QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    render(&painted, QPoint(), QRegion(),
           QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
    return opaqueRegion(painted);
}

QRegion hudDecoGrid::opaqueRegion(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Rows alike are joined into one band of rectangles. One rectangle per run of each row would
    // make the shape of a full-screen grid a request too large for the X server, and the program
    // would lose its connection.
    QVector<QRect> rects;
    QVector<QPair<int, int>> bandRuns, runs;
    int bandTop = 0;
    for (int y = 0; y <= image.height(); ++y) {
        runs.clear();
        if (y < image.height()) {
            const auto *pixels = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width();) {
                if (qAlpha(pixels[x]) < 128) {
                    ++x;
                    continue;
                }
                const int start = x;
                while (x < image.width() && qAlpha(pixels[x]) >= 128)
                    ++x;
                runs.append({start, x});
            }
        }
        if (y < image.height() && runs == bandRuns)
            continue;
        for (const auto &run : qAsConst(bandRuns))
            rects.append(QRect(run.first, bandTop, run.second - run.first, y - bandTop));
        bandRuns = runs;
        bandTop = y;
    }
    QRegion region;
    region.setRects(rects.constData(), rects.size());
    return region;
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
