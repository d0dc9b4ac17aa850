/*
 * Checks how a settings store starts out, reads "settings.cfg", opens the settings dialog and
 * writes the file back. Most tests work in a temporary working folder: they write a file there or
 * leave it out, run the read or the write, and compare either the store's members as text or the
 * file's bytes. A dialogAnswerer stands ready to press OK or Cancel, so a dialog opened from
 * inside the read is answered and counted. The expected file is spelled out by hand and shared by
 * the write tests, which swap single values into it. Folder choice goes through a replaceable
 * function on ConfigDialog, which is reset after each test row because it outlives the test that
 * sets it.
 */
#include <QtTest>
#include <QtWidgets>

#include <sys/resource.h>

#include <csignal>

#include "settingshelpers.h"
#include "testsupport.h"

using storeChange = std::function<void(settingsStore &)>;
// Lets a function travel through a test table: QTest::addColumn and QFETCH carry values by meta
// type, and std::function has none of its own.
Q_DECLARE_METATYPE(storeChange)

namespace {

// Bytes of a literal, NULs included.
template <int N> QByteArray bytes(const char (&text)[N])
{
    // The length is passed because QByteArray would otherwise stop at the first NUL. N counts the
    // literal's closing NUL too, so N - 1 leaves that one out: "\x00\x01" has N = 3 and gives 2
    // bytes.
    return QByteArray(text, N - 1);
}

// The file a store of defaults writes, typed out by hand.
const QByteArray defaultFile =
    "CHARACTERNAME=[]  //Please put your name between the brackets, this is the character that is being "
    "logged into\n"
    "DEFAULTSAVEPATH=[\\] //Default path to save files Leaving it empty points it to the current directory\n"
    "SHOWKILLINGBLOWSKILL=[0]  //A value of 1 here will show what skill was used for each kill, a value of 0 "
    "will not.\n"
    "SEPERATECRITICALHITS=[0]  //A value of 1 here will seperate critical hits from normal hits, by placing "
    "a + "
    "after the skillname. So Bow+ would be bow critical hits.\n"
    "STARTALWAYSONTOP=[0]  //A value of 1 here will start the HUD with the always on top option turned on.\n"
    "PARSECURRENTDAY=[0]\t\t//This should generally stay to the on position, i.e. 1.  The only time you'd "
    "want "
    "this off is doing older days.\n"
    "SALESSOUND=[0]\t\t//A value of 1 here will play a sound when a new sale is made in the sales tab\n"
    "SALESPOPUP=[0]\t\t//A value of 1 here will show a popup when a new sale is made in the sales tab\n"
    "SALESTIME=[10]\t\t//How many seconds a sales notification stays up, default 10\n"
    "WHISPERSOUND=[0]\t\t//A value of 1 here will play a sound when a new whisper is received\n"
    "WHISPERPOPUP=[0]\t\t//A value of 1 here will show a popup when you get a whisper\n"
    "WHISPERTIME=[10]\t\t//How many seconds a whisper notification stays up, default 10\n"
    "VOLUME=[50]\t\t//This value is the volume, on the scale of 0 (silent) to 100 (Maximum ear damage)\n"
    "STARTTRACKPLAYER=[0]\t\t//A value of 1 here will make the map autotrack the player on startup\n"
    "SHOWEVENTSINXHOURS=[48]\t\t//Upcoming events will only show on the clock if they are happening in the "
    "next "
    "X horus, default 48 hours (2 days)\n"
    "\n"
    "PARSEPASTDAY=[0] //This should generally be left to 0, unless you are wanting to see a previous date "
    "range. \n"
    "PARSEPASTDAYBEGIN=[] //The starting date, inclusive, that you want to include in the parsing. Format: "
    "yyyy-MM-dd, just like in the chat log. Leading 0s, so 2016-02-03\n"
    "PRASEPASTDAYEND=[] //The ending date, inclusive, that you want to include in the parsing. Format: "
    "yyyy-MM-dd, just like in the chat log. Leading 0s, so 2016-02-03\n"
    "\n"
    "LOGONLOGOFFSOUND=[0] //Whether logon/logoff notifications play a sound\n"
    "LOGONLOGOFFPOPUP=[0] //Whether logon/logoff notifications show a popup\n"
    "LOGONLOGOFFTIME=[10] //How long logon/logoff popups stay up, default 10\n"
    "\n"
    "\n"
    "//WARNING:  Below here is performance tuning, smaller numbers on MAX means better performance on big "
    "logs\n"
    "MAXDISPLAYLINES=[10000]  //How many lines a given window can have before it starts clearing old ones. "
    "Note this is per window, so even though the main log may clear lines, they'll still be in chat if it "
    "hasn't hit its individual limit\n"
    "LINESTOCLEARWHENFULL=[1000] //How many lines to clean out at a time\n"
    "VERSION=[0.5.1] //What version this settings file was made under\n"
    "\n"
    "\n"
    "\n"
    "//INTERFACE HISTORY SETTNIGS: Probably shouldn't touch this and just let the HUD do it\n"
    "MAINWINDOWSETTINGS=[]\n"
    "MAPWINDOWSETTINGS=[]\n"
    "EXPWINDOWSETTINGS=[]\n"
    "STATSWINDOWSETTINGS=[]\n"
    "CLOCKWINDOWSETTINGS=[]\n"
    "COMBATWINDOWSETTINGS=[]\n";

// What follows the closing bracket on the APPDATAPATH line. It is kept out of defaultFile because
// that line is written only when appDataPathSet is true.
const QByteArray appDataPathComment = " //Leave blank or remove for app default. The full path to your "
                                      "appData folder for Shroud of the Avatar. "
                                      "This folder contains folders for chatlogs, music, books, etc.";

// The keys whose values are on or off, used for the defaults, the reading rows and the writing
// rows. A new one also has to be set in fillEveryMember and in the "every bool on" row, which name
// the members themselves.
const QStringList boolKeys = {"PARSEPASTDAY",         "PARSECURRENTDAY",  "SHOWKILLINGBLOWSKILL",
                              "SEPERATECRITICALHITS", "STARTALWAYSONTOP", "SALESSOUND",
                              "SALESPOPUP",           "WHISPERSOUND",     "WHISPERPOPUP",
                              "STARTTRACKPLAYER",     "LOGONLOGOFFSOUND", "LOGONLOGOFFPOPUP"};

// The default file with the values of some keys replaced ("KEY=value" each).
QByteArray defaultFileWith(const QStringList &changes)
{
    // The file ends in a line break, so the split yields a last empty piece and the join puts that
    // final break back. The comparison is byte for byte and would notice it missing.
    QList<QByteArray> lines = defaultFile.split('\n');
    for (const QString &change : changes) {
        // Only the first "=" parts key from value, so a value may hold further ones.
        // "DEFAULTSAVEPATH=" gives an empty value and thus "[]".
        const QByteArray key = change.section('=', 0, 0).toUtf8();
        const QByteArray value = change.section('=', 1).toUtf8();
        for (QByteArray &line : lines) {
            // The "=[" belongs to the match: without it PARSEPASTDAY would also fit the
            // PARSEPASTDAYBEGIN line. A key that has no line changes nothing and raises no error.
            if (line.startsWith(key + "=[")) {
                // Keeps everything from the first "]" on, so the trailing comment survives:
                // "SALESTIME=3" turns "SALESTIME=[10]\t\t//How many..." into
                // "SALESTIME=[3]\t\t//How many...". This relies on the default values holding no
                // bracket; the new value may hold some, as long as each key is changed once.
                line = key + "=[" + value + line.mid(line.indexOf(']'));
                break;
            }
        }
    }
    return lines.join('\n');
}

// The store every bool of which is set, with distinct values elsewhere.
void fillEveryMember(settingsStore &s)
{
    // PARSEPASTDAY has to be on for the two dates below to come back, since the reader skips dates
    // until it has seen that key set.
    s.PARSEPASTDAY = s.PARSECURRENTDAY = s.SHOWKILLINGBLOWSKILL = s.SEPERATECRITICALHITS = true;
    s.STARTALWAYSONTOP = s.SALESSOUND = s.SALESPOPUP = s.WHISPERSOUND = s.WHISPERPOPUP = true;
    s.STARTTRACKPLAYER = s.LOGONLOGOFFPOPUP = s.LOGONLOGOFFSOUND = true;
    // The numbers differ from each other and from the defaults, so two members swapped between
    // writing and reading, or one left out, show up in the comparison.
    s.MAXDISPLAYLINES = 501;
    s.LINESTOCLEARWHENFULL = 52;
    s.SALESTIME = 3;
    s.WHISPERTIME = 4;
    s.LOGONLOGOFFTIME = 6;
    s.SHOWEVENTSINXHOURS = 170;
    // Below the 0 to 100 the file's own comment gives for the volume; neither reading nor writing
    // clamps it.
    s.VOLUME = -5;
    s.APPDATAPATH = "D:/Game Folder/";
    // There is no key for this flag: the presence of an APPDATAPATH line carries it. Left false,
    // the path above would not be written and the second store would keep its computed default.
    s.appDataPathSet = true;
    // Inner brackets come through because a value runs to the last "]" on its line, and the
    // comment written after the name holds none.
    s.CHARACTERNAME = "Sir [Hero] of Novia";
    // An empty path would not survive a round trip: it is written as "[]", which is read back as
    // the working folder.
    s.DEFAULTSAVEPATH = "C:/Exports";
    // Midnight, because only the date goes into the file and it is read back as 00:00.
    s.PARSEPASTDAYBEGIN = QDateTime(QDate(2016, 2, 3), QTime(0, 0));
    s.PRASEPASTDAYEND = QDateTime(QDate(2016, 12, 31), QTime(0, 0));
    s.MAINWINDOWSETTINGS = "10,20,800,600,100,1";
    s.MAPWINDOWSETTINGS = "1,2,3,4,50,1,0";
    s.EXPWINDOWSETTINGS = "5,6,7,8,60,0,1";
    s.STATSWINDOWSETTINGS = "9,10,11,12,70,1,1";
    s.CLOCKWINDOWSETTINGS = "13,14,15,16,80,0,0";
    s.COMBATWINDOWSETTINGS = "17,18,19,20,90,1,0";
}

} // namespace

