#ifndef SETTINGSHELPERS_H
#define SETTINGSHELPERS_H

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "settings/configdialog.h"
#include "settings/settingsstore.h"

// Every member of a store as text, so whole stores compare in one go and a mismatch names its key.
inline QMap<QString, QString> storeFields(const settingsStore &s)
{
    const auto b = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    const auto n = [](int v) { return QString::number(v); };
    const auto d = [](const QDateTime &v) {
        return v.isValid() ? v.toString("yyyy-MM-dd hh:mm") : QStringLiteral("invalid");
    };
    return {
        {"PARSEPASTDAY", b(s.PARSEPASTDAY)},
        {"MAXDISPLAYLINES", n(s.MAXDISPLAYLINES)},
        {"LINESTOCLEARWHENFULL", n(s.LINESTOCLEARWHENFULL)},
        {"PARSECURRENTDAY", b(s.PARSECURRENTDAY)},
        {"SHOWKILLINGBLOWSKILL", b(s.SHOWKILLINGBLOWSKILL)},
        {"SEPERATECRITICALHITS", b(s.SEPERATECRITICALHITS)},
        {"STARTALWAYSONTOP", b(s.STARTALWAYSONTOP)},
        {"SALESSOUND", b(s.SALESSOUND)},
        {"SALESPOPUP", b(s.SALESPOPUP)},
        {"SALESTIME", n(s.SALESTIME)},
        {"WHISPERSOUND", b(s.WHISPERSOUND)},
        {"WHISPERPOPUP", b(s.WHISPERPOPUP)},
        {"WHISPERTIME", n(s.WHISPERTIME)},
        {"STARTTRACKPLAYER", b(s.STARTTRACKPLAYER)},
        {"LOGONLOGOFFPOPUP", b(s.LOGONLOGOFFPOPUP)},
        {"LOGONLOGOFFSOUND", b(s.LOGONLOGOFFSOUND)},
        {"LOGONLOGOFFTIME", n(s.LOGONLOGOFFTIME)},
        {"SHOWEVENTSINXHOURS", n(s.SHOWEVENTSINXHOURS)},
        {"APPDATAPATH", s.APPDATAPATH},
        {"appDataPathSet", b(s.appDataPathSet)},
        {"VOLUME", n(s.VOLUME)},
        {"CHARACTERNAME", s.CHARACTERNAME},
        {"DEFAULTSAVEPATH", s.DEFAULTSAVEPATH},
        {"PARSEPASTDAYBEGIN", d(s.PARSEPASTDAYBEGIN)},
        {"PRASEPASTDAYEND", d(s.PRASEPASTDAYEND)},
        {"MAINWINDOWSETTINGS", s.MAINWINDOWSETTINGS},
        {"MAPWINDOWSETTINGS", s.MAPWINDOWSETTINGS},
        {"EXPWINDOWSETTINGS", s.EXPWINDOWSETTINGS},
        {"STATSWINDOWSETTINGS", s.STATSWINDOWSETTINGS},
        {"CLOCKWINDOWSETTINGS", s.CLOCKWINDOWSETTINGS},
        {"COMBATWINDOWSETTINGS", s.COMBATWINDOWSETTINGS},
    };
}

// Every shown button, check box and label of a window that is narrower than its text needs, as
// "name width of needed px".
inline QStringList textsCutShort(const QWidget *window)
{
    QList<QWidget *> texts;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
        texts << button;
    for (QLabel *label : window->findChildren<QLabel *>())
        texts << label;
    QStringList cut;
    for (const QWidget *w : texts) {
        if (w->isVisible() && w->width() < w->sizeHint().width())
            cut << QStringLiteral("%1 %2 of %3 px")
                       .arg(w->objectName().isEmpty() ? w->property("text").toString() : w->objectName())
                       .arg(w->width())
                       .arg(w->sizeHint().width());
    }
    return cut;
}

// Every shown control of a window that is narrower or lower than its smallest size, as "name
// wxh of wxh px": the form's named widgets and the dialog's buttons, not the parts that Qt's own
// widgets are made of. A control may fall short by `slack`.
inline QStringList squeezedControls(const QWidget *window, QSize slack = QSize(0, 0))
{
    QStringList squeezed;
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        const bool control = qobject_cast<const QDialogButtonBox *>(w->parentWidget()) ||
                             (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_"));
        const QSize smallest = w->minimumSizeHint().expandedTo(w->minimumSize()) - slack;
        if (control && w->isVisible() && (w->width() < smallest.width() || w->height() < smallest.height()))
            squeezed << QStringLiteral("%1 %2x%3 of %4x%5 px")
                            .arg(w->objectName().isEmpty() ? w->property("text").toString() : w->objectName())
                            .arg(w->width())
                            .arg(w->height())
                            .arg(smallest.width())
                            .arg(smallest.height());
    }
    return squeezed;
}

// Answers every settings dialog that opens while it lives: lets the test look at (or edit) the
// dialog first, then presses OK or Cancel. Counts the openings.
class dialogAnswerer : public QObject
{
public:
    enum answer { pressCancel, pressOk };

    struct opening
    {
        bool staysOnTop;
        bool parentless;
        Qt::WindowModality modality;
    };

    explicit dialogAnswerer(answer how, std::function<void(ConfigDialog *)> look = nullptr, int pollMs = 5)
        : how(how), look(std::move(look))
    {
        connect(&timer, &QTimer::timeout, this, &dialogAnswerer::poll);
        timer.start(pollMs);
    }

    int count() const { return openings.size(); }
    QList<opening> openings;

private:
    void poll()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<ConfigDialog *>(w);
            // A dialog once answered is hidden at once, so it is never answered twice.
            if (!dialog || !dialog->isVisible())
                continue;
            openings.append({dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint),
                             dialog->parentWidget() == nullptr, dialog->windowModality()});
            if (look)
                look(dialog);
            auto *box = dialog->findChild<QDialogButtonBox *>("buttonBox");
            box->button(how == pressOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        }
    }

    answer how;
    std::function<void(ConfigDialog *)> look;
    QTimer timer;
};

#endif
