#include "hud/hudwindow.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegExp>
#include <QResizeEvent>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QVector>
#include <QWindow>
#include <QX11Info>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace {
// A borderless icon button of the title bar; it shows a blank face when its icon file is missing.
QPushButton *makeTitleButton(QWidget *window, const char *name, const QPixmap &pixmap, bool shown)
{
    auto *button = new QPushButton(QString(), window);
    button->setObjectName(name);
    button->setStyleSheet("border:0px;");
    button->setFixedSize(13, 15);
    button->setIcon(QIcon(pixmap));
    button->setIconSize(pixmap.size());
    if (!shown)
        button->hide();
    return button;
}

// Qt's own connection to the X server, to ask it what a window looks like there rather than
// what Qt has made of the events it got. Null off X11.
xcb_connection_t *serverConnection()
{
    return QX11Info::isPlatformX11() ? QX11Info::connection() : nullptr;
}

xcb_atom_t atomNamed(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// What the X server holds of a window: where its client area lies on the screen, in the
// server's pixels; whether it is withdrawn (unmapped, and the window manager's WM_STATE gone
// or withdrawn, so nothing will ever show it); and the stacking states the manager keeps.
struct serverWindow
{
    bool known = false;
    bool withdrawn = false;
    bool above = false;
    bool below = false;
    QPoint origin;
};

serverWindow askServer(xcb_connection_t *connection, xcb_window_t window)
{
    static const xcb_atom_t wmState = atomNamed(connection, "WM_STATE");
    static const xcb_atom_t netWmState = atomNamed(connection, "_NET_WM_STATE");
    static const xcb_atom_t stateAbove = atomNamed(connection, "_NET_WM_STATE_ABOVE");
    static const xcb_atom_t stateBelow = atomNamed(connection, "_NET_WM_STATE_BELOW");

    serverWindow answer;
    const xcb_get_window_attributes_cookie_t attributesAsked = xcb_get_window_attributes(connection, window);
    const xcb_get_geometry_cookie_t geometryAsked = xcb_get_geometry(connection, window);
    const xcb_get_property_cookie_t stateAsked =
        xcb_get_property(connection, 0, window, wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 2);
    const xcb_get_property_cookie_t netStateAsked =
        xcb_get_property(connection, 0, window, netWmState, XCB_ATOM_ATOM, 0, 32);
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(connection, attributesAsked, nullptr);
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(connection, geometryAsked, nullptr);
    xcb_get_property_reply_t *state = xcb_get_property_reply(connection, stateAsked, nullptr);
    xcb_get_property_reply_t *netState = xcb_get_property_reply(connection, netStateAsked, nullptr);
    if (attributes && geometry && state && netState) {
        xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, geometry->root, 0, 0), nullptr);
        if (origin) {
            answer.known = true;
            // WM_STATE's first field: 0 withdrawn, 1 normal, 3 iconic.
            const bool managed = state->type != XCB_NONE && xcb_get_property_value_length(state) >= 4 &&
                                 *static_cast<const uint32_t *>(xcb_get_property_value(state)) != 0;
            answer.withdrawn = attributes->map_state == XCB_MAP_STATE_UNMAPPED && !managed;
            answer.origin = QPoint(origin->dst_x, origin->dst_y);
            const auto *states = static_cast<const xcb_atom_t *>(xcb_get_property_value(netState));
            const int count = xcb_get_property_value_length(netState) / int(sizeof(xcb_atom_t));
            for (int i = 0; i < count; ++i) {
                answer.above = answer.above || (states[i] == stateAbove && stateAbove != XCB_ATOM_NONE);
                answer.below = answer.below || (states[i] == stateBelow && stateBelow != XCB_ATOM_NONE);
            }
        }
        free(origin);
    }
    free(attributes);
    free(geometry);
    free(state);
    free(netState);
    return answer;
}

// The windows a window manager has put around a client, from its parent up to the root's child.
QVector<xcb_window_t> framesAround(xcb_connection_t *connection, xcb_window_t window)
{
    QVector<xcb_window_t> frames;
    for (int depth = 0; depth < 8; ++depth) {
        xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        if (!tree)
            break;
        const xcb_window_t parent = tree->parent, root = tree->root;
        free(tree);
        if (parent == XCB_WINDOW_NONE || parent == root)
            break;
        frames.append(parent);
        window = parent;
    }
    return frames;
}