// Qt Test runs the private slots in the order declared and calls a test once for each row of the
// "_data" slot of the same name. cleanup() follows each of those calls.
class tst_settingsStore : public QObject
{
    Q_OBJECT

private slots:
    // cleanup() first runs after a test, so it is called here as well to have the folder answer in
    // place before the first one.
    void initTestCase() { cleanup(); }
    void cleanup();

    void defaults();
    void appDataPathDefault_data();
    void appDataPathDefault();

    void readsValues_data();
    void readsValues();
    void opensDialog_data();
    void opensDialog();
    void dialogAcceptedAtOtherVersionKeepsRemainingLines();
    void dialogAcceptedWithoutFileWritesIt_data();
    void dialogAcceptedWithoutFileWritesIt();

    void writesFile_data();
    void writesFile();
    void roundTrip_data();
    void roundTrip();
    void failedWriteKeepsPreviousFile();
};

// Puts back the answer that dialogAcceptedWithoutFileWritesIt replaces, also when that test ends
// early on a failed check.
void tst_settingsStore::cleanup()
{
    // Never the real folder dialog here: a test that wants a folder sets its own answer.
    ConfigDialog::chooseDirectory = [](QWidget *, const QString &, const QString &, QFileDialog::Options) {
        // The empty string is what QFileDialog gives for a cancelled choice.
        return QString();
    };
}

