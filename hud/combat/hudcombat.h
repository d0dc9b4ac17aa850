#ifndef HUDCOMBAT_H
#define HUDCOMBAT_H

#include "hud/hudwindow.h"

class settingsStore;

// Combat statistics per location: a "Default" tab that counts every combat line and one
// tab per location entered or opened with "+".
class hudCombat : public hudWindow
{
    Q_OBJECT

public:
    hudCombat(QWidget *parent, settingsStore *settings);
    ~hudCombat() override;

    QString currentLocation() const;
    void addCombatLine(QString line);
    void disableSorting();
    void enableSorting();
    void setLocation(QString name);

private slots:
    void newLocationButton();
};

#endif