// Whether a window takes pointer input anywhere: its input shape is not empty.
bool takesInput(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_shape_get_rectangles_reply_t *shape = xcb_shape_get_rectangles_reply(
        connection, xcb_shape_get_rectangles(connection, window, XCB_SHAPE_SK_INPUT), nullptr);
    const bool takes = !shape || shape->rectangles_len > 0;
    free(shape);
    return takes;
}

// Keeps what the window manager shows of an overlay in line with the widget, on X11.
//
// Click-through is an empty input shape on the native window. Openbox follows a change of a
// client's input shape but takes none at mapping, so its frame goes on taking every click, and
// Qt sets the shape while the window is unmapped (setWindowFlags hides it). When Qt replaces the
// native window after a change of the stay-on-top or stay-on-bottom hint, the replacement gets
// no shape at all. So once a click-through overlay is mapped and exposed, its shape is set anew.
// Other managers copy no shape at all onto the frame they put around a client: where the server
// shows such a frame taking input around a client that takes none, the frame is given the
// client's empty shape, and its own back once the overlay takes input again.
//
// Hidden and shown again before the window manager has taken the first mapping (the setters do
// that several times in a row at start-up), the window can be withdrawn for good: the manager
// drops the second map request as one for a window already unmapped. A shown overlay that the
// server holds withdrawn is therefore mapped once more. A window the manager unmapped itself
// (another virtual desktop, say) keeps its WM_STATE and is left alone.
//
// The same quick hide and show can race the manager's clean-up of the first mapping, which then
// drops the stay-on-top or stay-on-bottom state Qt had set for the second. Once mapped, a state
// the server has lost is asked for again.
//
// Qt reads a window's position when the first ConfigureNotify arrives; when that falls between
// the manager reparenting the window into its frame and moving the frame into place, Qt takes
// the frame's first corner for the window's place and nothing corrects it: menus then open
// away from their buttons and the wrong place is saved. So once mapped, the overlay's place is
// asked of the server and, where Qt has it wrong, set to where the window stands, which makes
// the manager confirm it.
class nativeWindowKeeper : public QObject
{
public:
    // Any top-level widget gets its place and stacking kept; an overlay also its mapping and
    // click-through.
    nativeWindowKeeper(QWidget *window, hudWindow *overlay)
        : QObject(window), widget(window), overlay(overlay)
    {
        widget->installEventFilter(this);
        remap.setSingleShot(true);
        remap.setInterval(400);
        connect(&remap, &QTimer::timeout, this, [this] {
            const QWindow *window = widget->windowHandle();
            if (!window || !widget->isVisible() || window->isExposed() || widget->isMinimized())
                return;
            xcb_connection_t *connection = serverConnection();
            if (connection && askServer(connection, xcb_window_t(window->winId())).withdrawn)
                mapAgain();
        });
        // Once as soon as it shows, the manager having placed it by then, and once more later for
        // a withdrawal or a lost state that comes after the first exposure; by then the user may
        // be moving the overlay, so the second look leaves its place alone.
        check.setSingleShot(true);
        check.setInterval(0);
        recheck.setSingleShot(true);
        recheck.setInterval(500);
        connect(&check, &QTimer::timeout, this, [this] { compareWithServer(true); });
        connect(&recheck, &QTimer::timeout, this, [this] { compareWithServer(false); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget && event->type() == QEvent::Show) {
            // The native window exists by the time the widget is told it shows.
            if (QWindow *window = widget->windowHandle()) {
                window->installEventFilter(this);
                if (widget->windowFlags().testFlag(Qt::FramelessWindowHint))
                    dropStaleFrameExtents(window);
            }
            // Each show asked for outside gets the same few tries.
            if (!remapping) {
                remaps = 0;
                stackingAsked = 0;
            }
            mapping = true;
            if (overlay)
                remap.start();
        } else if (event->type() == QEvent::Expose && watched == widget->windowHandle()) {
            QWindow *window = widget->windowHandle();
            if (!window->isExposed()) {
                if (overlay && widget->isVisible())
                    remap.start();
            } else {
                remap.stop();
                if (mapping && clickThrough()) {
                    // Through the normal state, so that Qt writes the empty shape once more.
                    const Qt::WindowFlags flags = window->flags();
                    window->setFlags(flags & ~Qt::WindowTransparentForInput);
                    window->setFlags(flags | Qt::WindowTransparentForInput);
                }
                if (mapping) {
                    check.start();
                    recheck.start();
                }
                mapping = false;
            }
        }
        return false;
    }

private:
    void compareWithServer(bool place)
    {
        QWindow *window = widget->windowHandle();
        xcb_connection_t *connection = serverConnection();
        if (!window || !connection || !widget->isVisible() || widget->isMinimized())
            return;
        // The window that stands now: Qt replaces it after some flag changes.
        const auto id = xcb_window_t(window->winId());
        const serverWindow shown = askServer(connection, id);
        if (!shown.known)
            return;
        if (shown.withdrawn) {
            if (overlay)
                mapAgain();
            return;
        }
        if (place)
            correctPlace(window, shown.origin);
        keepStacking(window, shown);
        keepFramesThrough(connection, id);
    }

    // The server counts device pixels, the widget device-independent ones; Qt keeps a screen's
    // corner the same in both and scales from there.
    void correctPlace(QWindow *window, QPoint serverOrigin)
    {
        const QScreen *screen = window->screen();
        const qreal ratio = screen ? window->devicePixelRatio() : 1.0;
        const QPointF corner = screen ? QPointF(screen->geometry().topLeft()) : QPointF();
        const QRect geometry = widget->geometry();
        const QPointF expected = corner + (QPointF(geometry.topLeft()) - corner) * ratio;
        // Rounding between the two units moves a place by less than a device-independent pixel.
        if (qAbs(expected.x() - serverOrigin.x()) < ratio + 0.5 &&
            qAbs(expected.y() - serverOrigin.y()) < ratio + 0.5)
            return;
        const QPointF origin = corner + (QPointF(serverOrigin) - corner) / ratio;
        widget->setGeometry(QRect(origin.toPoint(), geometry.size()));
    }

    void keepStacking(QWindow *window, const serverWindow &shown)
    {
        const Qt::WindowFlags flags = window->flags();
        Qt::WindowFlags lost;
        if (flags.testFlag(Qt::WindowStaysOnTopHint) && !shown.above)
            lost = Qt::WindowStaysOnTopHint;
        else if (flags.testFlag(Qt::WindowStaysOnBottomHint) && !shown.below)
            lost = Qt::WindowStaysOnBottomHint;
        else
            return;
        if (stackingAsked++ >= 5)
            return;
        // Qt asks the manager for a state only when the flag changes.
        window->setFlags(flags & ~lost);
        window->setFlags(flags);
    }

    void keepFramesThrough(xcb_connection_t *connection, xcb_window_t id)
    {
        const QVector<xcb_window_t> frames = framesAround(connection, id);
        const bool through = clickThrough() && !takesInput(connection, id);
        for (xcb_window_t frame : frames) {
            if (through && takesInput(connection, frame)) {
                xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                                     XCB_CLIP_ORDERING_UNSORTED, frame, 0, 0, 0, nullptr);
                shapedFrames.insert(frame);
            } else if (!through && shapedFrames.remove(frame)) {
                xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, frame, 0, 0,
                               XCB_PIXMAP_NONE);
            }
        }
        xcb_flush(connection);
    }

    // Some managers leave the extents of the frame they had put around a window on it when they
    // map it again without one; Qt then takes the frame as still there, and the overlay's place
    // as off by it. Dropped before the window is mapped, the extents are those the manager sets
    // anew, or none.
    void dropStaleFrameExtents(QWindow *window)
    {
        xcb_connection_t *connection = serverConnection();
        if (!connection)
            return;
        static const xcb_atom_t extents = atomNamed(connection, "_NET_FRAME_EXTENTS");
        const auto id = xcb_window_t(window->winId());
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, id, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
        bool framed = false;
        if (reply && reply->format == 32) {
            const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply));
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
                framed = framed || values[i] != 0;
        }
        free(reply);
        if (framed) {
            xcb_delete_property(connection, id, extents);
            xcb_flush(connection);
        }
    }

    bool clickThrough() const { return overlay && overlay->isClickThrough(); }

    void mapAgain()
    {
        // A window the manager keeps unmapped on purpose is not pushed without end.
        if (remaps++ < 5) {
            remapping = true;
            widget->hide();
            widget->show();
            remapping = false;
        }
    }

    QWidget *widget;
    hudWindow *overlay;
    QTimer remap;
    QTimer check;
    QTimer recheck;
    QSet<xcb_window_t> shapedFrames;
    int remaps = 0;
    int stackingAsked = 0;
    bool remapping = false;
    bool mapping = false;
};
} // namespace

