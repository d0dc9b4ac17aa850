/*
 * Loads, holds and saves the configuration as KEY=[value] lines in settings.cfg of the current
 * folder. The constructor sets the defaults, readSettingsFile lays the file's values over them,
 * and writeSettingsFile writes the fields back with help text behind most values. Reading also
 * decides whether the user is asked: a missing file, a missing VERSION line or a version other
 * than the program's opens the modal dialog through runConfigDialog, which works on this same
 * object. Reader and writer must agree on key spelling, on the bracket form and on the order of
 * the past-day keys, so change both together.
 */
#include "settings/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QRegExp>
#include <QStandardPaths>
#include <QStringList>
#include <QTextStream>

#include "common/boundedline.h"
#include "common/savefile.h"
#include "settings/configdialog.h"

namespace {

// Shared by the writer and the reader, so a date survives the round trip; a time of day does not,
// as the format has no place for it.
const char dateFormat[] = "yyyy-MM-dd";

// A real line is a key with a folder path, a name or a window's place: some hundreds of
// characters. The pattern below costs about a second per ten megabytes of line, so a longer
// line, which no setting holds, is left out whole as a line without a setting is.
constexpr int maxSettingsLineLength = 1024 * 1024;

// Worked out anew on every call, so a change of the current folder between reading and writing
// makes the two use different files.
QString settingsFilePath()
{
    return QDir::currentPath() + "/settings.cfg";
}

// readBool takes any number above 0 as true, so both texts read back as the value they came from.
QString boolText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// An empty text is written as KEY=[], which fromString turns back into an invalid date-time, so an
// unset date stays unset.
QString dateText(const QDateTime &value)
{
    // An invalid date-time gives an empty string here.
    return value.toString(dateFormat);
}

} // namespace

// Joins the numbers with dots, as in 0.5.1, the form that the version pattern in readSettingsFile
// takes apart again.
QString versionText()
{
    return QString::number(versionMajor) + "." + QString::number(versionMinor) + "." +
           QString::number(versionPatch);
}

// These defaults stand for every key the file lacks. The flags have to start false, because
// readBool can only switch one on: with a default of true, a 0 in the file would have no effect.
settingsStore::settingsStore()
    : PARSEPASTDAY(false), MAXDISPLAYLINES(10000), LINESTOCLEARWHENFULL(1000), PARSECURRENTDAY(false),
      SHOWKILLINGBLOWSKILL(false), SEPERATECRITICALHITS(false), STARTALWAYSONTOP(false), SALESSOUND(false),
      SALESPOPUP(false), SALESTIME(10), WHISPERSOUND(false), WHISPERPOPUP(false), WHISPERTIME(10),
      STARTTRACKPLAYER(false), LOGONLOGOFFPOPUP(false), LOGONLOGOFFSOUND(false), LOGONLOGOFFTIME(10),
      SHOWEVENTSINXHOURS(48), appDataPathSet(false), VOLUME(50), DEFAULTSAVEPATH(QStringLiteral("\\"))
{
    const QString gameFolder = QStringLiteral("/Portalarium/Shroud of the Avatar/");

    // The game keeps its folder below the roaming profile; without "Roaming" in the path
    // indexOf gives -1 and the cut keeps the first six characters. With no standard location
    // at all both steps start from an empty path, so the default is the game folder's own
    // text, which still ends in "/" as the paths appended to it need.
    const QString appData = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation).value(0);
    // The 7 is the length of "Roaming", so the cut ends just behind that word and drops the
    // program's own folder: C:/Users/me/AppData/Roaming/Tool has the word at 20 and keeps its
    // first 27 characters.
    APPDATAPATH = appData.left(appData.indexOf(QLatin1String("Roaming")) + 7) + gameFolder;
    // The fallback is not tested for existence, so APPDATAPATH can name a folder that is not
    // there.
    if (!QDir(APPDATAPATH).exists())
        APPDATAPATH = QStandardPaths::standardLocations(QStandardPaths::ConfigLocation).value(0) + gameFolder;
}

