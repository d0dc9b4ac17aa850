#ifndef HUDWINDOW_H
#define HUDWINDOW_H

#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QWidget>

class QAction;
class QPushButton;

// Base of every overlay: a frameless, parentless tool window with four title buttons
// (close, pin, settings, help) and a context menu. Its switchable state reads from the window
// flags and the window opacity; the window keeper tells the window manager of it.
class hudWindow : public QWidget
{
    Q_OBJECT

public:
    explicit hudWindow(QWidget *parent = nullptr);
    ~hudWindow() override;

    bool isFrameless() const;
    bool isClickThrough() const;
    bool isOnTop() const;

    bool setOnTop(bool onTop);
    bool toggleOnTop();
    bool setClickThrough(bool on);
    bool toggleClickThrough();
    bool setFrameless(bool frameless);
    bool toggleFrameless();
    void setOpacity(float opacity);

    QString windowSettings() const;
    void applyWindowSettings(QString settings);

    // A stored size, held within the whole desktop: a damaged settings line must not make a
    // window whose backing store cannot be allocated.
    static QSize sizeWithinDesktop(int width, int height);
    // The opacity a stored field stands for. Qt keeps opacity in whole steps of 1/255, cutting
    // off what lies between; a step written with six digits can read back a hair below itself,
    // and would lose a step at every run.
    static qreal storedOpacity(float field);
    // Whether the clear pixels of a translucent window show what lies beneath. On X11 only a
    // compositing manager shows them; without one the server shows them black.
    static bool seeThroughShows();

    void hideForMinimize();
    void restoreAfterMinimize();

    virtual void showSettings(QPoint pos);
    virtual void showHelp(QPoint pos);

protected:
    // For an overlay built one way where it shows through and another way where it does not:
    // answers, as it is about to show, whether a compositor has started or stopped since it was
    // built for `seeThrough`. The native window's visual is fixed when it is made, so then that
    // window is dropped here, to be made anew as the overlay shows.
    bool compositorChanged(bool visible, bool seeThrough);

    // Makes the native window as the overlay first shows, or after a change of visual.
    void setVisible(bool visible) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

    bool showCloseButton;
    bool showPinButton;
    bool showSettingsButton;
    bool showHelpButton;
    QList<QAction *> contextActions;

protected slots:
    void toggleFramelessCheck();

private slots:
    void closeButtonClicked();
    void settingsButtonClicked();
    void helpButtonClicked();
    void pinButtonClicked();

private:
    bool hiddenForMinimize;
    QPushButton *closeButton;
    QPushButton *pinButton;
    QPushButton *settingsButton;
    QPushButton *helpButton;
    QPixmap pinPixmap;
    QPixmap unpinPixmap;
    QAction *framelessAction;
};

#endif