hudWindow::hudWindow(QWidget *parent)
    : QWidget(nullptr), showCloseButton(true), showPinButton(true), showSettingsButton(true),
      showHelpButton(true), hiddenForMinimize(false), closeButton(nullptr), pinButton(nullptr),
      settingsButton(nullptr), helpButton(nullptr), framelessAction(nullptr)
{
    // An overlay is always a top-level window of its own, whoever asks for it.
    Q_UNUSED(parent);

    setFrameless(true);
    setWindowFlags(windowFlags() | Qt::Tool);

    const QString iconFolder = QDir::currentPath() + "/icons/";

    closeButton = makeTitleButton(this, "closeButton", QPixmap(iconFolder + "close.png"), showCloseButton);
    pinPixmap = QPixmap(iconFolder + "pin.png");
    unpinPixmap = QPixmap(iconFolder + "unpin.png");
    pinButton = makeTitleButton(this, "pinButton", pinPixmap, showPinButton);
    settingsButton =
        makeTitleButton(this, "settingsButton", QPixmap(iconFolder + "settings.png"), showSettingsButton);
    helpButton = makeTitleButton(this, "helpButton", QPixmap(iconFolder + "qmark.png"), showHelpButton);

    connect(closeButton, &QAbstractButton::clicked, this, &hudWindow::closeButtonClicked);
    connect(settingsButton, &QAbstractButton::clicked, this, &hudWindow::settingsButtonClicked);
    connect(helpButton, &QAbstractButton::clicked, this, &hudWindow::helpButtonClicked);
    connect(pinButton, &QAbstractButton::clicked, this, &hudWindow::pinButtonClicked);

    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        new nativeWindowKeeper(this, this);
}