// Compares a fresh store member by member, as text, with values typed here rather than taken from
// the code under test. The two dates start out invalid and the save path is a single backslash.
void tst_settingsStore::defaults()
{
    // The rows below spell "0.5.1" out as the current version. When the program's version moves
    // on, this check fails first and those literals, defaultFile included, have to follow.
    QCOMPARE(versionText(), QString("0.5.1"));

    const settingsStore s;
    QMap<QString, QString> expected = {
        {"MAXDISPLAYLINES", "10000"},
        {"LINESTOCLEARWHENFULL", "1000"},
        {"SALESTIME", "10"},
        {"WHISPERTIME", "10"},
        {"LOGONLOGOFFTIME", "10"},
        {"SHOWEVENTSINXHOURS", "48"},
        {"appDataPathSet", "0"},
        {"VOLUME", "50"},
        {"CHARACTERNAME", ""},
        {"DEFAULTSAVEPATH", "\\"},
        {"PARSEPASTDAYBEGIN", "invalid"},
        {"PRASEPASTDAYEND", "invalid"},
        {"MAINWINDOWSETTINGS", ""},
        {"MAPWINDOWSETTINGS", ""},
        {"EXPWINDOWSETTINGS", ""},
        {"STATSWINDOWSETTINGS", ""},
        {"CLOCKWINDOWSETTINGS", ""},
        {"COMBATWINDOWSETTINGS", ""},
    };
    for (const QString &key : boolKeys)
        expected.insert(key, "0");
    // Taken from the store itself, so the comparison below says nothing about this member; it is
    // there to make the two maps equal in keys.
    expected.insert("APPDATAPATH", s.APPDATAPATH); // computed; see appDataPathDefault
    QCOMPARE(storeFields(s), expected);
    // Stricter than "invalid" above: a QDateTime with a time but no date is invalid and yet not
    // null.
    QVERIFY(s.PARSEPASTDAYBEGIN.isNull());
}

// The rule the rows pin down: if the data location contains "Roaming", the path is cut after it
// and the game folder is looked for there. If that folder is missing, or there is no "Roaming",
// the folder below the config home is the default, whether or not it exists.
void tst_settingsStore::appDataPathDefault_data()
{
    // Folders below a temporary root; the data location is the XDG data home plus the program name.
    QTest::addColumn<QString>("dataHome");
    QTest::addColumn<QString>("gameFolderToMake");
    QTest::addColumn<QString>("expected");

    const QString game = "/Portalarium/Shroud of the Avatar/";
    QTest::newRow("roaming game folder exists")
        << "/Users/me/AppData/Roaming/data"
        << "/Users/me/AppData/Roaming" + game << "/Users/me/AppData/Roaming" + game;
    // Only the folder below the first "Roaming" is made. The expected path is the temporary root
    // plus "/Roaming/Portalarium/Shroud of the Avatar/", not the one below "/Roaming/x/Roaming".
    QTest::newRow("cut after the first Roaming") << "/Roaming/x/Roaming/data"
                                                 << "/Roaming" + game << "/Roaming" + game;
    // An empty folder to make means that none is created.
    QTest::newRow("roaming game folder missing")
        << "/Users/me/AppData/Roaming/data" << QString() << "/config" + game;
    QTest::newRow("no Roaming in the path") << "/data" << QString() << "/config" + game;
}

// The default is computed while the store is constructed, so the environment and the folder have
// to be ready before that line and can be put back right after it.
void tst_settingsStore::appDataPathDefault()
{
    QFETCH(QString, dataHome);
    QFETCH(QString, gameFolderToMake);
    QFETCH(QString, expected);

    QTemporaryDir root;
    // A variable that was not set is put back as an empty one, which the XDG rules treat the same
    // as unset.
    const QByteArray oldData = qgetenv("XDG_DATA_HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_DATA_HOME", (root.path() + dataHome).toUtf8());
    qputenv("XDG_CONFIG_HOME", (root.path() + "/config").toUtf8());
    if (!gameFolderToMake.isEmpty())
        QVERIFY(QDir().mkpath(root.path() + gameFolderToMake));

    const settingsStore s;

    // Restored ahead of the comparisons, because a failing QCOMPARE returns from the function at
    // once and would leave the changed paths to the tests after it.
    qputenv("XDG_DATA_HOME", oldData);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    QCOMPARE(s.APPDATAPATH, root.path() + expected);
    // A computed default does not count as set, so writing the file leaves the APPDATAPATH line
    // out.
    QVERIFY(!s.appDataPathSet);
}

