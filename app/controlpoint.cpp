// The control point wave timer on the Tools page: a stopwatch for waves every 180 seconds, with
// warnings 30 and 15 seconds before each wave and a signal at its start.

#include <QTimer>

#include "app/mainwindow.h"
#include "ui_mainwindow.h"

namespace {
const int waveLength = 180;
} // namespace

void MainWindow::on_btnControlPoint_clicked()
{
    // The button's text is the timer's state.
    const QString state = ui->btnControlPoint->text();
    if (state == "Start Control Point Timer") {
        controlPointWave = 1;
        controlPointSeconds = 1;
        ui->btnControlPoint->setText(tr("Reset Control Point Timer"));
        controlPointTimer->start(1000);
    } else if (state == "Reset Control Point Timer") {
        controlPointWave = 0;
        ui->btnControlPoint->setText(tr("Start Control Point Timer"));
        controlPointTimer->stop();
        ui->lblControlPointStatus->setText(tr("Control Point Timer Off"));
    }
}

void MainWindow::controlPointTimerEvent()
{
    ++controlPointSeconds;

    // Written before the wave number rises: a wave's first tick still shows the old wave at time 0.
    ui->lblControlPointStatus->setText("Wave: " + QString::number(controlPointWave) + "  Time in wave: " +
                                       QString::number(controlPointSeconds % waveLength) +
                                       "  Total Time: " + QString::number(controlPointSeconds / 60) + ":" +
                                       QString("%1").arg(controlPointSeconds % 60, 2, 10, QChar('0')));

    const int second = controlPointSeconds % waveLength;
    if (second == waveLength - 30 && ui->chkControlPoint30Second->isChecked()) {
        warning1Sound.play();
    } else if (second == waveLength - 15 && ui->chkControlPoint15Second->isChecked()) {
        warning2Sound.play();
    } else if (second == 0) {
        if (ui->chkControlPointNoisy->isChecked())
            waveSound.play();
        ++controlPointWave;
    }
}