// Applies the lines in file order on top of the current fields. A key that is absent leaves its
// field alone, and for a text or number that occurs twice the last line counts. Fields are not put
// back to their defaults first.
void settingsStore::readSettingsFile()
{
    const QString path = settingsFilePath();
    // Returning here keeps the check for a missing VERSION line at the end from opening the dialog
    // a second time.
    if (!QFile::exists(path)) {
        runConfigDialog();
        return;
    }

    // All lines are read before any is applied: a dialog opened on the way may rewrite the file,
    // and the rest must still come from the file as it was.
    QStringList lines;
    {
        // The inner block closes the file before any dialog runs, since on Windows an open file
        // can block its own replacement. When opening fails, the list stays empty and the missing
        // version leads to the dialog.
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            QTextStream in(&file);
            QString line;
            while (!in.atEnd()) {
                if (readBoundedLine(in, maxSettingsLineLength, line))
                    lines.append(line);
            }
        }
    }

    // The value group is greedy and runs to the last "]" of the line: DEFAULTSAVEPATH=[C:/a[1]]
    // gives C:/a[1]. A "]" in the help text behind a value would therefore become part of the
    // value.
    QRegExp setting(QStringLiteral("([A-Z]*)=\\[(.*)\\]"), Qt::CaseSensitive);
    QRegExp version(QStringLiteral("(.*)\\.(.*)\\.(.*)"), Qt::CaseSensitive);
    bool versionSeen = false;

    for (const QString &line : qAsConst(lines)) {
        // QRegExp tries every start position, which costs quadratic time on long garbage lines.
        // The first match can only start at the run of capitals before the first "=[", and only
        // when a "]" follows it, so search from there or not at all.
        const int open = line.indexOf(QLatin1String("=["));
        // The closing bracket may come directly after "=[" and no earlier. In VOLUME=[] the "=["
        // is at 6 and the "]" at 8, which is just enough and gives an empty value.
        if (open < 0 || line.lastIndexOf(QLatin1Char(']')) < open + 2)
            continue;
        // Steps back over the capitals before "=[". In //VOLUME=[50] it goes from 8 to 2, so a
        // setting behind slashes is still applied. Without capitals the key is empty and matches
        // no branch below.
        int keyStart = open;
        while (keyStart > 0 && line.at(keyStart - 1) >= QLatin1Char('A') &&
               line.at(keyStart - 1) <= QLatin1Char('Z'))
            --keyStart;
        if (setting.indexIn(line, keyStart) < 0)
            continue;
        const QString key = setting.cap(1);
        const QString value = setting.cap(2);

        // Leaves the member as it is for 0, for an empty value and for text such as "true", which
        // toInt reads as 0.
        const auto readBool = [&value](bool &member) {
            if (value.toInt() > 0)
                member = true;
        };

        // Numbers are stored as toInt gives them, so text that is no number becomes 0 and not the
        // default, and no range is applied here. An unknown key falls through the chain and
        // disappears from the file at the next write.
        if (key == QLatin1String("PARSEPASTDAY"))
            readBool(PARSEPASTDAY);
        else if (key == QLatin1String("PARSECURRENTDAY"))
            readBool(PARSECURRENTDAY);
        else if (key == QLatin1String("SHOWKILLINGBLOWSKILL"))
            readBool(SHOWKILLINGBLOWSKILL);
        else if (key == QLatin1String("SEPERATECRITICALHITS"))
            readBool(SEPERATECRITICALHITS);
        else if (key == QLatin1String("STARTALWAYSONTOP"))
            readBool(STARTALWAYSONTOP);
        else if (key == QLatin1String("SALESSOUND"))
            readBool(SALESSOUND);
        else if (key == QLatin1String("SALESPOPUP"))
            readBool(SALESPOPUP);
        else if (key == QLatin1String("WHISPERSOUND"))
            readBool(WHISPERSOUND);
        else if (key == QLatin1String("WHISPERPOPUP"))
            readBool(WHISPERPOPUP);
        else if (key == QLatin1String("STARTTRACKPLAYER"))
            readBool(STARTTRACKPLAYER);
        else if (key == QLatin1String("LOGONLOGOFFSOUND"))
            readBool(LOGONLOGOFFSOUND);
        else if (key == QLatin1String("LOGONLOGOFFPOPUP"))
            readBool(LOGONLOGOFFPOPUP);
        else if (key == QLatin1String("MAXDISPLAYLINES"))
            MAXDISPLAYLINES = value.toInt();
        else if (key == QLatin1String("LINESTOCLEARWHENFULL"))
            LINESTOCLEARWHENFULL = value.toInt();
        else if (key == QLatin1String("SALESTIME"))
            SALESTIME = value.toInt();
        else if (key == QLatin1String("WHISPERTIME"))
            WHISPERTIME = value.toInt();
        else if (key == QLatin1String("VOLUME"))
            VOLUME = value.toInt();
        else if (key == QLatin1String("SHOWEVENTSINXHOURS"))
            SHOWEVENTSINXHOURS = value.toInt();
        else if (key == QLatin1String("LOGONLOGOFFTIME"))
            LOGONLOGOFFTIME = value.toInt();
        else if (key == QLatin1String("CHARACTERNAME"))
            CHARACTERNAME = value;
        else if (key == QLatin1String("MAINWINDOWSETTINGS"))
            MAINWINDOWSETTINGS = value;
        else if (key == QLatin1String("MAPWINDOWSETTINGS"))
            MAPWINDOWSETTINGS = value;
        else if (key == QLatin1String("EXPWINDOWSETTINGS"))
            EXPWINDOWSETTINGS = value;
        else if (key == QLatin1String("STATSWINDOWSETTINGS"))
            STATSWINDOWSETTINGS = value;
        else if (key == QLatin1String("CLOCKWINDOWSETTINGS"))
            CLOCKWINDOWSETTINGS = value;
        else if (key == QLatin1String("COMBATWINDOWSETTINGS"))
            COMBATWINDOWSETTINGS = value;
        else if (key == QLatin1String("DEFAULTSAVEPATH"))
            DEFAULTSAVEPATH = value.isEmpty() ? QDir::currentPath() : value;
        else if (key == QLatin1String("APPDATAPATH")) {
            // Three characters or fewer, such as C:/, count as blank: the folder found by the
            // constructor stays, and the flag stays unset so that the writer leaves the line out.
            if (value.length() > 3) {
                APPDATAPATH = value;
                appDataPathSet = true;
            }
        } else if (key == QLatin1String("PARSEPASTDAYBEGIN")) {
            // The writer puts the dates after PARSEPASTDAY; without it they mean nothing.
            if (PARSEPASTDAY)
                PARSEPASTDAYBEGIN = QDateTime::fromString(value, dateFormat);
        } else if (key == QLatin1String("PRASEPASTDAYEND")) {
            // Depends on the same order as the begin date. The key is spelled as writeSettingsFile
            // spells it; changing one side alone would lose the stored end date. Text that does
            // not fit the format gives an invalid date-time.
            if (PARSEPASTDAY)
                PRASEPASTDAYEND = QDateTime::fromString(value, dateFormat);
        } else if (key == QLatin1String("VERSION")) {
            // Set even when the value turns out unreadable, so a damaged version opens the dialog
            // here and not once more after the loop.
            versionSeen = true;
            // An unreadable version stays 0.0.0, which differs from the program's 0.5.1 and so
            // opens the dialog.
            int major = 0, minor = 0, patch = 0;
            // Fewer than two dots cannot match; checked first for the same reason as above.
            if (value.count(QLatin1Char('.')) >= 2 && version.indexIn(value) >= 0) {
                major = version.cap(1).toInt();
                minor = version.cap(2).toInt();
                patch = version.cap(3).toInt();
            }
            // Any difference counts, a newer file as well as an older one. The loop waits while
            // the dialog is open, and the lines after VERSION are then applied on top of what it
            // left in the fields.
            if (major != versionMajor || minor != versionMinor || patch != versionPatch)
                runConfigDialog();
        }
    }

    // Also reached with an empty file or one that could not be opened.
    if (!versionSeen)
        runConfigDialog();
}