void tst_settingsStore::readsValues_data()
{
    // Each file starts with this version's line, so no dialog opens; keys not named keep their default.
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QStringList>("expected");

    QByteArray everyBool, everyInt;
    QStringList boolsOn;
    for (const QString &key : boolKeys) {
        everyBool += key.toUtf8() + "=[1]\n";
        boolsOn << key + "=1";
    }
    const QStringList intKeys = {"MAXDISPLAYLINES", "LINESTOCLEARWHENFULL", "SALESTIME",      "WHISPERTIME",
                                 "VOLUME",          "SHOWEVENTSINXHOURS",   "LOGONLOGOFFTIME"};
    QStringList intsSet;
    // Each key gets its own number, MAXDISPLAYLINES 1 up to LOGONLOGOFFTIME 7, so a value stored
    // in the wrong member is noticed.
    for (int i = 0; i < intKeys.size(); ++i) {
        everyInt += intKeys[i].toUtf8() + "=[" + QByteArray::number(i + 1) + "]\n";
        intsSet << intKeys[i] + "=" + QString::number(i + 1);
    }

    QTest::newRow("every bool key") << everyBool << boolsOn;
    QTest::newRow("every int key") << everyInt << intsSet;
    QTest::newRow("every string key")
        << QByteArray("CHARACTERNAME=[Sir Hero]\nMAINWINDOWSETTINGS=[1,2,3,4,100,1]\nMAPWINDOWSETTINGS=[a]\n"
                      "EXPWINDOWSETTINGS=[b]\nSTATSWINDOWSETTINGS=[c]\nCLOCKWINDOWSETTINGS=[d]\n"
                      "COMBATWINDOWSETTINGS=[e]\nDEFAULTSAVEPATH=[C:/Exports]\n")
        << QStringList{"CHARACTERNAME=Sir Hero", "MAINWINDOWSETTINGS=1,2,3,4,100,1",
                       "MAPWINDOWSETTINGS=a",    "EXPWINDOWSETTINGS=b",
                       "STATSWINDOWSETTINGS=c",  "CLOCKWINDOWSETTINGS=d",
                       "COMBATWINDOWSETTINGS=e", "DEFAULTSAVEPATH=C:/Exports"};

    // A bool goes on for a number above 0 and is stored as 1. The next rows show that 0, a
    // negative number or a word leaves it as it was; no line turns it off again.
    QTest::newRow("bool above 1") << QByteArray("SALESPOPUP=[2]\n") << QStringList{"SALESPOPUP=1"};
    QTest::newRow("bool zero, negative or no number")
        << QByteArray("WHISPERSOUND=[0]\nWHISPERPOPUP=[-1]\nSTARTTRACKPLAYER=[yes]\n") << QStringList();
    QTest::newRow("bool never set back")
        << QByteArray("SALESSOUND=[1]\nSALESSOUND=[0]\n") << QStringList{"SALESSOUND=1"};
    // The two slashes do not disable a line. A key is found anywhere in it, provided no letter is
    // glued to its front, as the "XSALESTIME" row shows.
    QTest::newRow("commented-out line still read")
        << QByteArray("//SALESSOUND=[1]\n") << QStringList{"SALESSOUND=1"};
    QTest::newRow("text before the key") << QByteArray("  x SALESTIME=[5]\n") << QStringList{"SALESTIME=5"};
    QTest::newRow("last int wins") << QByteArray("SALESTIME=[5]\nSALESTIME=[7]\n")
                                   << QStringList{"SALESTIME=7"};
    // Text that is no number overwrites the default 10 with 0; it is not skipped.
    QTest::newRow("int no number") << QByteArray("SALESTIME=[abc]\n") << QStringList{"SALESTIME=0"};
    QTest::newRow("int out of range kept") << QByteArray("VOLUME=[-5]\nSHOWEVENTSINXHOURS=[100000]\n")
                                           << QStringList{"VOLUME=-5", "SHOWEVENTSINXHOURS=100000"};
    // The value runs to the last "]" on the line, here "10] //see [x", which is no number and so
    // reads as 0. Comments written after a number must therefore hold no brackets.
    QTest::newRow("bracket in the comment")
        << QByteArray("SALESTIME=[10] //see [x]\n") << QStringList{"SALESTIME=0"};
    // By the same rule the value is "5] WHISPERTIME=[6". SALESTIME becomes 0 and WHISPERTIME keeps
    // its default of 10.
    QTest::newRow("two settings on one line")
        << QByteArray("SALESTIME=[5] WHISPERTIME=[6]\n") << QStringList{"SALESTIME=0"};
    QTest::newRow("key in other cases")
        << QByteArray("Volume=[80]\nsalestime=[5]\nSalesTime=[6]\n") << QStringList();
    QTest::newRow("letters glued before the key") << QByteArray("XSALESTIME=[5]\n") << QStringList();
    QTest::newRow("blank before =") << QByteArray("SALESTIME =[5]\n") << QStringList();
    QTest::newRow("empty key and unknown key") << QByteArray("=[5]\nSALESTIMES=[5]\n") << QStringList();
    // Without a "]" the line is no setting at all, so SALESTIME stays at 10 rather than dropping
    // to 0.
    QTest::newRow("no closing bracket") << QByteArray("SALESTIME=[5\n") << QStringList();

    // Lines take effect in file order, and a date counts only once PARSEPASTDAY is on. The file as
    // written puts that key ahead of both dates.
    QTest::newRow("dates before PARSEPASTDAY ignored")
        << QByteArray("PARSEPASTDAYBEGIN=[2016-02-03]\nPRASEPASTDAYEND=[2016-02-05]\nPARSEPASTDAY=[1]\n")
        << QStringList{"PARSEPASTDAY=1"};
    QTest::newRow("dates after PARSEPASTDAY")
        << QByteArray("PARSEPASTDAY=[1]\nPARSEPASTDAYBEGIN=[2016-02-03]\nPRASEPASTDAYEND=[2016-02-05]\n")
        << QStringList{"PARSEPASTDAY=1", "PARSEPASTDAYBEGIN=2016-02-03 00:00",
                       "PRASEPASTDAYEND=2016-02-05 00:00"};
    // The second line, in a form other than yyyy-MM-dd, does not leave the first date standing:
    // the member is invalid again, as in a fresh store.
    QTest::newRow("date of another form")
        << QByteArray("PARSEPASTDAY=[1]\nPARSEPASTDAYBEGIN=[2016-02-03]\nPARSEPASTDAYBEGIN=[03/02/2016]\n")
        << QStringList{"PARSEPASTDAY=1"};
    // PRASEPASTDAYEND is the spelling in the file format. Changing it would make the end dates in
    // existing files unknown keys.
    QTest::newRow("end key spelled right is unknown")
        << QByteArray("PARSEPASTDAY=[1]\nPARSEPASTDAYEND=[2016-02-05]\n") << QStringList{"PARSEPASTDAY=1"};

    // "<cwd>" is filled in by readsValues, since the folder in use is known only once the test
    // itself runs.
    QTest::newRow("empty save path is the working folder")
        << QByteArray("DEFAULTSAVEPATH=[]\n") << QStringList{"DEFAULTSAVEPATH=<cwd>"};
    // The path needs at least 4 characters: "ab/" has 3 and is ignored, "abc/" has 4 and also sets
    // appDataPathSet.
    QTest::newRow("app data path of 3 characters ignored")
        << QByteArray("APPDATAPATH=[ab/]\n") << QStringList();
    QTest::newRow("app data path of 4 characters taken")
        << QByteArray("APPDATAPATH=[abc/]\n") << QStringList{"APPDATAPATH=abc/", "appDataPathSet=1"};
    QTest::newRow("short app data path keeps an earlier one")
        << QByteArray("APPDATAPATH=[D:/Game/]\nAPPDATAPATH=[]\n")
        << QStringList{"APPDATAPATH=D:/Game/", "appDataPathSet=1"};
    // Unlike a short app data path, an empty name does replace the one before it, which brings the
    // member back to its default.
    QTest::newRow("empty name after a name")
        << QByteArray("CHARACTERNAME=[Hero]\nCHARACTERNAME=[]\n") << QStringList();
    QTest::newRow("value runs to the last bracket")
        << QByteArray("CHARACTERNAME=[Sir [Hero]]\n") << QStringList{"CHARACTERNAME=Sir [Hero]"};

    // The carriage return stands after the closing bracket and so never becomes part of a value.
    QTest::newRow("CRLF line ends") << QByteArray("SALESTIME=[5]\r\nCHARACTERNAME=[Hero]\r\n")
                                    << QStringList{"SALESTIME=5", "CHARACTERNAME=Hero"};
    QTest::newRow("binary bytes around a setting")
        << bytes("\x01\x00\xff\x80junk\nSALESTIME=[5]\x00\x7f\n\x00\x00\x00") << QStringList{"SALESTIME=5"};
    // Lines of 100000 characters are ordinary input here. The keys in this row and the next are
    // unknown and change nothing, while the long name further down has to arrive in full.
    QTest::newRow("long line of capitals") << QByteArray(100000, 'A') + "=x=[1]\n" << QStringList();
    QTest::newRow("long key") << QByteArray(100000, 'A') + "=[1]\n" << QStringList();
    QTest::newRow("long value") << "CHARACTERNAME=[" + QByteArray(100000, 'x') + "]\n"
                                << QStringList{"CHARACTERNAME=" + QString(100000, 'x')};
    QTest::newRow("long line of brackets") << QByteArray("=[").repeated(50000) + "\n" << QStringList();

    // Lines past a megabyte are left out whole; the lines after them still count.
    const int limit = 1024 * 1024;
    // sizeof counts the closing NUL, so "CHARACTERNAME=[]" gives 17 for 16 characters and the + 1
    // makes up for it. 1048576 - 17 + 1 = 1048560 letters plus those 16 make a line of exactly
    // 1048576, line break not counted. One letter more and the whole line is dropped, as the
    // second row shows.
    const int atLimit = limit - int(sizeof("CHARACTERNAME=[]")) + 1;
    QTest::newRow("value at the line limit")
        << "CHARACTERNAME=[" + QByteArray(atLimit, 'x') + "]\nSALESTIME=[5]\n"
        << QStringList{"CHARACTERNAME=" + QString(atLimit, 'x'), "SALESTIME=5"};
    QTest::newRow("one past the line limit")
        << "CHARACTERNAME=[" + QByteArray(atLimit + 1, 'x') + "]\nSALESTIME=[5]\n"
        << QStringList{"SALESTIME=5"};
    // The value alone is 2 * 25 * 1024 * 1024 = 52428800 bytes. The last line has no line break
    // and still counts.
    QTest::newRow("50 MB window string")
        << "SALESTIME=[7]\nMAPWINDOWSETTINGS=[" + QByteArray("1,").repeated(25 * 1024 * 1024) +
               "]\nCHARACTERNAME=[Hero]"
        << QStringList{"SALESTIME=7", "CHARACTERNAME=Hero"};
}

