#include "hud/clock/hudclock.h"

hudClock::hudClock(QWidget *parent, settingsStore *settings, notificationManager *notifications)
    : hudWindow(parent)
{
    Q_UNUSED(settings);
    Q_UNUSED(notifications);
    showCloseButton = false;
}

hudClock::~hudClock() = default;

void hudClock::setAlarmVolume(float volume)
{
    Q_UNUSED(volume);
}
