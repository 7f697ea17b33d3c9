// The configuration file helpers, the autostart entry and the settings
// window over real INI and .desktop files.
#include "core/FormatHelper.h"
#include "core/IniHelper.h"
#include "engine/Playback.h"
#include "engine/PowerSchedule.h"
#include "gui/DateTimeEntry.h"
#include "gui/MyHelper.h"
#include "gui/TApplication.h"
#include "gui/ufrmMain.h"
#include "gui/ufrmSetting.h"
#include "platform/AppFolder.h"
#include "platform/Autostart.h"
#include "platform/Clock.h"
#include "platform/SnapcastStream.h"
#include "tests/BoxAnswerer.h"
#include "tests/Controls.h"
#include "tests/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <sys/stat.h>

namespace {

// Returns the whole file, or an empty array when it cannot be opened. A missing file therefore
// compares equal to an empty expected text, which writeRefused relies on for its no-file row.
QByteArray ReadFile(const QString &AFile)
{
    QFile file(AFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A temporary config home for the autostart entry.
struct TConfigHome
{
    // Removed with its contents when the TConfigHome goes out of scope.
    QTemporaryDir Dir;
    // Points XDG_CONFIG_HOME at the temporary folder, so every autostart entry written while the
    // object lives lands under it instead of the user's real configuration.
    TConfigHome() { qputenv("XDG_CONFIG_HOME", Dir.path().toUtf8()); }
    // The full path at which the tests expect the autostart entry to appear under that folder.
    QString Entry() const { return Dir.path() + "/autostart/keltoTimingPlayMusic.desktop"; }
};

// Permission bits for a file or folder; false when they cannot be set.
bool SetMode(const QString &APath, mode_t AMode)
{
    // chmod returns 0 on success. QFile::encodeName turns the QString into the local file-name
    // bytes the C call needs.
    return chmod(QFile::encodeName(APath).constData(), AMode) == 0;
}

// The files in the Data folder: a temporary file left behind shows up here.
QStringList DataFiles(const TProgramFolder &AFolder)
{
    // Hidden is included so a dot-named leftover is listed too. Folders are not listed, so only
    // stray files make a comparison against {"Config.ini"} fail.
    return QDir(AFolder.DataPath()).entryList(QDir::Files | QDir::Hidden);
}

// Put in front of file texts in the BOM rows; the reader must skip it and the writer must keep it.
const QByteArray cBom = QByteArrayLiteral("\xEF\xBB\xBF");
// "你好=1" in the Chinese code page of older Windows: not UTF-8.
const QByteArray cGbkLine = QByteArrayLiteral("\xC4\xE3\xBA\xC3=1");
// A default that no row's file holds, so getting it back means the key was not found or the file
// was refused.
const QString cNone = QStringLiteral("<none>");
// The three reasons are compared with IniLastError and the settings window's message as exact
// text.
const QString cReasonNotUtf8 = QStringLiteral("配置文件非UTF-8编码");
const QString cReasonReadOnly = QStringLiteral("配置文件是只读的");
const QString cReasonFolderReadOnly = QStringLiteral("配置文件夹不可写入");

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the slot of the same
// name. The class is declared here with Q_OBJECT, so the moc output is included at the end of the
// file.
class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    // The rows show that any nonzero integer, hex with 0x included, reads as true and zero as
    // false. A non-integer, empty or missing value yields the default: "yes" gives false with a
    // false default and true with a true one.
    void readBool_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<bool>("expected");
        QTest::newRow("-1") << QByteArray("Flag=-1") << false << true;
        QTest::newRow("1") << QByteArray("Flag=1") << false << true;
        QTest::newRow("0") << QByteArray("Flag=0") << true << false;
        QTest::newRow("hex") << QByteArray("Flag=0x10") << false << true;
        QTest::newRow("hex zero") << QByteArray("Flag=0x0") << true << false;
        QTest::newRow("yes is no integer") << QByteArray("Flag=yes") << false << false;
        QTest::newRow("yes keeps a true default") << QByteArray("Flag=yes") << true << true;
        QTest::newRow("spaces and case") << QByteArray("  flag   =   1  ") << false << true;
        QTest::newRow("empty") << QByteArray("Flag=") << true << true;
        QTest::newRow("missing") << QByteArray("Other=1") << false << false;
    }
    void readBool()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, defaultValue);
        QFETCH(bool, expected);
        // A fresh folder for each row, so the rows cannot see each other's files.
        TProgramFolder folder(false);
        // The section is written as [MAIN] with CRLF while the read asks for "Main", so every row
        // also checks that section lookup ignores case.
        folder.WriteConfig("[MAIN]\r\n" + line + "\r\n");
        QCOMPARE(IniReadBool("Main", "Flag", defaultValue, folder.ConfigFile()), expected);
    }

    // A one-digit hour and a missing seconds part are accepted. Empty text, an out-of-range hour
    // and words all give back the default 01:02:03 passed by readTime.
    void readTime_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QTime>("expected");
        QTest::newRow("as written") << QByteArray("07:30:00") << QTime(7, 30, 0);
        QTest::newRow("one-digit hour") << QByteArray("7:30:05") << QTime(7, 30, 5);
        QTest::newRow("no seconds") << QByteArray("22:15") << QTime(22, 15, 0);
        QTest::newRow("empty") << QByteArray("") << QTime(1, 2, 3);
        QTest::newRow("not a time") << QByteArray("25:00:00") << QTime(1, 2, 3);
        QTest::newRow("words") << QByteArray("noon") << QTime(1, 2, 3);
    }
    void readTime()
    {
        QFETCH(QByteArray, value);
        QFETCH(QTime, expected);
        TProgramFolder folder(false);
        // LF line endings here, against the CRLF used in readBool.
        folder.WriteConfig("[Main]\nShutTime1=" + value + "\n");
        QCOMPARE(IniReadTime("Main", "ShutTime1", folder.ConfigFile(), QTime(1, 2, 3)), expected);
    }

    // A write keeps the other keys and sections, updates a key written in
    // another case, and never creates the Data folder.
    void writes()
    {
        TProgramFolder folder(false);
        // The file does not exist yet, so the read falls back to its default.
        QCOMPARE(IniReadString("Main", "Missing", "default", folder.ConfigFile()),
                 QStringLiteral("default"));
        // This write creates the file, inside the Data folder that already exists.
        QVERIFY(IniWriteString("Main", "Autorun", "-1", folder.ConfigFile()));
        QCOMPARE(IniReadString("Main", "Autorun", "", folder.ConfigFile()), QStringLiteral("-1"));
        // Replaces the whole file: the upper-case section and key and an unrelated section test
        // the in-place update.
        folder.WriteConfig("[Other]\nKeep=yes\n[main]\nSHUTDOWN1 = 0\nDbKey=mub&kre\n");
        QVERIFY(IniWriteString("Main", "Shutdown1", "-1", folder.ConfigFile()));
        QVERIFY(IniWriteString("Main", "ShutTime1", "07:30:00", folder.ConfigFile()));
        QCOMPARE(IniReadString("Other", "Keep", "", folder.ConfigFile()), QStringLiteral("yes"));
        QCOMPARE(IniReadString("Main", "DbKey", "", folder.ConfigFile()),
                 QStringLiteral("mub&kre"));
        QVERIFY(IniReadBool("Main", "Shutdown1", false, folder.ConfigFile()));
        // Exactly one occurrence, in any case, means the existing SHUTDOWN1 line was rewritten
        // rather than a second Shutdown1 line being appended.
        QCOMPARE(
            QString::fromUtf8(ReadFile(folder.ConfigFile())).count("hutdown1", Qt::CaseInsensitive),
            1);
        // Called without a default; the stored 07:30:00 must read back in full.
        QCOMPARE(IniReadTime("Main", "ShutTime1", folder.ConfigFile()), QTime(7, 30, 0));

        // Judging by the check below, this folder has no Data folder, so the write has nowhere to
        // go.
        TProgramFolder bare(false, false);
        QVERIFY(!IniWriteString("Main", "Autorun", "0", bare.ConfigFile()));
        // IniLastError keeps the reason of the failed write and is compared as exact text.
        QCOMPARE(IniLastError(), QStringLiteral("配置文件夹不存在"));
        // A refused write must not create the missing folder as a side effect.
        QVERIFY(!QFile::exists(bare.DataPath()));
    }

    // One write of "Key=Value" to section Main changes the bytes of its own
    // line, or adds one line (and a section header), and nothing else; the
    // value reads back as written. A null "before" stands for a missing
    // file. A refused write leaves the file as it was.
    void writeKeepsFile_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("reason");
        // The UTF-8 bytes of the Chinese part of the database-key row, needed because the expected
        // file is built as bytes while the entry is a QString.
        const QByteArray chinese = QStringLiteral("青禾").toUtf8();
        QTest::newRow("comments and blank lines")
            << QByteArray("; Player\n\n[Main]\n; power\nShutdown1=0\n\n; end\n\n[Other]\nKeep=1\n")
            << "Shutdown1=-1"
            << QByteArray("; Player\n\n[Main]\n; power\nShutdown1=-1\n\n; end\n\n[Other]\nKeep=1\n")
            << QString();
        // A new key goes after the section's last line but before the blank line that separates
        // sections, and takes the file's CRLF ending.
        QTest::newRow("CRLF, key added after the section's last line")
            << QByteArray("[Main]\r\nAutorun=0\r\n\r\n[Other]\r\nKeep=1\r\n") << "Restart1=-1"
            << QByteArray("[Main]\r\nAutorun=0\r\nRestart1=-1\r\n\r\n[Other]\r\nKeep=1\r\n")
            << QString();
        // A comment counts as part of the section, so the new key is placed after it, not before
        // it.
        QTest::newRow("key added after a comment closing the section")
            << QByteArray("[Main]\nA=1\n; about Other\n\n[Other]\nB=2\n") << "C=3"
            << QByteArray("[Main]\nA=1\n; about Other\nC=3\n\n[Other]\nB=2\n") << QString();
        QTest::newRow("key added to an empty section")
            << QByteArray("[Main]\n[Other]\n") << "A=1" << QByteArray("[Main]\nA=1\n[Other]\n")
            << QString();
        QTest::newRow("BOM") << cBom + "[Main]\r\nAutorun=0\r\n"
                             << "Restart1=0" << cBom + "[Main]\r\nAutorun=0\r\nRestart1=0\r\n"
                             << QString();
        // With no Main section, a header and the key are appended, both with the file's CRLF.
        QTest::newRow("section added at the end")
            << QByteArray("[Other]\r\nKeep=1\r\n") << "Autorun=-1"
            << QByteArray("[Other]\r\nKeep=1\r\n[Main]\r\nAutorun=-1\r\n") << QString();
        // The key keeps its spelling and leading blanks. Only the value after "= " changes, and
        // the trailing blanks are dropped: "  shutdown1 = 0  " becomes "  shutdown1 = -1".
        QTest::newRow("key in other case keeps its spelling and blanks")
            << QByteArray("[MAIN]\n  shutdown1 = 0  \n") << "Shutdown1=-1"
            << QByteArray("[MAIN]\n  shutdown1 = -1\n") << QString();
        QTest::newRow("unknown keys and sections kept")
            << QByteArray("[Main]\nZeta=9\nShutdown1=0\nAlpha\n[Plugins]\nX=y\n") << "Shutdown1=-1"
            << QByteArray("[Main]\nZeta=9\nShutdown1=-1\nAlpha\n[Plugins]\nX=y\n") << QString();
        QTest::newRow("odd values of other keys kept")
            << QByteArray("[Main]\nNote=a,b;c\nPath=C:\\Music\\x.mp3\nTitle=\"q\"\nAutorun=0\n")
            << "Autorun=-1"
            << QByteArray("[Main]\nNote=a,b;c\nPath=C:\\Music\\x.mp3\nTitle=\"q\"\nAutorun=-1\n")
            << QString();
        QTest::newRow("list written as is") << QByteArray("[Main]\nNote=x\n") << "Note=a,b;c"
                                            << QByteArray("[Main]\nNote=a,b;c\n") << QString();
        QTest::newRow("path written as is")
            << QByteArray("[Main]\nPath=x\n") << "Path=C:\\Music\\x.mp3"
            << QByteArray("[Main]\nPath=C:\\Music\\x.mp3\n") << QString();
        // A value that starts and ends with a quote is wrapped in one more pair. The reader strips
        // exactly one pair, so "q" with its quotes comes back.
        QTest::newRow("quoted value kept in quotes")
            << QByteArray("[Main]\n") << "Title=\"q\"" << QByteArray("[Main]\nTitle=\"\"q\"\"\n")
            << QString();
        // Blanks at either end would be trimmed on reading, so the writer quotes the value to keep
        // them.
        QTest::newRow("blanks at the ends kept in quotes")
            << QByteArray("[Main]\n") << "Pad= x\t" << QByteArray("[Main]\nPad=\" x\t\"\n")
            << QString();
        // Semicolons, commas, backslashes, quotes, a later '=' and Chinese are written byte for
        // byte with no escaping.
        QTest::newRow("database key")
            << QByteArray("[Main]\r\nDbKey=mub&kre\r\nAutorun=0\r\n")
            << QStringLiteral("DbKey=k;e,y\\\"青禾'=x")
            << "[Main]\r\nDbKey=k;e,y\\\"" + chinese + "'=x\r\nAutorun=0\r\n"
            << QString();
        // The last line's missing line break is neither added nor removed.
        QTest::newRow("no final newline, key replaced")
            << QByteArray("[Main]\nA=1") << "A=2" << QByteArray("[Main]\nA=2") << QString();
        QTest::newRow("no final newline, key added")
            << QByteArray("[Main]\nA=1") << "B=2" << QByteArray("[Main]\nA=1\nB=2") << QString();
        // The added lines are joined with the line ending the file already uses, here CRLF.
        QTest::newRow("no final newline, section added")
            << QByteArray("[Other]\r\nA=1") << "B=2"
            << QByteArray("[Other]\r\nA=1\r\n[Main]\r\nB=2") << QString();
        // A key above the first header belongs to no section, so Main gets its own copy and the
        // stray line stays.
        QTest::newRow("key before any section left alone")
            << QByteArray("Autorun=0\n[Main]\nA=1\n") << "Autorun=-1"
            << QByteArray("Autorun=0\n[Main]\nA=1\nAutorun=-1\n") << QString();
        // Only the first of two equal keys is rewritten.
        QTest::newRow("first of two keys") << QByteArray("[Main]\nA=1\nA=2\n") << "A=3"
                                           << QByteArray("[Main]\nA=3\nA=2\n") << QString();
        // Sections match case-insensitively and only the first is used, so B is added there even
        // though the second [main] already has B.
        QTest::newRow("first of two sections")
            << QByteArray("[Main]\nA=1\n[main]\nB=2\n") << "B=3"
            << QByteArray("[Main]\nA=1\nB=3\n[main]\nB=2\n") << QString();
        // A missing file and an empty file both become a new Main section with CRLF endings.
        QTest::newRow("missing file")
            << QByteArray() << "Autorun=-1" << QByteArray("[Main]\r\nAutorun=-1\r\n") << QString();
        QTest::newRow("empty file") << QByteArray("") << "Autorun=-1"
                                    << QByteArray("[Main]\r\nAutorun=-1\r\n") << QString();
        // A line break in the value is refused, because written as is it would start another
        // section or key.
        QTest::newRow("line break in the value refused")
            << QByteArray("[Main]\nA=1\n") << "A=1\n[Other]\nB=2" << QByteArray("[Main]\nA=1\n")
            << QStringLiteral("设置项含有换行");
        // A file that is not valid UTF-8 is refused and left byte for byte as it was.
        QTest::newRow("not UTF-8") << "[Main]\r\n" + cGbkLine + "\r\nAutorun=0\r\n"
                                   << "Autorun=-1"
                                   << "[Main]\r\n" + cGbkLine + "\r\nAutorun=0\r\n"
                                   << cReasonNotUtf8;
    }
    void writeKeepsFile()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, entry);
        QFETCH(QByteArray, after);
        QFETCH(QString, reason);
        // section('=', 0, 0) is the text before the first '=', and section('=', 1) is everything
        // after it. Values that contain '=', such as the database key, keep their later '='.
        const QString key = entry.section('=', 0, 0);
        const QString value = entry.section('=', 1);
        TProgramFolder folder(false);
        // A null "before" writes nothing and leaves the file missing. An empty but non-null array
        // still creates a zero-byte file for the empty-file row.
        if (!before.isNull())
            folder.WriteConfig(before);
        // The write must succeed exactly when the row gives no reason.
        QCOMPARE(IniWriteString("Main", key, value, folder.ConfigFile()), reason.isEmpty());
        QCOMPARE(ReadFile(folder.ConfigFile()), after);
        // Only Config.ini may remain in the Data folder, with no temporary file left after a write
        // or a refusal.
        QCOMPARE(DataFiles(folder), QStringList{"Config.ini"});
        if (reason.isEmpty())
            QCOMPARE(IniReadString("Main", key, cNone, folder.ConfigFile()), value);
        else
            QCOMPARE(IniLastError(), reason);
    }

    // What a read finds; cNone is the default.
    void readRules_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected");
        // Longer than the 2047 characters a read returns, for the two cut rows.
        const QByteArray longValue(3000, 'x');
        // After blanks around the value are trimmed, one enclosing pair of quotes is removed. A
        // lone quote or quotes inside the value stay.
        QTest::newRow("quotes removed") << QByteArray("[Main]\nK=\"a b\"\n") << "a b";
        QTest::newRow("blanks inside quotes kept")
            << QByteArray("[Main]\nK= \"  a  \" \n") << "  a  ";
        QTest::newRow("one pair of quotes only") << QByteArray("[Main]\nK=\"\"a\"\"\n") << "\"a\"";
        QTest::newRow("a lone quote kept") << QByteArray("[Main]\nK=\"a\n") << "\"a";
        QTest::newRow("a quote alone") << QByteArray("[Main]\nK=\"\n") << "\"";
        QTest::newRow("quotes inside kept") << QByteArray("[Main]\nK=a \"b\" c\n") << "a \"b\" c";
        QTest::newRow("blanks around key and value")
            << QByteArray("[Main]\n \t K \t= \t v w \t \n") << "v w";
        QTest::newRow("empty value") << QByteArray("[Main]\nK=\n") << "";
        // A line whose first non-blank character is ';' is a comment, so only K=3 counts.
        QTest::newRow("comment is no key") << QByteArray("[Main]\n;K=1\n   ; K=2\nK=3\n") << "3";
        QTest::newRow("no inline comment") << QByteArray("[Main]\nK=1 ; one\n") << "1 ; one";
        QTest::newRow("no escapes")
            << QByteArray("[Main]\nK=C:\\Music\\x.mp3,a;b\\\n") << "C:\\Music\\x.mp3,a;b\\";
        QTest::newRow("section and key in any case") << QByteArray("[mAiN]\nk=1\n") << "1";
        // Keys match case-insensitively, and the first match wins.
        QTest::newRow("first key wins") << QByteArray("[Main]\nK=1\nk=2\n") << "1";
        // Only the first Main section is searched; a K in a later [main] is not found.
        QTest::newRow("only the first section of a name")
            << QByteArray("[Main]\nA=1\n[main]\nK=2\n") << cNone;
        QTest::newRow("key before any section") << QByteArray("K=1\n[Main]\nA=1\n") << cNone;
        QTest::newRow("key of another section")
            << QByteArray("[Main]\nA=1\n[Other]\nK=1\n") << cNone;
        QTest::newRow("line without '='") << QByteArray("[Main]\nK\n") << cNone;
        QTest::newRow("CRLF") << QByteArray("[Main]\r\nK=1\r\n") << "1";
        QTest::newRow("BOM") << cBom + "[Main]\nK=1\n"
                             << "1";
        QTest::newRow("no final newline") << QByteArray("[Main]\nK=1") << "1";
        QTest::newRow("Chinese") << "[Main]\nK=" + QStringLiteral("青禾").toUtf8() + "\n"
                                 << QStringLiteral("青禾");
        QTest::newRow("cut at 2047") << "[Main]\nK=" + longValue + "\n" << QString(2047, 'x');
        // The quotes are stripped first, so the 2047 characters kept are all 'x'.
        QTest::newRow("quotes removed before the cut") << "[Main]\nK=\"" + longValue + "\"\n"
                                                       << QString(2047, 'x');
        // A file that is not UTF-8 yields the default even though K=1 is plainly there.
        QTest::newRow("not UTF-8") << "[Main]\n" + cGbkLine + "\nK=1\n" << cNone;
    }
    void readRules()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        TProgramFolder folder(false);
        folder.WriteConfig(text);
        QCOMPARE(IniReadString("Main", "K", cNone, folder.ConfigFile()), expected);
    }

    // Where the file or its folder is read-only the write fails, says why
    // and leaves the file whole: no rename over a read-only file, no direct
    // write when no temporary file can be made. Modes are octal; -1 means no
    // file.
    void writeRefused_data()
    {
        // Each row pairs a Config.ini mode (octal, -1 for no file) with a Data folder mode.
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only file") << 0444 << 0777 << cReasonReadOnly;
        // 0755 is the folder mode these rows expect to refuse the write done under
        // TAsUnprivileged; 0777 is the one they expect to allow it.
        QTest::newRow("read-only folder, writable file") << 0666 << 0755 << cReasonFolderReadOnly;
        QTest::newRow("read-only folder, no file") << -1 << 0755 << cReasonFolderReadOnly;
        QTest::newRow("both writable") << 0666 << 0777 << QString();
    }
    void writeRefused()
    {
        QFETCH(int, fileMode);
        QFETCH(int, folderMode);
        QFETCH(QString, reason);
        TProgramFolder folder(false);
        const QByteArray before("; kept\r\n[Main]\r\nAutorun=0\r\n");
        // The program folder gets the same mode in every row, so only the file and Data modes
        // differ.
        QVERIFY(SetMode(folder.Path(), 0755));
        if (fileMode >= 0) {
            folder.WriteConfig(before);
            // The file is written before its mode is set, so a 0444 row still starts with the
            // known contents.
            QVERIFY(SetMode(folder.ConfigFile(), mode_t(fileMode)));
        }
        // Set last, after the setup has written the file into the folder.
        QVERIFY(SetMode(folder.DataPath(), mode_t(folderMode)));
        bool written = false;
        QString error;
        {
            TAsUnprivileged nobody;
            written = IniWriteString("Main", "Autorun", "-1", folder.ConfigFile());
            error = IniLastError();
        }
        QCOMPARE(written, reason.isEmpty());
        if (reason.isEmpty()) {
            QCOMPARE(ReadFile(folder.ConfigFile()),
                     QByteArray("; kept\r\n[Main]\r\nAutorun=-1\r\n"));
        } else {
            QCOMPARE(error, reason);
            // After a refusal the file holds its old bytes, or stays missing in the no-file row.
            QCOMPARE(ReadFile(folder.ConfigFile()), fileMode >= 0 ? before : QByteArray());
            QCOMPARE(QFile::exists(folder.ConfigFile()), fileMode >= 0);
        }
        // Neither success nor refusal may leave a temporary file; the no-file row must end with no
        // files at all.
        QCOMPARE(DataFiles(folder), fileMode >= 0 ? QStringList{"Config.ini"} : QStringList());
    }

    // A save that cannot be written says so, and why, instead of success.
    void windowSaveFails_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only file")
            << QByteArray("[Main]\r\nAutorun=0\r\n") << 0444 << cReasonReadOnly;
        QTest::newRow("not UTF-8") << "[Main]\r\n" + cGbkLine + "\r\n" << 0666 << cReasonNotUtf8;
    }
    void windowSaveFails()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, fileMode);
        QFETCH(QString, reason);
        TProgramFolder folder(false);
        TConfigHome home;
        // The fixed clock gives the time shown in the message, 07:29:00.
        TFixedClock clock(QDateTime(QDate(2017, 5, 1), QTime(7, 29, 0)));
        folder.WriteConfig(text);
        QVERIFY(SetMode(folder.Path(), 0755));
        QVERIFY(SetMode(folder.DataPath(), 0777));
        // The folders are writable, so only the file mode or its encoding can make the save fail.
        QVERIFY(SetMode(folder.ConfigFile(), mode_t(fileMode)));
        TfrmSetting setting(folder.Context(clock), nullptr);
        setting.show();
        // One box is changed so that the save has something to write.
        Control<QCheckBox>(&setting, "chkShutdown1")->setChecked(true);
        {
            TAsUnprivileged nobody;
            QTest::mouseClick(Control<QPushButton>(&setting, "btnSave"), Qt::LeftButton);
        }
        // The failure message is the prompt prefix, the clock's time through TimeToStr, the
        // failure words and then the same reason IniLastError gives.
        QCOMPARE(Control<QLabel>(&setting, "lblMsg")->text(),
                 "提示: " + TimeToStr(QTime(7, 29, 0)) + QStringLiteral(" 设置保存失败：") +
                     reason);
        QVERIFY(
            !Control<QLabel>(&setting, "lblMsg")->text().contains(QStringLiteral("设置保存成功")));
        // The failed save leaves the file exactly as written.
        QCOMPARE(ReadFile(folder.ConfigFile()), text);
    }

    // The autostart entry starts the executable, quoted, under the
    // program's name, and passes the validator; removing it deletes the
    // file. An installed program's entry starts the launcher on PATH.
    void autostartEntry_data()
    {
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QString>("path");
        // In Exec the path is wrapped in double quotes, and '"' and '$' get a backslash that the
        // desktop entry format then doubles. So each becomes \\" or \\$ in the file. Path holds
        // the folder unescaped.
        QTest::newRow("own folder with odd characters")
            << "/opt/青禾 \"music\"/$bin/TimingPlayMusic"
            << "\"/opt/青禾 \\\\\"music\\\\\"/\\\\$bin/TimingPlayMusic\""
            << "/opt/青禾 \"music\"/$bin";
        // A plain path only gets the surrounding quotes.
        QTest::newRow("installed") << "/usr/bin/timingplaymusic"
                                   << "\"/usr/bin/timingplaymusic\""
                                   << "/usr/bin";
    }
    void autostartEntry()
    {
        QFETCH(QString, exe);
        QFETCH(QString, exec);
        QFETCH(QString, path);
        TConfigHome home;
        // RegWriteString with these names writes the entry under the XDG_CONFIG_HOME set by
        // TConfigHome; the last argument becomes Name.
        QVERIFY(
            RegWriteString(cRunKey, cRunValueName, exe, QStringLiteral("青禾定时播放音乐软件")));
        const QString text = QString::fromUtf8(ReadFile(home.Entry()));
        // The entry is compared as whole text, so key order and the final line break are fixed.
        QCOMPARE(text,
                 "[Desktop Entry]\nType=Application\nName=青禾定时播放音乐软件\nExec=" + exec +
                     "\nPath=" + path + "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
        // Needs desktop-file-validate on PATH; without it the process never runs, waitForFinished
        // returns false and the test fails.
        QProcess validate;
        validate.start("desktop-file-validate", {home.Entry()});
        QVERIFY(validate.waitForFinished(10000));
        QCOMPARE(validate.exitCode(), 0);
        QVERIFY(RegDeleteValue(cRunKey, cRunValueName));
        QVERIFY(!QFile::exists(home.Entry()));
        // A second delete reports false because there is no entry left to remove.
        QVERIFY(!RegDeleteValue(cRunKey, cRunValueName));
    }

    // With no file: every box unchecked, every time 00:00:00 and disabled.
    void windowWithoutFile()
    {
        TProgramFolder folder(false);
        // Context is built without a clock here, so no particular time is set up for this test.
        TfrmSetting setting(folder.Context(), nullptr);
        setting.show();
        QVERIFY(!Control<QCheckBox>(&setting, "chkAutorun")->isChecked());
        // The three slots share one naming scheme: "1" yields chkShutdown1, tpShutdown1,
        // chkRestart1 and tpRestart1.
        for (const QString slot : {"1", "2", "3"}) {
            QVERIFY(!Control<QCheckBox>(&setting, "chkShutdown" + slot)->isChecked());
            auto *shutdownTime = Control<TTimeEntry>(&setting, "tpShutdown" + slot);
            QVERIFY(!shutdownTime->isEnabled());
            QCOMPARE(shutdownTime->time(), QTime(0, 0, 0));
            QVERIFY(!Control<QCheckBox>(&setting, "chkRestart" + slot)->isChecked());
            QVERIFY(!Control<TTimeEntry>(&setting, "tpRestart" + slot)->isEnabled());
        }
        // The window size is compared as an exact pixel size.
        QCOMPARE(setting.size(), QSize(404, 403));
        // Every control has the window's font, the time boxes with their own
        // style sheet too.
        for (const QWidget *control : setting.findChildren<QWidget *>())
            QVERIFY2(control->font().family() == QStringLiteral("Tahoma") &&
                         control->font().pixelSize() == 13,
                     qPrintable(control->objectName()));
        QCOMPARE(Control<QCheckBox>(&setting, "chkShutdown1")->text(),
                 QStringLiteral("定时关机1  (24小时制):"));
        QCOMPARE(Control<QCheckBox>(&setting, "chkRestart3")->text(),
                 QStringLiteral("定时重启3  (24小时制):"));
        QCOMPARE(Control<QLabel>(&setting, "lblMsg")->text(), QStringLiteral("提示: -"));
        // The tip speaks of this system: the desktop's autostart entry and
        // the right to power off.
        QCOMPARE(Control<QLabel>(&setting, "lbl1")->text(),
                 QStringLiteral("提示: 开机自动启动写在桌面的“自动启动”项中；\r\n"
                                "定时关机、重启要有关机的权限，没有权限时会说明原因。"));
        // Tab order: the first restart slot, then Save and Cancel.
        const auto next = [](QWidget *AWidget) {
            // Widgets inside AWidget, such as a time entry's own child controls, are skipped. The
            // step then lands on the next widget outside it in the focus chain.
            QWidget *w = AWidget->nextInFocusChain();
            while (AWidget->isAncestorOf(w))
                w = w->nextInFocusChain();
            return w;
        };
        auto *save = Control<QPushButton>(&setting, "btnSave");
        auto *close = Control<QPushButton>(&setting, "btnClose");
        // The chain runs restart slot 1, Save, Cancel, then restart slot 2, so the buttons sit
        // between the first and second slots.
        QCOMPARE(next(Control<TTimeEntry>(&setting, "tpRestart1")), save);
        QCOMPARE(next(save), close);
        QCOMPARE(next(close), Control<QCheckBox>(&setting, "chkRestart2"));
    }

    // Save writes the thirteen keys, the autostart entry and the message,
    // and the main window takes the new schedule at once.
    void save()
    {
        TProgramFolder folder;
        TConfigHome home;
        TFixedClock clock(QDateTime(QDate(2017, 5, 1), QTime(7, 29, 0)));
        {
            TfrmMain frm(folder.Context(clock));
            QVERIFY(ShowLoaded(frm));
            QStringList commands;
            // Power commands are collected instead of run, and each one reports completion at once
            // with an empty string.
            frm.PowerSchedule()->RunCommand = [&](const QString &ACommand,
                                                  std::function<void(const QString &)> ADone) {
                commands << ACommand;
                ADone(QString());
            };
            TBoxAnswerer boxes;
            // The next question box gets Yes as its answer.
            boxes.Queue(QMessageBox::Yes);
            TfrmSetting *setting = frm.Setting();
            setting->show();
            Control<QCheckBox>(setting, "chkAutorun")->setChecked(true);
            Control<QCheckBox>(setting, "chkShutdown2")->setChecked(true);
            // Checking a slot's box enables its time entry.
            QVERIFY(Control<TTimeEntry>(setting, "tpShutdown2")->isEnabled());
            Control<TTimeEntry>(setting, "tpShutdown2")->setTime(QTime(7, 30, 0));
            // The time is set while Restart3 stays unchecked, so RestTime3 is saved but no restart
            // is scheduled.
            Control<TTimeEntry>(setting, "tpRestart3")->setTime(QTime(23, 0, 5));
            QTest::mouseClick(Control<QPushButton>(setting, "btnSave"), Qt::LeftButton);
            QCOMPARE(Control<QLabel>(setting, "lblMsg")->text(),
                     QStringLiteral("提示: 07:29:00 设置保存成功！"));
            QVERIFY(setting->isVisible());
            const QString ini = QString::fromUtf8(ReadFile(folder.ConfigFile()));
            // Nine of the saved keys are checked as "key=value" substrings of the file.
            for (const char *line :
                 {"Autorun=-1", "Shutdown1=0", "Shutdown2=-1", "Shutdown3=0", "ShutTime1=00:00:00",
                  "ShutTime2=07:30:00", "Restart1=0", "Restart3=0", "RestTime3=23:00:05"})
                QVERIFY2(ini.contains(QString::fromLatin1(line)), line);
            const QString entry = QString::fromUtf8(ReadFile(home.Entry()));
            // The entry must start the running program's own executable, quoted the same way as in
            // autostartEntry.
            QVERIFY(entry.contains("Exec=" + DesktopExecQuote(AppExeName()) + '\n'));
            QVERIFY(entry.contains(QStringLiteral("Name=青禾定时播放音乐软件\n")));

            // A shutdown saved for the next minute fires then, with no restart.
            clock.SetNow(QDateTime(QDate(2017, 5, 1), QTime(7, 30, 0)));
            frm.tmrShutdownTimer();
            // Exactly one command: the shutdown; RestTime3 causes nothing because its box was
            // unchecked.
            QCOMPARE(commands, (QStringList{"shutdown -s -f"}));
            // The question opens once the tick has returned.
            QTRY_COMPARE(boxes.Seen.size(), 1);
            QCOMPARE(boxes.Seen[0].Text,
                     QStringLiteral("您设置了【定时关机】功能\n\n电脑将在【一分钟内关闭】\n\n"
                                    "如须取消这次关机操作，请选择【否】 "));

            // Unchecked, Save removes the entry and writes "0".
            Control<QCheckBox>(setting, "chkAutorun")->setChecked(false);
            QTest::mouseClick(Control<QPushButton>(setting, "btnSave"), Qt::LeftButton);
            QVERIFY(!QFile::exists(home.Entry()));
            QVERIFY(QString::fromUtf8(ReadFile(folder.ConfigFile())).contains("Autorun=0"));
            // The second save raises no new box, so the count stays at one.
            QCOMPARE(boxes.Seen.size(), 1);
        }
    }

    // The fade-out of music cut at its end time: read from the file (the
    // default when it says nothing readable) at start and again when the
    // settings are saved.
    void fadeOutSetting_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<int>("seconds");
        // Missing, non-numeric and too-long values all fall back to 3 seconds; 0 is kept and means
        // no fade.
        QTest::newRow("no entry") << QByteArray() << 3;
        QTest::newRow("five seconds") << QByteArray("[Main]\r\nFadeOutSeconds=5\r\n") << 5;
        QTest::newRow("off") << QByteArray("[Main]\r\nFadeOutSeconds=0\r\n") << 0;
        QTest::newRow("not a number") << QByteArray("[Main]\r\nFadeOutSeconds=slow\r\n") << 3;
        QTest::newRow("too long") << QByteArray("[Main]\r\nFadeOutSeconds=99\r\n") << 3;
    }
    void fadeOutSetting()
    {
        QFETCH(QByteArray, config);
        QFETCH(int, seconds);
        TProgramFolder folder;
        TConfigHome home;
        // The no-entry row writes no file at all.
        if (!config.isEmpty())
            folder.WriteConfig(config);
        TfrmMain frm(folder.Context());
        QVERIFY(ShowLoaded(frm));
        // Playback keeps milliseconds: 5 seconds in the file gives 5000.
        QCOMPARE(frm.Playback()->FadeOutMs, seconds * 1000);
        // The file is changed after the main window has started, so the value 7 can only reach the
        // window by being read when it is shown.
        QVERIFY(IniWriteString("Main", "FadeOutSeconds", "7", folder.ConfigFile()));
        TfrmSetting *setting = frm.Setting();
        setting->show();
        // The window shows what the file says and saves what the user sets.
        auto *box = Control<QSpinBox>(setting, "spnFadeOut");
        QCOMPARE(box->value(), 7);
        // Saving applies the shown 7 to playback at once, giving 7000.
        QTest::mouseClick(Control<QPushButton>(setting, "btnSave"), Qt::LeftButton);
        QCOMPARE(frm.Playback()->FadeOutMs, 7000);
        box->setFocus();
        box->selectAll();
        // With all the text selected, typing "12" replaces it. Save then commits 12, which reaches
        // playback as 12000 and the file as "12".
        QTest::keyClicks(box, "12");
        QTest::mouseClick(Control<QPushButton>(setting, "btnSave"), Qt::LeftButton);
        QCOMPARE(frm.Playback()->FadeOutMs, 12000);
        QCOMPARE(IniReadString("Main", "FadeOutSeconds", "", folder.ConfigFile()),
                 QStringLiteral("12"));
        box->setValue(0);
        // The value 0 is shown as text instead of a number.
        QCOMPARE(box->text(), QStringLiteral("不淡出"));
        QTest::mouseClick(Control<QPushButton>(setting, "btnSave"), Qt::LeftButton);
        QCOMPARE(frm.Playback()->FadeOutMs, 0);
    }

    // The sound output: the window lists the default and SDL's outputs and
    // selects the one the file names, an unplugged one kept as chosen; the
    // player takes the choice at start and after Save.
    void outputChoice_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("device");
        // An empty device name stands for the default output, whether the key is missing or empty.
        QTest::newRow("no entry") << QByteArray() << "系统默认输出"
                                  << "";
        QTest::newRow("empty entry") << QByteArray("[Main]\r\nAudioDevice=\r\n") << "系统默认输出"
                                     << "";
        // SDL's dummy driver lists its one output under this name.
        QTest::newRow("listed output")
            << QByteArray("[Main]\r\nAudioDevice=System audio output device\r\n")
            << "System audio output device"
            << "System audio output device";
        // The blanks around the value are trimmed on reading, while '=' and ';' inside the name
        // are kept. The list shows the name with a suffix, and the player gets the bare name.
        QTest::newRow("unplugged output")
            << QString("[Main]\r\nAudioDevice= USB 音箱 = 教学楼;2 \r\n").toUtf8()
            << "USB 音箱 = 教学楼;2（未连接）"
            << "USB 音箱 = 教学楼;2";
    }
    void outputChoice()
    {
        QFETCH(QByteArray, config);
        QFETCH(QString, shown);
        QFETCH(QString, device);
        TProgramFolder folder;
        TConfigHome home;
        if (!config.isEmpty())
            folder.WriteConfig(config);
        TfrmMain frm(folder.Context());
        QVERIFY(ShowLoaded(frm));
        // The player takes the device from the file when the main window starts.
        QCOMPARE(frm.Playback()->Player().OutputDevice(), device);
        TfrmSetting *setting = frm.Setting();
        setting->show();
        auto *list = Control<QComboBox>(setting, "cbbOutput");
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        // The default output is always the first item.
        QCOMPARE(items.value(0), QStringLiteral("系统默认输出"));
        QVERIFY2(items.contains(QStringLiteral("System audio output device")),
                 qPrintable(items.join('|')));
        // An unplugged output is added to the list exactly once.
        QCOMPARE(items.count(shown), 1);
        QCOMPARE(list->currentText(), shown);

        // Saved as it is, the choice stays, unplugged or not.
        QTest::mouseClick(Control<QPushButton>(setting, "btnSave"), Qt::LeftButton);
        // The saved value is the bare device name, empty for the default.
        QCOMPARE(IniReadString("Main", "AudioDevice", "<none>", folder.ConfigFile()), device);
        setting->close();
        setting->show();
        // Closing and reopening the window shows the same choice.
        QCOMPARE(list->currentText(), shown);

        // Another output chosen and saved: the file and the player have it.
        const int other =
            list->findText(device.isEmpty() ? QStringLiteral("System audio output device")
                                            : QStringLiteral("系统默认输出"));
        QVERIFY(other >= 0);
        list->setCurrentIndex(other);
        QTest::mouseClick(Control<QPushButton>(setting, "btnSave"), Qt::LeftButton);
        // The device name is stored in the item's data, and the default's data reads as an empty
        // string.
        const QString now = list->currentData().toString();
        QCOMPARE(now, device.isEmpty() ? QStringLiteral("System audio output device") : QString());
        QCOMPARE(IniReadString("Main", "AudioDevice", "<none>", folder.ConfigFile()), now);
        QCOMPARE(frm.Playback()->Player().OutputDevice(), now);
        // The Part's keys are still written beside it.
        QVERIFY(QString::fromUtf8(ReadFile(folder.ConfigFile())).contains("RestTime3=00:00:00"));
    }

    // The network broadcast as an output: picked from the list, its server
    // asked for and checked, saved in a section of its own while the local
    // output stays the one it falls back to.
    void networkOutput()
    {
        TProgramFolder folder;
        TConfigHome home;
        // Starts from a local output, which must remain the fallback when the network output is
        // picked.
        folder.WriteConfig("[Main]\r\nAudioDevice=System audio output device\r\n");
        TfrmMain frm(folder.Context());
        QVERIFY(ShowLoaded(frm));
        QCOMPARE(frm.Playback()->Player().NetworkStream(), nullptr);
        TfrmSetting *setting = frm.Setting();
        setting->show();
        auto *list = Control<QComboBox>(setting, "cbbOutput");
        // The network item is the last one in the list.
        const int network = list->count() - 1;
        QCOMPARE(list->itemText(network), QStringLiteral("网络广播（127.0.0.1）"));
        QCOMPARE(list->currentText(), QStringLiteral("System audio output device"));

        // Picked, then cancelled: the list goes back.
        QTimer::singleShot(0, [] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog && dialog->objectName() == "frmNetwork");
            dialog->reject();
        });
        list->setCurrentIndex(network);
        // setCurrentIndex does not emit activated, which only a user pick sends, so the signal is
        // emitted by hand.
        emit list->activated(network);
        QCOMPARE(list->currentText(), QStringLiteral("System audio output device"));

        // Picked with an address the rules refuse, then a good one.
        QString refused;
        // Inside the dialog: a refused host keeps the dialog open with a message, which is stored
        // in refused. Then a good host and a 300 ms buffer are accepted.
        QTimer::singleShot(0, [&refused] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto *host = dialog->findChild<QLineEdit *>("edtHost");
            host->setText("bell;reboot");
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            buttons->button(QDialogButtonBox::Ok)->click();
            QVERIFY(dialog->isVisible());
            refused = dialog->findChild<QLabel *>("lblMsg")->text();
            host->setText("192.168.1.10");
            dialog->findChild<QSpinBox *>("spnBufferMs")->setValue(300);
            buttons->button(QDialogButtonBox::Ok)->click();
        });
        list->setCurrentIndex(network);
        emit list->activated(network);
        QVERIFY2(refused.contains("不是有效的主机名"), qPrintable(refused));
        // The item label now carries the accepted host.
        QCOMPARE(list->currentText(), QStringLiteral("网络广播（192.168.1.10）"));
        QTest::mouseClick(Control<QPushButton>(setting, "btnSave"), Qt::LeftButton);
        const QString config = folder.ConfigFile();
        QCOMPARE(IniReadString("Snapcast", "Enabled", "", config), QStringLiteral("1"));
        QCOMPARE(IniReadString("Snapcast", "Host", "", config), QStringLiteral("192.168.1.10"));
        // The two ports were not set in the dialog, so these are the values saved without a user
        // change.
        QCOMPARE(IniReadString("Snapcast", "SourcePort", "", config), QStringLiteral("4953"));
        QCOMPARE(IniReadString("Snapcast", "ControlPort", "", config), QStringLiteral("1705"));
        QCOMPARE(IniReadString("Snapcast", "BufferMs", "", config), QStringLiteral("300"));
        // The local output is saved unchanged beside the network section.
        QCOMPARE(IniReadString("Main", "AudioDevice", "", config),
                 QStringLiteral("System audio output device"));
        QVERIFY(frm.Playback()->Player().NetworkStream());
        // The stream's lead is computed as the buffer minus cChunkMs plus cAheadMs plus 60, here
        // from a 300 ms buffer.
        QCOMPARE(frm.Playback()->Player().NetworkStream()->LeadMs(),
                 300 - TSnapcastStream::cChunkMs + TSnapcastStream::cAheadMs + 60);
        // Shown again as saved.
        setting->close();
        setting->show();
        QCOMPARE(list->currentText(), QStringLiteral("网络广播（192.168.1.10）"));

        // A local output again: the section is switched off, its server kept.
        list->setCurrentIndex(list->findText("系统默认输出"));
        // Picking the default output also needs activated to be emitted by hand.
        emit list->activated(list->currentIndex());
        QTest::mouseClick(Control<QPushButton>(setting, "btnSave"), Qt::LeftButton);
        QCOMPARE(IniReadString("Snapcast", "Enabled", "", config), QStringLiteral("0"));
        QCOMPARE(IniReadString("Snapcast", "Host", "", config), QStringLiteral("192.168.1.10"));
        QCOMPARE(IniReadString("Main", "AudioDevice", "<none>", config), QString());
        // The network stream is gone while the section keeps its host.
        QCOMPARE(frm.Playback()->Player().NetworkStream(), nullptr);
    }

    // A section the program cannot use: said once, with the rule; the local
    // output plays.
    void networkSettingsRefused()
    {
        TProgramFolder folder;
        TConfigHome home;
        // Enabled with a buffer that is not a number, so the section cannot be used.
        folder.WriteConfig("[Snapcast]\r\nEnabled=1\r\nBufferMs=soon\r\n");
        TfrmMain frm(folder.Context());
        QVERIFY(ShowLoaded(frm));
        // QTRY_VERIFY waits until the network notice is open, since it appears after start-up.
        QTRY_VERIFY(OpenNoticeKinds().contains(cNoticeNetwork));
        QStringList texts;
        // Collects the main text and detailed text of every visible message box among the
        // top-level widgets.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                texts << box->text() + box->detailedText();
        // The notice names the key, its allowed range of 20 to 10000 ms and the value found.
        QVERIFY2(texts.join('|').contains("BufferMs 须是20 至 10000 的整数（毫秒），现在是“soon”"),
                 qPrintable(texts.join('|')));
        QCOMPARE(frm.Playback()->Player().NetworkStream(), nullptr);
    }

    // Where the entry cannot be written: one error box, the box unchecked,
    // and the rest saved.
    void autostartRefused()
    {
        TProgramFolder folder(false);
        QTemporaryDir dir;
        // A file where the config folder should be: nothing can go under it.
        const QString blocked = dir.path() + "/blocked";
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // XDG_CONFIG_HOME now names a regular file, so no autostart folder can be made under it.
        qputenv("XDG_CONFIG_HOME", blocked.toUtf8());
        // No answer is queued; the answerer only records the boxes it sees.
        TBoxAnswerer boxes;
        TfrmSetting setting(folder.Context(), nullptr);
        setting.show();
        Control<QCheckBox>(&setting, "chkAutorun")->setChecked(true);
        Control<QCheckBox>(&setting, "chkRestart1")->setChecked(true);
        // Calls the save slot directly instead of clicking the button.
        setting.btnSaveClick();
        QCOMPARE(boxes.Seen.size(), 1);
        QCOMPARE(boxes.Seen[0].Text,
                 QStringLiteral("设置【开机自动启动】失败，可能被360、金山等软件阻止！"));
        QCOMPARE(boxes.Seen[0].Title, QStringLiteral("错误"));
        // The failed entry unchecks the box again.
        QVERIFY(!Control<QCheckBox>(&setting, "chkAutorun")->isChecked());
        // A true default is passed, so false can only come from an Autorun value actually saved as
        // false.
        QVERIFY(!IniReadBool("Main", "Autorun", true, folder.ConfigFile()));
        // The other settings are still saved despite the failed entry.
        QVERIFY(IniReadBool("Main", "Restart1", false, folder.ConfigFile()));
    }

    // "全部取消" then "取消" leaves the file as it was; Escape closes
    // without saving; Enter saves.
    void resetAndKeys()
    {
        TProgramFolder folder(false);
        TConfigHome home;
        // Restart2=1 rather than -1 still reads as checked, since any nonzero integer is true.
        folder.WriteConfig(
            "[Main]\nShutdown1=-1\nShutTime1=22:00:00\nRestart2=1\nRestTime2=05:00:00\n");
        const QByteArray before = ReadFile(folder.ConfigFile());
        TfrmSetting setting(folder.Context(), nullptr);
        setting.show();
        QVERIFY(Control<QCheckBox>(&setting, "chkShutdown1")->isChecked());
        QVERIFY(Control<TTimeEntry>(&setting, "tpShutdown1")->isEnabled());
        QCOMPARE(Control<TTimeEntry>(&setting, "tpRestart2")->time(), QTime(5, 0, 0));
        // Reset unchecks every box and disables its time entry but keeps the time: tpShutdown1
        // still shows 22:00:00.
        QTest::mouseClick(Control<QPushButton>(&setting, "btnReset"), Qt::LeftButton);
        QVERIFY(!Control<QCheckBox>(&setting, "chkShutdown1")->isChecked());
        QVERIFY(!Control<TTimeEntry>(&setting, "tpShutdown1")->isEnabled());
        QCOMPARE(Control<TTimeEntry>(&setting, "tpShutdown1")->time(), QTime(22, 0, 0));
        QTest::mouseClick(Control<QPushButton>(&setting, "btnClose"), Qt::LeftButton);
        QVERIFY(!setting.isVisible());
        // Cancel hides the window and writes nothing.
        QCOMPARE(ReadFile(folder.ConfigFile()), before);

        // Shown again, it reads the file anew.
        setting.show();
        // The box is checked again because showing the window rereads the file instead of keeping
        // the reset state.
        QVERIFY(Control<QCheckBox>(&setting, "chkShutdown1")->isChecked());
        QTest::keyClick(&setting, Qt::Key_Escape);
        QVERIFY(!setting.isVisible());
        QCOMPARE(ReadFile(folder.ConfigFile()), before);

        // Enter on a focused Cancel closes without saving.
        setting.show();
        // The window must be active so that the key events reach it.
        QApplication::setActiveWindow(&setting);
        QVERIFY(QTest::qWaitForWindowActive(&setting));
        Control<QCheckBox>(&setting, "chkShutdown1")->setChecked(false);
        Control<QPushButton>(&setting, "btnClose")->setFocus();
        // Return on a focused push button clicks that button, here Cancel, so nothing is saved.
        QTest::keyClick(Control<QPushButton>(&setting, "btnClose"), Qt::Key_Return);
        QVERIFY(!setting.isVisible());
        QCOMPARE(ReadFile(folder.ConfigFile()), before);

        setting.show();
        QApplication::setActiveWindow(&setting);
        QVERIFY(QTest::qWaitForWindowActive(&setting));
        Control<QCheckBox>(&setting, "chkShutdown1")->setChecked(false);
        Control<QCheckBox>(&setting, "chkRestart1")->setFocus();
        // With a check box focused, Return saves, so the file and the message both show the save.
        QTest::keyClick(&setting, Qt::Key_Return);
        QVERIFY(!IniReadBool("Main", "Shutdown1", true, folder.ConfigFile()));
        QVERIFY(Control<QLabel>(&setting, "lblMsg")->text().endsWith(" 设置保存成功！"));
    }
};

// Runs the tests under the program's own TApplication instead of QTEST_MAIN's plain application,
// then hands the arguments to qExec.
int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TestSettings test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_Settings.moc"
