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
#include <QX11Info>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <functional>

namespace {
// Calls back each time the watched widget shows.
class showWatcher : public QObject
{
public:
    showWatcher(QWidget *widget, std::function<void()> shown) : QObject(widget), shown(std::move(shown))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            shown();
        return false;
    }

private:
    std::function<void()> shown;
};
} // namespace

hudDecoGrid::hudDecoGrid(QWidget *parent)
    : hudWindow(parent), ui(new Ui::hudDecoGrid), view(nullptr), scene(nullptr), seeThrough(false),
      serverShapeRatio(0)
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
    // Of a size of its own, which no window manager makes larger: mutter maximizes a normal
    // window it maps over the whole work area, and keeps a maximized one under the window last
    // raised, whatever its stay-on-top state.
    setFixedSize(size());

    view = ui->gviewGrid;
    scene = new QGraphicsScene();
    view->setScene(scene);

    setOpacity(0.3f);

    addGridLines(scene, width(), height());

    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // The Show event comes once the native window stands and before it is mapped, so the grid
    // never shows unshaped, and each native window Qt makes for it, as it shows again, is shaped.
    if (QX11Info::isPlatformX11())
        new showWatcher(this, [this] { shapeNativeWindow(); });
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
    // On X11 the shape is set on the native window itself, as it shows.
    if (visible && !seeThrough && !QX11Info::isPlatformX11() && mask().isEmpty())
        setMask(paintedRegion(1));
    hudWindow::setVisible(visible);
}

void hudDecoGrid::shapeNativeWindow()
{
    if (seeThrough)
        return;
    // Scaled, a line of one pixel falls across two of the server's, which a mask in whole pixels
    // of the widget cannot follow: Qt would scale and round it, and leave pixels of the lines
    // outside the shape and unpainted pixels, black, inside it. So the shape is read at the
    // server's own resolution and set on the window directly.
    const qreal ratio = devicePixelRatioF();
    if (serverShape.isEmpty() || !qFuzzyCompare(serverShapeRatio, ratio)) {
        serverShape = paintedRegion(ratio);
        serverShapeRatio = ratio;
    }
    QVector<xcb_rectangle_t> rects;
    rects.reserve(serverShape.rectCount());
    for (const QRect &rect : serverShape)
        rects.append({int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height())});
    xcb_shape_rectangles(QX11Info::connection(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                         XCB_CLIP_ORDERING_YX_BANDED, xcb_window_t(winId()), 0, 0, uint32_t(rects.size()),
                         rects.constData());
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

QRegion hudDecoGrid::paintedRegion(qreal ratio)
{
    // What the window itself paints, read back rather than worked out from the scene, so the
    // shape follows the view's frame, scrolling and pen caps pixel for pixel; in pixels of an
    // image at `ratio` device pixels to the widget's one.
    if (layout())
        layout()->activate();
    QImage painted(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    painted.setDevicePixelRatio(ratio);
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
