#include "platform/windowkeeper.h"
#include "platform/attentionwatch.h"

#include <QWidget>
#include <QWindow>

namespace {

// Qt's xcb platform destroys a native window and makes a new one at its next show after any
// change of these two: the stacking is asked of the manager by the keeper instead, and the native
// window keeps them as it was made, without either.
constexpr Qt::WindowFlags stackingHints = Qt::WindowStaysOnTopHint | Qt::WindowStaysOnBottomHint;

// The widget's record first, which windowFlags() reads; then the native window, whose platform
// tells the manager of the change.
void changeNative(QWidget *window, Qt::WindowFlags flags, Qt::WindowFlags kept = {})
{
    window->overrideWindowFlags(flags);
    QWindow *handle = window->windowHandle();
    handle->setFlags((flags & ~kept) | (handle->flags() & kept));
}

bool hasNative(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return window->testAttribute(Qt::WA_WState_Created) && handle && handle->handle();
}

} // namespace

// On the native window the widget has, of the same type. One not made yet, or a change of type,
// takes the flags as QWidget::setWindowFlags sets them; so does a hidden window no keeper holds.
void windowKeeper::setFlags(QWidget *window, Qt::WindowFlags flags)
{
    if (window->windowFlags() == flags)
        return;
    if (window->isWindow() && hasNative(window) && !((window->windowFlags() ^ flags) & Qt::WindowType_Mask)) {
        if (windowKeeper *keeper = of(window))
            return keeper->change(flags);
        if (window->isVisible())
            return changeNative(window, flags);
    }
    window->setWindowFlags(flags);
}

windowKeeper::windowKeeper(QWidget *window) : QObject(window) {}

windowKeeper *windowKeeper::of(const QWidget *window)
{
    return window->findChild<windowKeeper *>(QString(), Qt::FindDirectChildrenOnly);
}

void windowKeeper::makeNative(QWidget *window)
{
    if (!window->isWindow() || hasNative(window) || !of(window))
        return;
    const Qt::WindowFlags asked = window->windowFlags();
    window->overrideWindowFlags(asked & ~stackingHints);
    window->winId();
    window->overrideWindowFlags(asked);
}

#ifdef TARNWICK_X11

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QX11Info>
#include <QtPlatformHeaders/QXcbWindowFunctions>

#include <memory>
#include <optional>
#include <utility>

#include "platform/xserver.h"

