#ifndef NOTIFICATIONMANAGER_H
#define NOTIFICATIONMANAGER_H

#include <QList>
#include <QObject>
#include <QString>

class notification;

// Creates, stacks and deletes the pop-ups; everything else only calls notify().
class notificationManager : public QObject
{
    Q_OBJECT

public:
    notificationManager();
    ~notificationManager() override;

    void notify(const QString &title, const QString &body, int seconds);
    void suppressNotifications();
    void resumeNotifications();
    void restack();
    void closeAll();

    // Live pop-ups, oldest first.
    const QList<notification *> &notificationList() const { return notifications; }
    bool isSuppressed() const { return suppressed; }

public slots:
    void notificationClosed();

private:
    QList<notification *> notifications;
    bool suppressed = false;
};

#endif