hudWindow::~hudWindow()
{
    // The subclass owns its context actions; the list only borrows them.
    contextActions.clear();
}

bool hudWindow::isFrameless() const
{
    return windowFlags().testFlag(Qt::FramelessWindowHint);
}

bool hudWindow::isClickThrough() const
{
    return windowFlags().testFlag(Qt::WindowTransparentForInput);
}

bool hudWindow::isOnTop() const
{
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

bool hudWindow::setOnTop(bool onTop)
{
    const bool wasVisible = isVisible();
    Qt::WindowFlags flags = windowFlags() & ~Qt::WindowFullscreenButtonHint;
    if (onTop)
        flags = (flags & ~Qt::WindowStaysOnBottomHint) | Qt::WindowStaysOnTopHint;
    else
        flags = (flags & ~Qt::WindowStaysOnTopHint) | Qt::WindowStaysOnBottomHint;
    setWindowFlags(flags);
    // setWindowFlags hides a shown window.
    if (wasVisible)
        show();
    return onTop;
}

bool hudWindow::toggleOnTop()
{
    return setOnTop(!isOnTop());
}

bool hudWindow::setClickThrough(bool on)
{
    const bool wasVisible = isVisible();
    if (on) {
        closeButton->hide();
        pinButton->hide();
        settingsButton->hide();
        helpButton->hide();
        setWindowFlags(windowFlags() | Qt::WindowTransparentForInput);
    } else {
        if (showCloseButton)
            closeButton->show();
        if (showPinButton)
            pinButton->show();
        if (showSettingsButton)
            settingsButton->show();
        if (showHelpButton)
            helpButton->show();
        setWindowFlags(windowFlags() & ~Qt::WindowTransparentForInput);
    }
    if (wasVisible)
        show();
    return on;
}

bool hudWindow::toggleClickThrough()
{
    return setClickThrough(!isClickThrough());
}

bool hudWindow::setFrameless(bool frameless)
{
    const bool wasVisible = isVisible();
    if (frameless)
        setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    else
        setWindowFlags(windowFlags() & ~Qt::FramelessWindowHint);
    if (wasVisible)
        show();
    return frameless;
}

bool hudWindow::toggleFrameless()
{
    return setFrameless(!isFrameless());
}

void hudWindow::setOpacity(float opacity)
{
    setWindowOpacity(opacity);
}

QString hudWindow::windowSettings() const
{
    return QString::number(pos().x()) + "," + QString::number(pos().y()) + "," + QString::number(width()) +
           "," + QString::number(height()) + "," + QString::number(windowOpacity(), 'g', 6) + "," +
           (isVisible() ? "1" : "0") + "," + (isClickThrough() ? "1" : "0");
}

void hudWindow::applyWindowSettings(QString settings)
{
    QRegExp pattern("(.*),(.*),(.*),(.*),(.*),(.*),(.*)");
    if (pattern.indexIn(settings, 0) < 0)
        return;

    move(pattern.cap(1).toInt(), pattern.cap(2).toInt());
    resize(sizeWithinDesktop(pattern.cap(3).toInt(), pattern.cap(4).toInt()));
    setWindowOpacity(storedOpacity(pattern.cap(5).toFloat()));

    // Only the flag: the main window sets the title buttons afterwards through setClickThrough.
    if (pattern.cap(7) == "1")
        setWindowFlags(windowFlags() | Qt::WindowTransparentForInput);
    else
        setWindowFlags(windowFlags() & ~Qt::WindowTransparentForInput);

    if (pattern.cap(6) == "1")
        show();
    else
        hide();
}

QSize hudWindow::sizeWithinDesktop(int width, int height)
{
    QSize desktop(1, 1);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        desktop = desktop.expandedTo(screen->virtualSize());
    return QSize(qBound(0, width, desktop.width()), qBound(0, height, desktop.height()));
}

qreal hudWindow::storedOpacity(float field)
{
    if (!std::isfinite(field))
        return field;
    // The middle of the step, which Qt cuts down to the step itself.
    const qreal step = std::floor(qreal(field) * 255 + 0.001);
    return qBound(qreal(0), (step + 0.5) / 255, qreal(1));
}

void hudWindow::keepPlaceOnServer(QWidget *window)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        new nativeWindowKeeper(window, nullptr);
}

