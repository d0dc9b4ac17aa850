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
#include <QTimer>
#include <QWindow>

#include <algorithm>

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

// A connection of the overlays' own to the X server, to ask it what a window looks like there
// rather than what Qt has made of the events it got. Null when there is no server to ask.
xcb_connection_t *serverConnection()
{
    static xcb_connection_t *const connection = [] {
        xcb_connection_t *opened = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(opened)) {
            xcb_disconnect(opened);
            return static_cast<xcb_connection_t *>(nullptr);
        }
        return opened;
    }();
    return connection;
}

// What the X server holds of a window: where its client area lies on the screen, and whether it
// is withdrawn (unmapped without the window manager's WM_STATE, so nothing will ever show it).
struct serverWindow
{
    bool known = false;
    bool withdrawn = false;
    QPoint origin;
};

serverWindow askServer(WId id)
{
    serverWindow answer;
    xcb_connection_t *connection = serverConnection();
    if (!connection)
        return answer;
    const auto window = static_cast<xcb_window_t>(id);
    const xcb_get_window_attributes_cookie_t attributesAsked = xcb_get_window_attributes(connection, window);
    const xcb_get_geometry_cookie_t geometryAsked = xcb_get_geometry(connection, window);
    const xcb_intern_atom_cookie_t atomAsked = xcb_intern_atom(connection, 0, 8, "WM_STATE");
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(connection, attributesAsked, nullptr);
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(connection, geometryAsked, nullptr);
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(connection, atomAsked, nullptr);
    if (attributes && geometry && atom) {
        const xcb_get_property_cookie_t stateAsked =
            xcb_get_property(connection, 0, window, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 2);
        const xcb_translate_coordinates_cookie_t originAsked =
            xcb_translate_coordinates(connection, window, geometry->root, 0, 0);
        xcb_get_property_reply_t *state = xcb_get_property_reply(connection, stateAsked, nullptr);
        xcb_translate_coordinates_reply_t *origin =
            xcb_translate_coordinates_reply(connection, originAsked, nullptr);
        if (state && origin) {
            answer.known = true;
            answer.withdrawn = attributes->map_state == XCB_MAP_STATE_UNMAPPED && state->type == XCB_NONE;
            answer.origin = QPoint(origin->dst_x, origin->dst_y);
        }
        free(state);
        free(origin);
    }
    free(attributes);
    free(geometry);
    free(atom);
    return answer;
}

// Keeps what the window manager shows of an overlay in line with the widget, on X11 with openbox.
//
// Click-through is an empty input shape on the native window. Openbox follows a change of a
// client's input shape but takes none at mapping, so its frame goes on taking every click, and
// Qt sets the shape while the window is unmapped (setWindowFlags hides it). When Qt replaces the
// native window after a change of the stay-on-top or stay-on-bottom hint, the replacement gets
// no shape at all. So once a click-through overlay is mapped and exposed, its shape is set anew.
//
// Hidden and shown again before the window manager has taken the first mapping (the setters do
// that several times in a row at start-up), the window can be withdrawn for good: the manager
// drops the second map request as one for a window already unmapped. A shown overlay whose
// window stays unexposed, or that the server holds withdrawn, is therefore mapped once more.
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
    explicit nativeWindowKeeper(hudWindow *window) : QObject(window), overlay(window)
    {
        overlay->installEventFilter(this);
        remap.setSingleShot(true);
        remap.setInterval(400);
        connect(&remap, &QTimer::timeout, this, [this] {
            const QWindow *window = overlay->windowHandle();
            if (!window || !overlay->isVisible() || window->isExposed() || overlay->isMinimized())
                return;
            mapAgain();
        });
        // Once as soon as it shows, the manager having placed it by then, and once more later for
        // a withdrawal that comes after the first exposure; by then the user may be moving the
        // overlay, so the second look leaves its place alone.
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
        if (watched == overlay && event->type() == QEvent::Show) {
            // The native window exists by the time the widget is told it shows.
            if (QWindow *window = overlay->windowHandle())
                window->installEventFilter(this);
            // Each show asked for outside gets the same few tries.
            if (!remapping)
                remaps = 0;
            mapping = true;
            remap.start();
        } else if (event->type() == QEvent::Expose && watched == overlay->windowHandle()) {
            QWindow *window = overlay->windowHandle();
            if (!window->isExposed()) {
                if (overlay->isVisible())
                    remap.start();
            } else {
                remap.stop();
                if (mapping && overlay->isClickThrough()) {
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
        if (!overlay->windowHandle() || !overlay->isVisible() || overlay->isMinimized())
            return;
        const serverWindow shown = askServer(overlay->winId());
        if (!shown.known)
            return;
        if (shown.withdrawn) {
            mapAgain();
            return;
        }
        const QRect geometry = overlay->geometry();
        if (place && shown.origin != geometry.topLeft())
            overlay->setGeometry(QRect(shown.origin, geometry.size()));
    }

    void mapAgain()
    {
        // A window the manager keeps unmapped on purpose is not pushed without end.
        if (remaps++ < 5) {
            remapping = true;
            overlay->hide();
            overlay->show();
            remapping = false;
        }
    }

    hudWindow *overlay;
    QTimer remap;
    QTimer check;
    QTimer recheck;
    int remaps = 0;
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
        new nativeWindowKeeper(this);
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
    setWindowOpacity(pattern.cap(5).toFloat());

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
