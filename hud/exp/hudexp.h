#ifndef HUDEXP_H
#define HUDEXP_H

#include "hud/exp/explookup.h"
#include "hud/hudwindow.h"

namespace Ui {
class hudExp;
}

// Counts kills against the experience library and shows the experience gained.
class hudExp : public hudWindow
{
    Q_OBJECT

public:
    explicit hudExp(QWidget *parent = nullptr);
    ~hudExp() override;

    void addKill(QString area, QString name);
    void setAdventurerLevel(int level);

    void showHelp(QPoint pos) override;

public slots:
    void updateExp(int value, int secspassed);
    void on_btnExpMode_clicked();
    void on_btnExpResetCurrent_clicked();
    void on_btnExpSaveLibrary_clicked();

private:
    int advLevel; // -1 until the first /stats output reports it
    Ui::hudExp *ui;
    explookup model;
};

#endif