// Starts from all the members of a fresh store and overlays only what the row names, so a line
// that changes some other member as well fails the test.
void tst_settingsStore::readsValues()
{
    QFETCH(QByteArray, lines);
    QFETCH(QStringList, expected);

    workingFolder folder;
    // Since the version is settled by the first line, a row's own lines are read without the
    // dialog coming up.
    folder.write("settings.cfg", "VERSION=[0.5.1]\n" + lines);
    settingsStore s;
    QMap<QString, QString> want = storeFields(s);
    // The text is cut at the first "=" only, so a value may contain more of them.
    for (const QString &e : expected)
        want.insert(e.section('=', 0, 0), e.section('=', 1).replace("<cwd>", QDir::currentPath()));

    // Has to exist before the read, which would otherwise wait inside an unexpected dialog. Its
    // count is checked first, so such a case is reported as what it is.
    dialogAnswerer answerer(dialogAnswerer::pressCancel);
    s.readSettingsFile();

    QCOMPARE(answerer.count(), 0);
    QCOMPARE(storeFields(s), want);
}

// The list of SALESTIME values tells both how often the dialog opens and at what point of the
// read: each entry is the value held at that moment, 10 being the default. An empty list means no
// dialog.
void tst_settingsStore::opensDialog_data()
{
    // "absent" writes no file, "folder" makes settings.cfg a folder, which cannot be read.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<int>>("salesTimeSeen"); // SALESTIME at each opening
    QTest::addColumn<int>("salesTimeAfter");

    using L = QList<int>;
    QTest::newRow("no file") << "absent" << QByteArray() << L{10} << 10;
    QTest::newRow("unreadable file") << "folder" << QByteArray() << L{10} << 10;
    QTest::newRow("empty file") << "file" << QByteArray() << L{10} << 10;
    QTest::newRow("binary garbage") << "file" << bytes("\x00\xff\x13\n\x01") << L{10} << 10;
    // With no version line the dialog waits for the end of the file, so it already shows the 5.
    QTest::newRow("no version line, after the last line")
        << "file" << QByteArray("SALESTIME=[5]\n") << L{5} << 5;
    QTest::newRow("version in lower case is no version line")
        << "file" << QByteArray("version=[0.5.1]\n") << L{10} << 10;
    // The version line may stand anywhere; found once with the right number, it is enough to keep
    // the dialog away.
    QTest::newRow("this version") << "file" << QByteArray("SALESTIME=[5]\nVERSION=[0.5.1]\n") << L{} << 5;
    QTest::newRow("commented-out version") << "file" << QByteArray("//VERSION=[0.5.1]\n") << L{} << 10;
    // The parts are compared as numbers, so 00.05.01 equals 0.5.1. In the next row "x" is no
    // number and counts as 0, which also matches.
    QTest::newRow("leading zeros") << "file" << QByteArray("VERSION=[00.05.01]\r\n") << L{} << 10;
    QTest::newRow("x reads as 0") << "file" << QByteArray("VERSION=[x.5.1]\n") << L{} << 10;
    // The dialog opens as soon as the differing version is read, while SALESTIME is 5. Reading
    // then goes on, and the last line makes it 7.
    QTest::newRow("other patch, at that line")
        << "file" << QByteArray("SALESTIME=[5]\nVERSION=[0.5.2]\nSALESTIME=[7]\n") << L{5} << 7;
    // A version must have exactly three parts. Two, none or four differ from this version, even
    // when the first three agree as in 0.5.1.0.
    QTest::newRow("two parts") << "file" << QByteArray("VERSION=[1.0]\n") << L{10} << 10;
    QTest::newRow("empty version") << "file" << QByteArray("VERSION=[]\n") << L{10} << 10;
    QTest::newRow("four parts") << "file" << QByteArray("VERSION=[0.5.1.0]\n") << L{10} << 10;
    QTest::newRow("long version without dots") << "file"
                                               << "VERSION=[" + QByteArray(100000, '1') + "]\n"
                                               << L{10} << 10;
    // One opening for each differing line: at 0.4.0 the value is still 10, at 0.4.1 it is 6, and
    // the matching line at the end opens nothing more.
    QTest::newRow("each other version line")
        << "file" << QByteArray("VERSION=[0.4.0]\nSALESTIME=[6]\nVERSION=[0.4.1]\nVERSION=[0.5.1]\n")
        << L{10, 6} << 6;
}

