#include "notify/notification.h"

#include "ui_notification.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

#include <climits>

notification::notification(QWidget *parent) : QDialog(parent), ui(new Ui::notification)
{
    ui->setupUi(this);
    QMetaObject::connectSlotsByName(this);
    // A pop-up must never pull the keyboard away from the game or the main window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowDoesNotAcceptFocus);
    connect(ui->button, &QPushButton::clicked, this, &notification::closeNotification);
}

notification::~notification()
{
    delete ui;
}

void notification::display(const QString &title, const QString &body, int seconds)
{
    ui->title->setText(QString("<b>%1</b>").arg(title));
    // Bodies carry other players' chat: the form shows them as plain text, never as markup.
    ui->description->setText(body);

    // The timer is never stopped: the manager deletes the pop-up soon after it first fires.
    // Huge display times are capped instead of overflowing; Qt refuses a negative interval, so
    // such a pop-up stays until its button is pressed.
    const qint64 interval = qint64(seconds) * 1000;
    if (interval >= 0)
        startTimer(int(std::min<qint64>(interval, INT_MAX)), Qt::CoarseTimer);

    ui->description->adjustSize();
    adjustSize();
    setOffset(0);
    show();
}

void notification::setOffset(int pixels)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Right-to-left turns the implied left alignment into right: the bottom-right corner.
    QRect place =
        QStyle::alignedRect(Qt::RightToLeft, Qt::AlignBottom, geometry().size(), screen->availableGeometry());
    place.translate(0, -pixels);
    setGeometry(place);
}

bool notification::isClosed() const
{
    return closedFlag;
}

void notification::closeNotification()
{
    closedFlag = true;
    emit closed();
    close();
}

void notification::timerEvent(QTimerEvent *)
{
    closeNotification();
}

void notification::mousePressEvent(QMouseEvent *)
{
    emit clicked();
}