namespace {

// A manager frames, places and states a window in a burst of events: the keeper looks once the
// server has been quiet about the window this long.
constexpr int settleMs = 50;
// A window the program shows that is still withdrawn this long after the server last said anything
// of it will not be mapped by the manager.
constexpr int droppedMapMs = 400;
// Requests of one kind per show or switch, and looks at a window still being framed: a manager that
// refuses one is not pushed without end.
constexpr int maxRequests = 5;
constexpr int maxLooks = 20;
// Mutter's compositor takes on a switched window again once a window maps (see refreshCompositor):
// the switched window is to have been still this long, and the window that maps is kept this long,
// or mutter may not have taken it on.
constexpr int compositorStillMs = 150;
constexpr int probeMappedMs = 100;

// A request made again only while the manager keeps refusing it.
bool askAgain(int &count, bool wrong)
{
    if (!wrong)
        count = 0;
    return wrong && count++ < maxRequests;
}

// One top-level widget's keeper. What the program asked for is the widget's own state (shown, its
// flags) and, from a show, a frame switch or a new frame up to the look that finds it held, the
// record below of where the window is to stand. Every word of the server about the window restarts
// one settle timer; once the server is quiet, one look compares and puts right.
class keeper : public windowKeeper, public QAbstractNativeEventFilter
{
public:
    keeper(QWidget *window, windowKeeper::role kind)
        : windowKeeper(window), widget(window), isOverlay(kind == windowKeeper::overlay),
          ewmh(xserver::ewmh()), staysOnTop(xserver::atom("_NET_WM_STATE_STAYS_ON_TOP"))
    {
        widget->installEventFilter(this);
        // Shown with no user time of its own, so no manager hands it the focus the game has.
        if (isOverlay)
            widget->setAttribute(Qt::WA_ShowWithoutActivating);
        settle.setSingleShot(true);
        connect(&settle, &QTimer::timeout, this, [this] { look(); });
        xserver::hearRoot();
        // Taken off the application again as the filter is destroyed.
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *) override
    {
        const QWindow *window = widget->windowHandle();
        if (eventType != "xcb_generic_event_t" || !window || !window->handle() || !widget->isVisible())
            return false;
        static const xcb_atom_t wmState = xserver::atom("WM_STATE");
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY:
        case XCB_CONFIGURE_NOTIFY:
            // The three name the window in the same place.
            if (reinterpret_cast<const xcb_map_notify_event_t *>(event)->window != id())
                return false;
            break;
        case XCB_REPARENT_NOTIFY: {
            const auto *reparent = reinterpret_cast<const xcb_reparent_notify_event_t *>(event);
            if (reparent->window != id())
                return false;
            handedToRoot = reparent->parent == xcb_window_t(QX11Info::appRootWindow());
            if (!handedToRoot && !asked)
                asked = record{};
            // Metacity maps the frame before Qt hears of it: a click-through window's frame is seen
            // to at once, not at the look (clicksThroughAsSoonAsFramed).
            keepFramesThrough();
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (whenMinimised && ((property->window == id() &&
                                   (property->atom == wmState || property->atom == ewmh->_NET_WM_STATE)) ||
                                  property->atom == ewmh->_NET_CURRENT_DESKTOP))
                answerMinimiseSoon();
            if (property->window != id())
                return false;
            if (isOverlay && property->state == XCB_PROPERTY_NEW_VALUE &&
                property->atom == ewmh->_NET_WM_WINDOW_TYPE)
                dropBorderlessType();
            if (property->atom != wmState && property->atom != ewmh->_NET_WM_STATE &&
                property->atom != ewmh->_NET_FRAME_EXTENTS)
                return false;
            break;
        }
        default:
            // Metacity sets a frame's input shape anew after it has mapped it
            // (clicksThroughAsSoonAsFramed).
            if (shapedFrames.contains(xserver::inputShaped(event)))
                keepFramesThrough();
            return false;
        }
        quiet.start();
        settle.start(settleMs);
        return false;
    }

    void awaitMinimise(std::function<void()> then) override
    {
        whenMinimised = std::move(then);
        answerMinimiseSoon();
    }

    // The flags of a window that has its native window, changed on it. The stacking is asked of
    // the manager here, or said as a hidden window shows. On a shown window a frame that comes or
    // goes is to leave the frame's corner and the client's size as the server has them now.
    void change(Qt::WindowFlags flags) override
    {
        if (!widget->isVisible()) {
            changeNative(widget, flags, stackingHints);
            return;
        }
        if ((widget->windowFlags() ^ flags).testFlag(Qt::FramelessWindowHint)) {
            const xserver::window shown = xserver::ask(id());
            // A switch made before the last one was put back keeps the record of the first.
            if (shown.viewable && !(asked && asked->frameSwitch && asked->corner))
                asked = record{
                    asked && asked->corner ? asked->corner : shown.frameCorner(), shown.size, true, {}};
        }
        // Qt asks a mapped window's stacking anew from its own flags at every change, which have
        // none: the stacking asked follows.
        changeNative(widget, flags, stackingHints);
        askStacking();
        if (!asked)
            asked = record{};
        begin(settleMs);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != widget)
            return false;
        QWindow *window = widget->windowHandle();
        // A manager letting go of a hidden window reports the client where it left it, which Qt
        // takes for the window's place: a move() the program made before that report came is
        // kept from it (openbox, mutter: shownAgainWhereItStood).
        if (event->spontaneous()) {
            if (event->type() == QEvent::Move && !widget->isVisible() && window) {
                const auto *moved = static_cast<QMoveEvent *>(event);
                if (moved->oldPos() != clientAtHide)
                    cornerAtHide = xserver::toServer(window, moved->oldPos() - marginsAtHide);
                clientAtHide = moved->pos();
            }
        } else if (event->type() == QEvent::Show && window) {
            // The native window exists by the time the widget is told it shows, unmapped.
            declare(window);
            if (widget->windowFlags().testFlag(Qt::FramelessWindowHint))
                xserver::dropProperty(id(), ewmh->_NET_FRAME_EXTENTS);
            keepFramesThrough();
            if (!remapping)
                remaps = 0;
            // Placed by the program, the window's place is its frame's corner, as move() and the
            // stored places give it. Shown again where it was hidden, it goes back to the corner the
            // server had then: Qt's own idea of it can have moved with the frame the manager took
            // away, and mutter and metacity would then map the window at the top of the screen
            // (framelessOffAndOn, twenty hides and shows of a framed overlay).
            const bool back = cornerAtHide && widget->geometry().topLeft() == clientAtHide;
            if (back)
                window->setFramePosition(xserver::fromServer(window, *cornerAtHide));
            asked = record{};
            if (back || widget->testAttribute(Qt::WA_Moved))
                asked->corner = back ? *cornerAtHide : xserver::toServer(window, widget->pos());
            begin(droppedMapMs);
        } else if (event->type() == QEvent::Hide) {
            // Where the program still wants it, over where the server last had the frame's corner.
            if (asked && asked->corner)
                cornerAtHide = asked->corner;
            clientAtHide = widget->geometry().topLeft();
            marginsAtHide = clientAtHide - widget->pos();
            asked.reset();
            settle.stop();
        }
        return false;
    }