// Cancels each dialog and checks when it came, how it was shown, and that the file on disk is
// untouched.
void tst_settingsStore::opensDialog()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(QList<int>, salesTimeSeen);
    QFETCH(int, salesTimeAfter);

    workingFolder folder;
    if (kind == "file")
        folder.write("settings.cfg", content);
    else if (kind == "folder")
        QVERIFY(QDir().mkdir(folder.filePath("settings.cfg")));

    settingsStore s;
    QList<int> seen;
    // The callback reads the store while the dialog is open, in the middle of readSettingsFile();
    // afterwards the value at that point would be lost.
    dialogAnswerer answerer(dialogAnswerer::pressCancel, [&](ConfigDialog *) { seen << s.SALESTIME; });
    s.readSettingsFile();

    QCOMPARE(seen, salesTimeSeen);
    QCOMPARE(s.SALESTIME, salesTimeAfter);
    for (const dialogAnswerer::opening &o : qAsConst(answerer.openings)) {
        QVERIFY(o.staysOnTop);
        QVERIFY(o.parentless);
        QCOMPARE(o.modality, Qt::ApplicationModal);
    }
    // Cancel writes nothing.
    QCOMPARE(QFileInfo(folder.filePath("settings.cfg")).exists(), kind != "absent");
    if (kind == "file")
        QCOMPARE(folder.read("settings.cfg"), content);
}

