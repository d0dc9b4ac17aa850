#include "notify/notificationmanager.h"

#include "notify/notification.h"

notificationManager::notificationManager() = default;

// Pop-ups still alive are left alone; closeAll is the way to remove them.
notificationManager::~notificationManager() = default;

void notificationManager::notify(const QString &title, const QString &body, int seconds)
{
    // Dropped, not queued: a bulk read of old lines must not replay them later.
    if (suppressed)
        return;
    auto *popup = new notification(); // owned through the list: a parent would embed it
    popup->display(title, body, seconds);
    notifications.append(popup);
    connect(popup, &notification::closed, this, &notificationManager::notificationClosed);
    restack();
}

void notificationManager::suppressNotifications()
{
    suppressed = true;
}

void notificationManager::resumeNotifications()
{
    suppressed = false;
}

void notificationManager::restack()
{
    int offset = 0;
    for (auto it = notifications.crbegin(); it != notifications.crend(); ++it) {
        (*it)->setOffset(offset);
        offset += (*it)->height();
    }
}

void notificationManager::notificationClosed()
{
    // The emitting pop-up is still on the call stack, so its deletion waits for the event loop.
    for (auto it = notifications.begin(); it != notifications.end();) {
        if ((*it)->isClosed()) {
            (*it)->deleteLater();
            it = notifications.erase(it);
        } else {
            ++it;
        }
    }
    restack();
}

void notificationManager::closeAll()
{
    while (!notifications.isEmpty()) {
        notification *popup = notifications.takeFirst();
        popup->close();
        popup->deleteLater();
    }
}
