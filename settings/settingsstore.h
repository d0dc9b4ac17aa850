#ifndef SETTINGSSTORE_H
#define SETTINGSSTORE_H

#include <QDateTime>
#include <QString>

// The program version, written into "settings.cfg" and shown in the title and About box.
constexpr int versionMajor = 0;
constexpr int versionMinor = 5;
constexpr int versionPatch = 1;
QString versionText();

// The one record of configuration: every key of "settings.cfg", plus whether the
// game folder was set explicitly. Members are named after their keys.
class settingsStore
{
public:
    settingsStore();

    void readSettingsFile();
    void writeSettingsFile();
    void runConfigDialog();

    bool PARSEPASTDAY;
    int MAXDISPLAYLINES;
    int LINESTOCLEARWHENFULL;
    bool PARSECURRENTDAY;
    bool SHOWKILLINGBLOWSKILL;
    bool SEPERATECRITICALHITS;
    bool STARTALWAYSONTOP;
    bool SALESSOUND;
    bool SALESPOPUP;
    int SALESTIME;
    bool WHISPERSOUND;
    bool WHISPERPOPUP;
    int WHISPERTIME;
    bool STARTTRACKPLAYER;
    bool LOGONLOGOFFPOPUP;
    bool LOGONLOGOFFSOUND;
    int LOGONLOGOFFTIME;
    int SHOWEVENTSINXHOURS;
    QString APPDATAPATH;
    bool appDataPathSet;
    int VOLUME;
    QString CHARACTERNAME;
    QString DEFAULTSAVEPATH;
    QDateTime PARSEPASTDAYBEGIN;
    QDateTime PRASEPASTDAYEND;
    QString MAINWINDOWSETTINGS;
    QString MAPWINDOWSETTINGS;
    QString EXPWINDOWSETTINGS;
    QString STATSWINDOWSETTINGS;
    QString CLOCKWINDOWSETTINGS;
    QString COMBATWINDOWSETTINGS;
};

#endif