bool hudWindow::seeThroughShows()
{
    return !QX11Info::isPlatformX11() || QX11Info::isCompositingManagerRunning();
}

bool hudWindow::compositorChanged(bool visible, bool seeThrough)
{
    if (!visible || isVisible() || seeThroughShows() == seeThrough)
        return false;
    if (testAttribute(Qt::WA_WState_Created))
        destroy();
    return true;
}

void hudWindow::hideForMinimize()
{
    if (!isVisible())
        return;
    hiddenForMinimize = true;
    hide();
}

void hudWindow::restoreAfterMinimize()
{
    if (!hiddenForMinimize)
        return;
    hiddenForMinimize = false;
    show();
}

void hudWindow::showSettings(QPoint pos)
{
    Q_UNUSED(pos);
}

void hudWindow::showHelp(QPoint pos)
{
    Q_UNUSED(pos);
}

void hudWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);

    // Right to left from the top-right corner; a switched-off button leaves no gap.
    int x = width() - 5;
    const struct
    {
        QPushButton *button;
        bool shown;
    } buttons[] = {{closeButton, showCloseButton},
                   {pinButton, showPinButton},
                   {settingsButton, showSettingsButton},
                   {helpButton, showHelpButton}};
    for (const auto &entry : buttons) {
        if (entry.shown) {
            x -= std::max(entry.button->width(), 13);
            entry.button->move(x, 5);
            entry.button->raise();
        } else {
            entry.button->hide();
        }
    }
}

void hudWindow::contextMenuEvent(QContextMenuEvent *event)
{
    framelessAction = new QAction(this);
    if (isFrameless()) {
        framelessAction->setText(tr("Turn off &Frameless"));
        framelessAction->setStatusTip(tr("Turn off Frameless"));
    } else {
        framelessAction->setText(tr("Turn on &Frameless"));
        framelessAction->setStatusTip(tr("Turn on Frameless"));
    }
    connect(framelessAction, &QAction::triggered, this, &hudWindow::toggleFramelessCheck);

    QPointer<QAction> action = framelessAction;
    {
        QMenu menu(this);
        menu.addAction(framelessAction);
        menu.addSeparator();
        for (QAction *extra : qAsConst(contextActions))
            menu.addAction(extra);
        menu.exec(event->globalPos());
    }

    // A fresh entry is made at every opening, so the closed menu's entry would only pile up.
    if (action) {
        if (framelessAction == action)
            framelessAction = nullptr;
        delete action;
    }
}

void hudWindow::toggleFramelessCheck()
{
    toggleFrameless();
}

void hudWindow::closeButtonClicked()
{
    hide();
    close();
}

void hudWindow::settingsButtonClicked()
{
    showSettings(QCursor::pos());
}

void hudWindow::helpButtonClicked()
{
    showHelp(QCursor::pos());
}

void hudWindow::pinButtonClicked()
{
    toggleFrameless();
    pinButton->setFixedSize(13, 13);
    const QPixmap &pixmap = isFrameless() ? pinPixmap : unpinPixmap;
    pinButton->setIcon(QIcon(pixmap));
    pinButton->setIconSize(pixmap.size());
}