private:
    // What the program asked for of the window's place since a show, a frame switch or a new frame,
    // until a look finds it held: the frame's corner and the client's size in the server's pixels,
    // where asked, and Qt's idea of the place as the server has it.
    struct record
    {
        std::optional<QPoint> corner;
        QSize size;
        bool frameSwitch = false;
        // The frame's corner at the last request to put it back.
        std::optional<QPoint> lastCorner;
    };

    xcb_window_t id() const { return xcb_window_t(widget->winId()); }

    void begin(int ms)
    {
        requests = {};
        looks = 0;
        quiet.start();
        settle.start(ms);
    }

    // The manager sets the window's states and names the new desktop in one go: they are read once
    // the notifications that came with the one at hand have been seen too.
    void answerMinimiseSoon()
    {
        QMetaObject::invokeMethod(
            this, [this] { answerMinimise(); }, Qt::QueuedConnection);
    }

    void answerMinimise()
    {
        const QWindow *window = widget->windowHandle();
        if (!widget->isMinimized())
            whenMinimised = nullptr;
        else if (whenMinimised && (!window || xserver::hiddenOnShownDesktop(xcb_window_t(window->winId()))))
            std::exchange(whenMinimised, nullptr)();
    }

    // Kwin hides the utility windows of a program that is not active, the type Qt gives a tool
    // window, and task bars and pagers list every window not asked to be left off. So an overlay
    // is a normal window to the manager, and off both lists, said before the window is mapped,
    // while the manager reads them. Qt keeps the type with the window; the states a manager drops
    // with a withdrawal, so they are said at every show, with the stacking asked, which Qt's own
    // states at the map leave as it is (floatsOverAnotherProgram, oneNativeWindowForLife, and the
    // desktop runs beside a game).
    void declare(QWindow *window)
    {
        if (window->isExposed())
            return;
        if (isOverlay) {
            QXcbWindowFunctions::setWmWindowType(window, QXcbWindowFunctions::Normal);
            dropBorderlessType();
            attentionWatch::watch(id());
        }
        QVector<xcb_atom_t> added{stackingAsked().add[0], stackingAsked().add[1]};
        if (isOverlay)
            added << ewmh->_NET_WM_STATE_SKIP_TASKBAR << ewmh->_NET_WM_STATE_SKIP_PAGER;
        xserver::setStates(id(), {ewmh->_NET_WM_STATE_ABOVE, ewmh->_NET_WM_STATE_BELOW, staysOnTop}, added);
    }

    // The states the window's stacking flags stand for, as Qt names them, and the ones taken off.
    struct stacking
    {
        xcb_atom_t add[2];
        xcb_atom_t remove[2];
    };
    stacking stackingAsked() const
    {
        const Qt::WindowFlags flags = widget->windowFlags();
        const xcb_atom_t above = ewmh->_NET_WM_STATE_ABOVE, below = ewmh->_NET_WM_STATE_BELOW;
        if (flags.testFlag(Qt::WindowStaysOnTopHint))
            return {{above, staysOnTop}, {below, XCB_ATOM_NONE}};
        if (flags.testFlag(Qt::WindowStaysOnBottomHint))
            return {{below, XCB_ATOM_NONE}, {above, staysOnTop}};
        return {{XCB_ATOM_NONE, XCB_ATOM_NONE}, {above, below}};
    }

    // Of a window the manager holds, as a message: the opposite state taken off first, since
    // xfwm4 refuses to put a window above while it is below (switchedInPlace).
    void askStacking()
    {
        const stacking wanted = stackingAsked();
        xserver::requestStates(id(), XCB_EWMH_WM_STATE_REMOVE, wanted.remove[0], wanted.remove[1]);
        if (wanted.add[0] != XCB_ATOM_NONE)
            xserver::requestStates(id(), XCB_EWMH_WM_STATE_ADD, wanted.add[0], wanted.add[1]);
    }

    // Qt adds KDE's borderless type to a frameless window's types, and kwin, reading it when it
    // takes the window on, then puts no frame on it for as long as it holds it, whatever its
    // Motif hints say later: an overlay framed in place would stay bare. The Motif hints alone
    // say frameless, to every manager; the type is taken out each time Qt writes it
    // (switchedInPlace and framelessOffAndOn under kwin).
    void dropBorderlessType()
    {
        static const xcb_atom_t types = xserver::atom("_NET_WM_WINDOW_TYPE");
        static const xcb_atom_t borderless = xserver::atom("_KDE_NET_WM_WINDOW_TYPE_OVERRIDE");
        xserver::dropFromList(id(), types, borderless);
    }

    // Once the server is quiet: what it shows against what the program asked for.
    void look()
    {
        QWindow *window = widget->windowHandle();
        if (probe && probeShown.elapsed() < probeMappedMs)
            return settle.start(int(probeMappedMs - probeShown.elapsed()));
        probe.reset();
        if (!window || !window->handle() || !widget->isVisible())
            return;
        const xserver::window shown = xserver::ask(id());
        if (!shown.known)
            return;
        if (!shown.viewable) {
            // Shown for the program and withdrawn on the server: the manager dropped the map
            // request (openbox and icewm, given a hide and a show before they took the first:
            // shownAfterChangesInARow), or let go of the window and left it unmapped in NormalState
            // at the root (fluxbox, taking a hide and a show late: windowLetGoByTheManager). Iconic
            // is the manager's own: minimised, or another desktop.
            if (shown.wmState != 0 && !(shown.wmState == 1 && shown.atRoot && handedToRoot))
                return;
            if (quiet.elapsed() < droppedMapMs)
                settle.start(int(droppedMapMs - quiet.elapsed()));
            else
                mapAgain();
            return;
        }
        handedToRoot = false;
        // Metacity and mutter take a frame away and leave its extents on the window, which Qt
        // would go on counting the window's place through, at once and when it maps the window
        // again without a frame (placeKeptThroughChanges, switchedInPlace, framelessOffAndOn).
        if (shown.atRoot && !shown.extents.isNull() && looks++ < maxLooks) {
            xserver::dropProperty(id(), ewmh->_NET_FRAME_EXTENTS);
            return settle.start(settleMs);
        }
        if (reconcile(window, shown))
            return;
        if (!shown.atRoot || widget->windowFlags().testFlag(Qt::FramelessWindowHint))
            cornerAtHide = shown.frameCorner();
        keepStates(shown);
        keepFramesThrough();
        if (refreshDue)
            refreshCompositor();
    }

    // The window where the program asked for it, then Qt's idea of its place as the server has it;
    // answers whether the window is still being put right.
    //
    // The frame's corner, where the program set one, and the client's size through a frame switch,
    // hold at the look after a show or a switch; from then on a place is the manager's or the
    // user's. Put right: the client placed at the frame's corner (every manager, when Qt hands it
    // a window resized after its place was set, with static gravity); a frameless window mapped a
    // title bar lower (fluxbox); a frame a pixel off its corner (fluxbox, loaded); a frame where the
    // client stood before a quick hide and show (xfwm4, kwin, fluxbox); the client kept where it was
    // as a frame comes or goes, and mutter's client shrunk or grown by the title bar
    // (placeKeptThroughChanges, framelessOffAndOn, framelessAfterClosedByItsFrame). A place the
    // manager keeps the window from (outside the work area) is its own. The size compared is the
    // server's: Qt may not have read the manager's last resize yet.
    //
    // Qt reads a window's place from the first ConfigureNotify, which can fall between the manager
    // reparenting the window and moving the frame into place (openbox, icewm): menus would open
    // away from their buttons and the wrong place be saved. Where Qt has it wrong, it is told the
    // server's place as a manager reports a window it did not move, so no request goes to the
    // manager and no rounding happens. Only after a show, a switch or a new frame: openbox animates
    // a restore by moving the frame through places the window never stands at
    // (placeAgreesWithServer, overlaysFollowARealMinimise).
    bool reconcile(QWindow *window, const xserver::window &shown)
    {
        if (!asked)
            return false;
        if (asked->corner) {
            const bool framing =
                asked->frameSwitch &&
                shown.margins.isNull() != widget->windowFlags().testFlag(Qt::FramelessWindowHint);
            if ((framing || !xserver::framePlaced(id())) && looks++ < maxLooks) {
                settle.start(settleMs);
                return true;
            }
            const QPoint corner = shown.frameCorner();
            // A move that left the frame where it was is not made again.
            const bool cornerMoved = asked->lastCorner != corner;
            asked->lastCorner = corner;
            const bool resized = asked->size.isValid() && shown.size != asked->size;
            const QScreen *screen = window->screen();
            const bool allowed =
                asked->frameSwitch ||
                (screen && screen->availableGeometry().contains(QRect(
                               xserver::fromServer(window, *asked->corner), widget->frameGeometry().size())));
            if ((corner != asked->corner || resized) && cornerMoved && allowed &&
                requests.place++ < maxRequests) {
                xserver::moveResize(id(), *asked->corner + shown.margins, resized ? asked->size : QSize());
                settle.start(settleMs);
                return true;
            }
            // Qt reads the frame's margins anew only as the window moves.
            QMoveEvent moved(window->position(), window->position());
            QCoreApplication::sendEvent(window, &moved);
            asked->corner.reset();
        }
        // Qt's pixel is this many of the server's: a place that far off is Qt's rounding.
        const QPoint off = xserver::toServer(window, widget->geometry().topLeft()) - shown.origin;
        if (qMax(qAbs(off.x()), qAbs(off.y())) >= window->devicePixelRatio() + 0.5 &&
            requests.correction++ < maxRequests) {
            xserver::reportPlace(id(), QRect(shown.origin, shown.size));
            return false;
        }
        refreshDue = refreshDue || (asked->frameSwitch && mutterComposites());
        asked.reset();
        return false;
    }

    // The states asked of the manager that the server shows it lost or added: stacking dropped as a
    // frame is taken off, by a manager that takes a window on anew (fluxbox); an overlay's skip
    // states dropped by a late withdrawal (openbox and mutter at a display scale)
    // (lostStackingAskedForAgain, windowLetGoByTheManager, floatsOverAnotherProgram). The attention
    // mark a manager puts on an overlay is attentionWatch's to take off at once; a look that still
    // finds it, where that watch could not start, takes it off too.
    void keepStates(const xserver::window &shown)
    {
        const auto holds = [&](xcb_atom_t state) { return shown.states.contains(state); };
        const stacking wanted = stackingAsked();
        if (askAgain(requests.stacking,
                     wanted.add[0] != XCB_ATOM_NONE && (!holds(wanted.add[0]) || holds(wanted.remove[0]))))
            askStacking();
        if (!isOverlay)
            return;
        const xcb_atom_t taskbar = ewmh->_NET_WM_STATE_SKIP_TASKBAR, pager = ewmh->_NET_WM_STATE_SKIP_PAGER;
        if (askAgain(requests.lists, !holds(taskbar) || !holds(pager)))
            xserver::requestStates(id(), XCB_EWMH_WM_STATE_ADD, taskbar, pager);
        if (askAgain(requests.attention, holds(ewmh->_NET_WM_STATE_DEMANDS_ATTENTION)))
            xserver::requestStates(id(), XCB_EWMH_WM_STATE_REMOVE, ewmh->_NET_WM_STATE_DEMANDS_ATTENTION);
    }

    // Click-through is an empty input shape on the client, which Qt gives it. Some managers copy
    // none onto the frame they put around it (xfwm4, metacity), and openbox takes none at mapping:
    // a frame taking input around a click-through client is given the empty shape, and its own
    // back once the window takes input again (clicksAfterFlagChanges, clicksThroughAsSoonAsFramed,
    // virtualRootKeepsItsInput).
    void keepFramesThrough()
    {
        const bool through = widget->windowFlags().testFlag(Qt::WindowTransparentForInput);
        if (through || !shapedFrames.isEmpty())
            xserver::keepFramesInput(id(), !through, shapedFrames);
    }

    // A window withdrawn for good while the program has it shown is shown again, through Qt, which
    // says its states anew; a few times a show at most.
    void mapAgain()
    {
        if (remaps++ >= maxRequests)
            return;
        remapping = true;
        widget->hide();
        // Qt maps a window it takes as minimised iconic.
        widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
        widget->show();
        remapping = false;
    }

    // Mutter's compositor, once a shown window's frame has come or gone in place, stops following the
    // window's size and place: the client put back to its size, or resized by the next switch, shows
    // squashed or stretched into its old rectangle over a band of what lay below, until the
    // compositor takes on a window that maps (screenShowsThePaintAfterASwitch). So once the window
    // has been still a moment after a switch, a window nobody sees (no opacity, no input, one pixel
    // over the window itself) is mapped and taken away again. Only under mutter (GNOME Shell's
    // compositor too), where it composites: the X server's own picture is right, so the fault shows
    // nowhere the program could read it, and other compositors follow every change.
    static bool mutterComposites()
    {
        static const QString manager = xserver::managerName();
        return QX11Info::isCompositingManagerRunning() &&
               (manager == QLatin1String("Mutter") || manager == QLatin1String("GNOME Shell"));
    }

    void refreshCompositor()
    {
        if (quiet.elapsed() < compositorStillMs)
            return settle.start(int(compositorStillMs - quiet.elapsed()));
        refreshDue = false;
        probe = std::make_unique<QWindow>();
        probe->setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                        Qt::WindowTransparentForInput);
        probe->setOpacity(0);
        probe->setGeometry(QRect(widget->mapToGlobal(QPoint(0, 0)), QSize(1, 1)));
        probe->show();
        probeShown.start();
        settle.start(probeMappedMs);
    }

    QWidget *widget;
    const bool isOverlay;
    xcb_ewmh_connection_t *const ewmh;
    const xcb_atom_t staysOnTop;
    QTimer settle;
    // Since the server last said anything of the window.
    QElapsedTimer quiet;
    std::optional<record> asked;
    struct
    {
        int place = 0, correction = 0, stacking = 0, lists = 0, attention = 0;
    } requests;
    int looks = 0, remaps = 0;
    bool remapping = false;
    // The manager gave the window back to the root since the window was last seen shown.
    bool handedToRoot = false;
    // The frame's corner as the server last showed it or as the program asked for it when it hid
    // the window; the client's place in Qt's pixels since the hide, as far as the program moved
    // it, and the frame's margins then.
    std::optional<QPoint> cornerAtHide;
    QPoint clientAtHide, marginsAtHide;
    QSet<xcb_window_t> shapedFrames;
    // A frame switch held, for mutter's compositor; the window mapped for it, gone between uses so
    // that no list of the program's windows holds it.
    bool refreshDue = false;
    std::unique_ptr<QWindow> probe;
    QElapsedTimer probeShown;
    // What the program does once the window is minimised on the desktop shown.
    std::function<void()> whenMinimised;
};

} // namespace

void windowKeeper::attach(QWidget *window, role kind)
{
    if (window && QGuiApplication::platformName() == QLatin1String("xcb") && xserver::ewmh())
        new keeper(window, kind);
}

QString windowKeeper::managerName()
{
    return xserver::managerName();
}

#else

void windowKeeper::attach(QWidget *, role) {}

QString windowKeeper::managerName()
{
    return QString();
}

#endif

void windowKeeper::whenMinimisedOnShownDesktop(QWidget *window, std::function<void()> then)
{
    if (windowKeeper *keeper = of(window))
        keeper->awaitMinimise(std::move(then));
    else if (window->isMinimized())
        then();
}
