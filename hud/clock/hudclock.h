#ifndef HUDCLOCK_H
#define HUDCLOCK_H

#include "hud/hudwindow.h"

class settingsStore;
class notificationManager;

// The clock with scheduled events and user timers that warn ahead of time.
class hudClock : public hudWindow
{
    Q_OBJECT

public:
    hudClock(QWidget *parent, settingsStore *settings, notificationManager *notifications);
    ~hudClock() override;

    void setAlarmVolume(float volume);
};

#endif