// Builds the whole file from the fields, so notes or unknown keys a user added by hand are not
// carried over.
void settingsStore::writeSettingsFile()
{
    // No text mode is asked for, so line ends are written as a bare "\n" on every platform.
    saveFile file(settingsFilePath());
    if (!file.isOpen())
        return;

    QTextStream out(file.device());
    const QString twoBlanks = QStringLiteral("  ");
    const QString oneBlank = QStringLiteral(" ");
    const QString twoTabs = QStringLiteral("\t\t");
    // Writes one setting in the form the reader searches for. The help text must not contain "]",
    // because the reader ends the value at the last one in the line.
    const auto line = [&out](const QString &key, const QString &value, const QString &gap,
                             const QString &comment) {
        out << key << "=[" << value << "]" << gap << comment << "\n";
    };

    line("CHARACTERNAME", CHARACTERNAME, twoBlanks,
         "//Please put your name between the brackets, this is the character that is being logged into");
    line("DEFAULTSAVEPATH", DEFAULTSAVEPATH, oneBlank,
         "//Default path to save files Leaving it empty points it to the current directory");
    // Only a path given explicitly is stored. Writing the one found by the constructor would fix
    // it in the file, and later starts would no longer follow the search.
    if (appDataPathSet)
        line(
            "APPDATAPATH", APPDATAPATH, oneBlank,
            "//Leave blank or remove for app default. The full path to your appData folder for Shroud of the "
            "Avatar. This folder contains folders for chatlogs, music, books, etc.");
    line("SHOWKILLINGBLOWSKILL", boolText(SHOWKILLINGBLOWSKILL), twoBlanks,
         "//A value of 1 here will show what skill was used for each kill, a value of 0 will not.");
    line("SEPERATECRITICALHITS", boolText(SEPERATECRITICALHITS), twoBlanks,
         "//A value of 1 here will seperate critical hits from normal hits, by placing a + after the "
         "skillname. So Bow+ would be bow critical hits.");
    line("STARTALWAYSONTOP", boolText(STARTALWAYSONTOP), twoBlanks,
         "//A value of 1 here will start the HUD with the always on top option turned on.");
    line("PARSECURRENTDAY", boolText(PARSECURRENTDAY), twoTabs,
         "//This should generally stay to the on position, i.e. 1.  The only time you'd want this off is "
         "doing older days.");
    line("SALESSOUND", boolText(SALESSOUND), twoTabs,
         "//A value of 1 here will play a sound when a new sale is made in the sales tab");
    line("SALESPOPUP", boolText(SALESPOPUP), twoTabs,
         "//A value of 1 here will show a popup when a new sale is made in the sales tab");
    line("SALESTIME", QString::number(SALESTIME), twoTabs,
         "//How many seconds a sales notification stays up, default 10");
    line("WHISPERSOUND", boolText(WHISPERSOUND), twoTabs,
         "//A value of 1 here will play a sound when a new whisper is received");
    line("WHISPERPOPUP", boolText(WHISPERPOPUP), twoTabs,
         "//A value of 1 here will show a popup when you get a whisper");
    line("WHISPERTIME", QString::number(WHISPERTIME), twoTabs,
         "//How many seconds a whisper notification stays up, default 10");
    line("VOLUME", QString::number(VOLUME), twoTabs,
         "//This value is the volume, on the scale of 0 (silent) to 100 (Maximum ear damage)");
    line("STARTTRACKPLAYER", boolText(STARTTRACKPLAYER), twoTabs,
         "//A value of 1 here will make the map autotrack the player on startup");
    line(
        "SHOWEVENTSINXHOURS", QString::number(SHOWEVENTSINXHOURS), twoTabs,
        "//Upcoming events will only show on the clock if they are happening in the next X horus, default 48 "
        "hours (2 days)");
    out << "\n";
    // Has to come before the two dates: the reader ignores them unless this flag is already on.
    line("PARSEPASTDAY", boolText(PARSEPASTDAY), oneBlank,
         "//This should generally be left to 0, unless you are wanting to see a previous date range. ");
    line("PARSEPASTDAYBEGIN", dateText(PARSEPASTDAYBEGIN), oneBlank,
         "//The starting date, inclusive, that you want to include in the parsing. Format: yyyy-MM-dd, just "
         "like in the chat log. Leading 0s, so 2016-02-03");
    line("PRASEPASTDAYEND", dateText(PRASEPASTDAYEND), oneBlank,
         "//The ending date, inclusive, that you want to include in the parsing. Format: yyyy-MM-dd, just "
         "like "
         "in the chat log. Leading 0s, so 2016-02-03");
    out << "\n";
    line("LOGONLOGOFFSOUND", boolText(LOGONLOGOFFSOUND), oneBlank,
         "//Whether logon/logoff notifications play a sound");
    line("LOGONLOGOFFPOPUP", boolText(LOGONLOGOFFPOPUP), oneBlank,
         "//Whether logon/logoff notifications show a popup");
    line("LOGONLOGOFFTIME", QString::number(LOGONLOGOFFTIME), oneBlank,
         "//How long logon/logoff popups stay up, default 10");
    out << "\n\n";
    // A heading needs no marker for the reader, which skips any line without "=[".
    out << "//WARNING:  Below here is performance tuning, smaller numbers on MAX means better performance on "
           "big logs\n";
    line("MAXDISPLAYLINES", QString::number(MAXDISPLAYLINES), twoBlanks,
         "//How many lines a given window can have before it starts clearing old ones. Note this is per "
         "window, so even though the main log may clear lines, they'll still be in chat if it hasn't hit its "
         "individual limit");
    line("LINESTOCLEARWHENFULL", QString::number(LINESTOCLEARWHENFULL), oneBlank,
         "//How many lines to clean out at a time");
    // Takes the running program's version, not the one read, so a save after an update makes the
    // next read match.
    line("VERSION", versionText(), oneBlank, "//What version this settings file was made under");
    out << "\n\n\n";
    out << "//INTERFACE HISTORY SETTNIGS: Probably shouldn't touch this and just let the HUD do it\n";
    // The window lines are stored and read back as plain text, with nothing behind the bracket.
    line("MAINWINDOWSETTINGS", MAINWINDOWSETTINGS, QString(), QString());
    line("MAPWINDOWSETTINGS", MAPWINDOWSETTINGS, QString(), QString());
    line("EXPWINDOWSETTINGS", EXPWINDOWSETTINGS, QString(), QString());
    line("STATSWINDOWSETTINGS", STATSWINDOWSETTINGS, QString(), QString());
    line("CLOCKWINDOWSETTINGS", CLOCKWINDOWSETTINGS, QString(), QString());
    line("COMBATWINDOWSETTINGS", COMBATWINDOWSETTINGS, QString(), QString());

    // A failure is not reported: the previous file simply stays.
    file.commit(out);
}

// Blocks until the dialog is closed. Its result is not looked at, so accepting and cancelling are
// the same here, and changes reach the caller only through this object.
void settingsStore::runConfigDialog()
{
    ConfigDialog dialog(this, nullptr);
    // Adds to the flags the dialog already has instead of replacing them, and does so before exec
    // because setWindowFlags hides a widget that is already shown.
    dialog.setWindowFlags(dialog.windowFlags() | Qt::WindowStaysOnTopHint);
    dialog.exec();
}
