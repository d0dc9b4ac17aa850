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
#include <QWindow>
#include <QX11Info>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/windowkeeper.h"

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

// Answers its window's room as its size whenever a layout asks, so the title buttons that a
// subclass switched off after the room was made take no room.
class titleButtonRoomWidget : public QWidget
{
public:
    titleButtonRoomWidget(std::function<QSize()> room, QWidget *parent)
        : QWidget(parent), room(std::move(room))
    {
        setObjectName("titleButtonRoom");
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return room(); }
    QSize minimumSizeHint() const override { return room(); }

private:
    std::function<QSize()> room;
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

    windowKeeper::attach(this, windowKeeper::overlay);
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
    windowKeeper::setFlags(this, flags);
    // A window whose flags were not changed in place was hidden by the change.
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
        windowKeeper::setFlags(this, windowFlags() | Qt::WindowTransparentForInput);
    } else {
        if (showCloseButton)
            closeButton->show();
        if (showPinButton)
            pinButton->show();
        if (showSettingsButton)
            settingsButton->show();
        if (showHelpButton)
            helpButton->show();
        windowKeeper::setFlags(this, windowFlags() & ~Qt::WindowTransparentForInput);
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
        windowKeeper::setFlags(this, windowFlags() | Qt::FramelessWindowHint);
    else
        windowKeeper::setFlags(this, windowFlags() & ~Qt::FramelessWindowHint);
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
    refusedSettings.clear();
    if (settings.size() > maxSettingsLength) {
        refusedSettings = settings;
        placeAtRefusal = windowSettings();
        return;
    }
    QRegExp pattern("(.*),(.*),(.*),(.*),(.*),(.*),(.*)");
    if (pattern.indexIn(settings, 0) < 0)
        return;

    move(pattern.cap(1).toInt(), pattern.cap(2).toInt());
    resize(sizeWithinDesktop(pattern.cap(3).toInt(), pattern.cap(4).toInt()));
    setWindowOpacity(storedOpacity(pattern.cap(5).toFloat()));

    // Only the flag: the main window sets the title buttons afterwards through setClickThrough.
    if (pattern.cap(7) == "1")
        windowKeeper::setFlags(this, windowFlags() | Qt::WindowTransparentForInput);
    else
        windowKeeper::setFlags(this, windowFlags() & ~Qt::WindowTransparentForInput);

    if (pattern.cap(6) == "1")
        show();
    else
        hide();
}

QString hudWindow::settingsToStore() const
{
    const QString place = windowSettings();
    return !refusedSettings.isNull() && place == placeAtRefusal ? refusedSettings : place;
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

void hudWindow::setVisible(bool visible)
{
    if (visible)
        windowKeeper::makeNative(this);
    QWidget::setVisible(visible);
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
    // Some managers (kwin) minimise a program's tool windows along with its main window; Qt would
    // map one it still takes as minimised iconic again.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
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

QSize hudWindow::titleButtonRoom() const
{
    // The title-button layout below, added up; a switched-off button takes no room.
    int width = 0;
    int height = 0;
    for (const auto &entry : titleButtons()) {
        if (!entry.shown)
            continue;
        width += std::max(entry.button->width(), 13);
        height = std::max(height, entry.button->height());
    }
    if (width == 0)
        return QSize(0, 0);
    return QSize(3 + width + 5, 5 + height);
}

QWidget *hudWindow::makeTitleButtonRoom(QWidget *parent) const
{
    return new titleButtonRoomWidget([this] { return titleButtonRoom(); }, parent);
}

std::array<hudWindow::titleButton, 4> hudWindow::titleButtons() const
{
    return {{{closeButton, showCloseButton},
             {pinButton, showPinButton},
             {settingsButton, showSettingsButton},
             {helpButton, showHelpButton}}};
}

void hudWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);

    // Right to left from the top-right corner; a switched-off button leaves no gap.
    int x = width() - 5;
    for (const auto &entry : titleButtons()) {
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
