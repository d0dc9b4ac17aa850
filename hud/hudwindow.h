#ifndef HUDWINDOW_H
#define HUDWINDOW_H

#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <array>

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
    // The string to store at close: a refused one as it was read while the window still
    // stands as the refusal left it, since it held no place to apply but may hold the user's;
    // otherwise windowSettings.
    QString settingsToStore() const;

    // The longest window settings string read. One that a window wrote is four ints, an
    // opacity and two flags, under a hundred characters; the greedy groups of the readers'
    // patterns backtrack over the whole text for every comma, so a longer string, which holds
    // no place a window wrote, is refused as one that does not match.
    static constexpr int maxSettingsLength = 256;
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

    // The corner at the top right that the shown title buttons take, from 3 px left of the
    // leftmost one to the window's right edge and from its top edge to the buttons' foot. The
    // buttons float over the form, so a form keeps its controls out of this corner.
    QSize titleButtonRoom() const;
    // An empty widget of that size, for the top-right cell of a form or a tab widget's corner,
    // that keeps the form's top row clear of the title buttons at every size and font.
    QWidget *makeTitleButtonRoom(QWidget *parent) const;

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
    struct titleButton
    {
        QPushButton *button;
        bool shown;
    };
    // Right to left, in the order they are laid out.
    std::array<titleButton, 4> titleButtons() const;

    bool hiddenForMinimize;
    QPushButton *closeButton;
    QPushButton *pinButton;
    QPushButton *settingsButton;
    QPushButton *helpButton;
    QPixmap pinPixmap;
    QPixmap unpinPixmap;
    QAction *framelessAction;
    // The last string applyWindowSettings refused for its length, and the window's own string
    // at that moment.
    QString refusedSettings;
    QString placeAtRefusal;
};

#endif