// Follows a read that is interrupted: SALESTIME is 5 when the old version line opens the dialog,
// the spin box changes it to 9, and OK writes the file before the two window lines have been
// reached. The read must go on with the old content, although the file on disk has been replaced
// meanwhile.
void tst_settingsStore::dialogAcceptedAtOtherVersionKeepsRemainingLines()
{
    workingFolder folder;
    folder.write("settings.cfg", "SALESTIME=[5]\nVERSION=[0.4.0]\nMAINWINDOWSETTINGS=[1,2,3,4,100,1]\n"
                                 "COMBATWINDOWSETTINGS=[5,6,7,8,90,1,0]\n");
    settingsStore s;
    int shownSalesTime = 0;
    dialogAnswerer answerer(dialogAnswerer::pressOk, [&](ConfigDialog *d) {
        auto *spin = d->findChild<QSpinBox *>("spnSalesTime");
        shownSalesTime = spin->value();
        spin->setValue(9);
    });
    s.readSettingsFile();

    QCOMPARE(answerer.count(), 1);
    QCOMPARE(shownSalesTime, 5);
    QCOMPARE(s.SALESTIME, 9);
    // The OK rewrote the file with the window strings still empty; the rest of the old file still counts.
    QCOMPARE(s.MAINWINDOWSETTINGS, QString("1,2,3,4,100,1"));
    QCOMPARE(s.COMBATWINDOWSETTINGS, QString("5,6,7,8,90,1,0"));
    const QByteArray written = folder.read("settings.cfg");
    // The leading line break ties the match to the start of a line, and the tabs show that the
    // comment part was written as well.
    QVERIFY(written.contains("\nSALESTIME=[9]\t\t"));
    QVERIFY(written.contains("\nVERSION=[0.5.1] "));
    QVERIFY(written.contains("\nMAINWINDOWSETTINGS=[]\n"));
}

// Both rows press OK; they differ in whether the folder button is clicked first.
void tst_settingsStore::dialogAcceptedWithoutFileWritesIt_data()
{
    QTest::addColumn<bool>("chooseFolder");
    QTest::newRow("folder left alone") << false;
    QTest::newRow("folder chosen") << true;
}

void tst_settingsStore::dialogAcceptedWithoutFileWritesIt()
{
    QFETCH(bool, chooseFolder);

    workingFolder folder;
    // Set for both rows, but used only where the button is clicked. The answer has no slash at its
    // end; the file checked below has one, "D:/Game/".
    ConfigDialog::chooseDirectory = [](QWidget *, const QString &, const QString &, QFileDialog::Options) {
        return QString("D:/Game");
    };
    settingsStore s;
    dialogAnswerer answerer(dialogAnswerer::pressOk, [&](ConfigDialog *d) {
        d->findChild<QLineEdit *>("txtMaxDisplay")->setText("1234");
        if (chooseFolder)
            d->findChild<QPushButton *>("btnChangeAppDataPath")->click();
    });
    s.readSettingsFile();

    QCOMPARE(answerer.count(), 1);
    QCOMPARE(s.MAXDISPLAYLINES, 1234);
    // Pressing OK alone must not mark the folder as set, or the computed default would be fixed in
    // the file.
    QCOMPARE(s.appDataPathSet, chooseFolder);
    const QByteArray written = folder.read("settings.cfg");
    QVERIFY(written.startsWith("CHARACTERNAME=["));
    QVERIFY(written.contains("\nMAXDISPLAYLINES=[1234]  //"));
    QCOMPARE(written.contains("\nAPPDATAPATH=[D:/Game/] //Leave blank"), chooseFolder);
    // Without a chosen folder the key is absent altogether, not written with an empty value.
    QCOMPARE(written.contains("APPDATAPATH"), chooseFolder);
}

