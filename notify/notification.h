#ifndef NOTIFICATION_H
#define NOTIFICATION_H

#include <QDialog>

namespace Ui {
class notification;
}

// A small borderless pop-up in the bottom-right corner that closes itself after a while
// and never takes the keyboard focus.
class notification : public QDialog
{
    Q_OBJECT

public:
    explicit notification(QWidget *parent = nullptr);
    ~notification() override;

    void display(const QString &title, const QString &body, int seconds);
    void setOffset(int pixels);
    bool isClosed() const;

signals:
    void closed();
    void clicked();

public slots:
    void closeNotification();

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    Ui::notification *ui;
    bool closedFlag = false;
};

#endif