// Each row pairs a change to a fresh store with the lines that must differ from defaultFile
// because of it. Both sides are written out by hand, so a member written under the wrong key is
// caught.
void tst_settingsStore::writesFile_data()
{
    QTest::addColumn<storeChange>("change");
    QTest::addColumn<QStringList>("values"); // "KEY=value" replacing the default's value
    QTest::addColumn<QByteArray>("appDataLine");

    QTest::newRow("defaults") << storeChange([](settingsStore &) {}) << QStringList() << QByteArray();

    QStringList boolsOn;
    for (const QString &key : boolKeys)
        boolsOn << key + "=1";
    QTest::newRow("every bool on") << storeChange([](settingsStore &s) {
        s.PARSEPASTDAY = s.PARSECURRENTDAY = s.SHOWKILLINGBLOWSKILL = s.SEPERATECRITICALHITS = true;
        s.STARTALWAYSONTOP = s.SALESSOUND = s.SALESPOPUP = s.WHISPERSOUND = s.WHISPERPOPUP = true;
        s.STARTTRACKPLAYER = s.LOGONLOGOFFPOPUP = s.LOGONLOGOFFSOUND = true;
    }) << boolsOn << QByteArray();

    QTest::newRow("ints, dates and strings") << storeChange([](settingsStore &s) {
        s.MAXDISPLAYLINES = 501;
        s.LINESTOCLEARWHENFULL = 52;
        s.SALESTIME = 3;
        s.WHISPERTIME = 4;
        s.LOGONLOGOFFTIME = 6;
        s.SHOWEVENTSINXHOURS = 170;
        s.VOLUME = -5;
        s.CHARACTERNAME = "Sir [Hero]";
        // Written as it is, "[]"; the working folder takes its place only on reading.
        s.DEFAULTSAVEPATH = "";
        // The time of day is dropped: 13:30 on that day is expected as plain 2016-02-03.
        s.PARSEPASTDAYBEGIN = QDateTime(QDate(2016, 2, 3), QTime(13, 30));
        s.PRASEPASTDAYEND = QDateTime(QDate(2016, 12, 31), QTime(0, 0));
        s.MAINWINDOWSETTINGS = "a";
        s.MAPWINDOWSETTINGS = "b";
        s.EXPWINDOWSETTINGS = "c";
        s.STATSWINDOWSETTINGS = "d";
        s.CLOCKWINDOWSETTINGS = "e";
        s.COMBATWINDOWSETTINGS = "f";
        s.APPDATAPATH = "D:/Not/Set/"; // not written without appDataPathSet
    })
                                             << QStringList{"MAXDISPLAYLINES=501",
                                                            "LINESTOCLEARWHENFULL=52",
                                                            "SALESTIME=3",
                                                            "WHISPERTIME=4",
                                                            "LOGONLOGOFFTIME=6",
                                                            "SHOWEVENTSINXHOURS=170",
                                                            "VOLUME=-5",
                                                            "CHARACTERNAME=Sir [Hero]",
                                                            "DEFAULTSAVEPATH=",
                                                            "PARSEPASTDAYBEGIN=2016-02-03",
                                                            "PRASEPASTDAYEND=2016-12-31",
                                                            "MAINWINDOWSETTINGS=a",
                                                            "MAPWINDOWSETTINGS=b",
                                                            "EXPWINDOWSETTINGS=c",
                                                            "STATSWINDOWSETTINGS=d",
                                                            "CLOCKWINDOWSETTINGS=e",
                                                            "COMBATWINDOWSETTINGS=f"}
                                             << QByteArray();

    QTest::newRow("game folder set") << storeChange([](settingsStore &s) {
        s.APPDATAPATH = "D:/Game/";
        s.appDataPathSet = true;
    }) << QStringList() << "APPDATAPATH=[D:/Game/]" + appDataPathComment;
}

// Builds the whole expected file and compares every byte, comments and blank lines included.
void tst_settingsStore::writesFile()
{
    QFETCH(storeChange, change);
    QFETCH(QStringList, values);
    QFETCH(QByteArray, appDataLine);

    QByteArray expected = defaultFileWith(values);
    if (!appDataLine.isEmpty()) {
        // The search finds the line break in front of DEFAULTSAVEPATH; the first + 1 steps past
        // it, so the next break found is the one ending that line, and the second + 1 gives the
        // start of the line after it. The APPDATAPATH line belongs there.
        const int afterSavePath = expected.indexOf('\n', expected.indexOf("\nDEFAULTSAVEPATH=[") + 1) + 1;
        expected.insert(afterSavePath, appDataLine + "\n");
    }

    workingFolder folder;
    // An existing file has to be replaced, not added to.
    folder.write("settings.cfg", "an older file, longer than nothing\n");
    settingsStore s;
    change(s);
    s.writeSettingsFile();
    QCOMPARE(folder.read("settings.cfg"), expected);
}

void tst_settingsStore::roundTrip_data()
{
    QTest::addColumn<storeChange>("change");
    QTest::newRow("defaults") << storeChange([](settingsStore &) {});
    QTest::newRow("every member set") << storeChange(fillEveryMember);
}

// Writes one store and reads the file into a second, fresh one. The version line just written
// matches, so no dialog may open, and all members compared as text must agree.
void tst_settingsStore::roundTrip()
{
    QFETCH(storeChange, change);

    workingFolder folder;
    settingsStore written;
    change(written);
    written.writeSettingsFile();

    settingsStore read;
    dialogAnswerer answerer(dialogAnswerer::pressCancel);
    read.readSettingsFile();
    QCOMPARE(answerer.count(), 0);
    QCOMPARE(storeFields(read), storeFields(written));
}

void tst_settingsStore::failedWriteKeepsPreviousFile()
{
    workingFolder folder;
    const QByteArray previous = "VERSION=[0.5.1]\nCHARACTERNAME=[Hero]\n";
    folder.write("settings.cfg", previous);
    settingsStore s;

    // A file size limit makes the write break off part way, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit fails with an error; by default the signal
    // would end the test program.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // 100 bytes do not hold even the first two lines of the file. Only the soft limit is lowered,
    // because an ordinary process may raise that one again but not the hard one.
    small.rlim_cur = 100;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    s.writeSettingsFile();
    // The limit holds for the whole process, so it is lifted before the checks, which return early
    // when they fail.
    setrlimit(RLIMIT_FSIZE, &old);

    QCOMPARE(folder.read("settings.cfg"), previous);
    // A part-written file left beside the old one under another, unhidden name would show up in
    // this list.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"settings.cfg"});

    // Where no file can be made at all, the write does nothing.
    QVERIFY(QFile::remove(folder.filePath("settings.cfg")));
    // A folder takes the file's name, so the write has nothing it could replace; the folder must
    // still be there afterwards.
    QVERIFY(QDir().mkdir(folder.filePath("settings.cfg")));
    s.writeSettingsFile();
    QVERIFY(QFileInfo(folder.filePath("settings.cfg")).isDir());
}

// The dialogs need a QApplication, which QTEST_MAIN creates when the build uses Qt Widgets. The
// moc output is included below because the Q_OBJECT class stands in a source file, not in a
// header.
QTEST_MAIN(tst_settingsStore)
#include "tst_settingsstore.moc"
