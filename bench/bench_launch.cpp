// Start-up and resident memory of the program, beside a bare Qt window: the
// time from starting a fresh process until its main window has been painted,
// with an empty database and with 10,000 plans and 100,000 run-log entries;
// the memory each holds once idle; and, with the full database, the time and
// memory it takes to show the whole run log and to go back to today's.
// The bench starts itself as the child ("--child floor" or
// "--child program <folder>"), offscreen.
#include "core/DataStore.h"
#include "core/IniHelper.h"
#include "gui/GridView.h"
#include "gui/TApplication.h"
#include "gui/ufrmMain.h"
#include "platform/AppFolder.h"
#include "platform/Clock.h"
#include "tools/DatabaseBuilder.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <utility>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QList>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

namespace {

// How long a child may take to answer before it is killed.
constexpr int cAnswerMs = 60000;

// One line to the parent, at once.
void Tell(const QString &ALine)
{
    std::fputs((ALine + '\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Runs AThen once, after the first paint of the widget that follows Arm. The
// paint event comes before the widget draws, so the call is queued behind
// the whole paint pass.
class TPaintWatch : public QObject
{
public:
    explicit TPaintWatch(QWidget *AWidget) { AWidget->installEventFilter(this); }
    void Arm(std::function<void()> AThen) { FThen = std::move(AThen); }

protected:
    bool eventFilter(QObject *, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::Paint && FThen)
            QTimer::singleShot(0, this, std::exchange(FThen, nullptr));
        return false;
    }

private:
    std::function<void()> FThen;
};

// Runs ACommand for every line the parent writes. The child ends when the
// parent closes the pipe or is gone; exit, not quit, so that the main
// window is not asked to close.
void ReadCommands(QObject *AOwner, std::function<void(const QByteArray &)> ACommand)
{
    auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, AOwner);
    QObject::connect(input, &QSocketNotifier::activated, AOwner,
                     [input, ACommand, pending = QByteArray()]() mutable {
                         char buffer[256];
                         const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
                         if (n <= 0) {
                             input->setEnabled(false);
                             QCoreApplication::exit(0);
                             return;
                         }
                         pending.append(buffer, n);
                         for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
                             const QByteArray line = pending.left(end).trimmed();
                             pending.remove(0, end + 1);
                             ACommand(line);
                         }
                     });
}

// The floor: what any Qt program pays to show a maximized window. With
// AText, the window shows one line of Chinese text in the program's font,
// which brings in what any window with text pays first (the fonts).
int RunFloor(int argc, char *argv[], bool AText)
{
    QApplication app(argc, argv);
    QMainWindow window;
    if (AText) {
        QFont font(QStringLiteral("Tahoma"));
        font.setPixelSize(16);
        window.setFont(font);
        window.setCentralWidget(new QLabel(QStringLiteral("定时播放音乐"), &window));
    }
    TPaintWatch painted(&window);
    painted.Arm([] { Tell(QStringLiteral("painted")); });
    ReadCommands(&window, [](const QByteArray &) {});
    window.showMaximized();
    return app.exec();
}

// The program as main starts it, on the folder given, without the guard
// against a second instance (the children run one after another).
int RunProgram(int argc, char *argv[], const QString &AFolder)
{
    FollowZoneFile();
    TApplication app(argc, argv);
    const TSystemClock clock;
    const TAppContext context{clock, AFolder, AppExeName()};
    TfrmMain frmMain(context);
    TPaintWatch painted(&frmMain);
    painted.Arm([] { Tell(QStringLiteral("painted")); });
    // "all" shows the whole run log, "today" today's; the answer is the
    // command, the ms until the log grid has been painted with it, and the
    // rows the grid then holds.
    auto *grid = frmMain.findChild<TGridView *>(QStringLiteral("vstLog"));
    TPaintWatch logPainted(grid->viewport());
    // The lists loaded from the database and painted: "filled".
    QObject::connect(&frmMain, &TfrmMain::DataLoaded, &frmMain,
                     [&logPainted] { logPainted.Arm([] { Tell(QStringLiteral("filled")); }); });
    ReadCommands(&frmMain, [&](const QByteArray &ACommand) {
        QElapsedTimer timer;
        timer.start();
        frmMain.ShowLog(ACommand == "today");
        logPainted.Arm([grid, ACommand, timer] {
            Tell(QStringLiteral("%1 %2 %3")
                     .arg(QString::fromUtf8(ACommand))
                     .arg(double(timer.nsecsElapsed()) / 1e6, 0, 'f', 1)
                     .arg(grid->Model()->RowCount()));
        });
    });
    frmMain.showMaximized();
    return app.exec();
}

// A program folder with its configuration file and database: APlans enabled
// plans, a quarter of each kind, and ALogRows run-log entries, a tenth of
// them dated today. No plan begins within an hour either side of now.
bool PrepareFolder(const QString &AFolder, int APlans, int ALogRows)
{
    QFile schema(QStringLiteral(TPM_SCHEMA_FILE));
    schema.open(QIODevice::ReadOnly);
    const QString dbFile = AFolder + '/' + cDbFile;
    if (BuildDatabase(dbFile, QString::fromUtf8(schema.readAll()), cDefaultDbKey.toUtf8()) !=
            TBuildResult::Created ||
        !IniWriteString(cIniSection, cDbKeySetting, cDefaultDbKey, AFolder + '/' + cConfigFile))
        return false;
    TDataStore store(dbFile, [] { return cDefaultDbKey.toUtf8(); });
    // One transaction for all rows, or each would wait for the disk. The
    // store has none of its own, so it goes through the connection.
    bool ok = store.Database.Exec(TSql().Add("begin"));
    const QString types[] = {cPlanTypeOnce, cPlanTypeDay, cPlanTypeWeek, cPlanTypeMonth};
    const QString dates[] = {"2000-01-01", cPlayDateDaily, "周一、三、五", "每月 5 号"};
    const QTime first = QTime::currentTime().addSecs(3600);
    QList<TPlan> plans;
    for (int i = 0; i < APlans && ok; ++i) {
        // Over the 22 hours from an hour after now to an hour before it.
        const QTime begin = first.addSecs(qint64(i) * 22 * 3600 / APlans);
        const QTime last(23, 59, 59);
        const QTime end = begin.secsTo(last) >= 60 ? begin.addSecs(60) : last;
        plans << TPlan{"",
                       types[i % 4],
                       cStatusEnabled,
                       QStringLiteral("plan %1").arg(i),
                       dates[i % 4],
                       begin.toString(cFmtTime),
                       end.toString(cFmtTime),
                       "/music/a.mp3",
                       cNoLimit,
                       cNoLimit};
        ok = store.Plans.AddPlan(plans.last());
    }
    // 100 entries a day on the days before today, then today's.
    const QDate today = QDate::currentDate();
    const int earlier = ALogRows / 10 * 9;
    for (int i = 0; i < ALogRows && ok; ++i) {
        const QString at =
            i < earlier ? today.addDays(-1 - i / 100).toString(cFmtDate) + ' ' +
                              QTime(0, 0).addSecs(i % 100 * 864).toString(cFmtTime)
                        : today.toString(cFmtDate) + ' ' +
                              QTime(0, 0)
                                  .addSecs(qint64(i - earlier) * 86399 / (ALogRows - earlier))
                                  .toString(cFmtTime);
        ok = store.Log.AddLog(at, plans.at(i % plans.size()),
                              i % 2 ? cStatusDone : cStatusUserStopped);
    }
    return ok && store.Database.Exec(TSql().Add("commit"));
}

// The next line the child writes; empty, and the child killed, when none
// comes in time.
QString ReadLine(QProcess &AChild)
{
    QElapsedTimer waited;
    waited.start();
    while (!AChild.canReadLine() && AChild.state() != QProcess::NotRunning &&
           waited.elapsed() < cAnswerMs)
        AChild.waitForReadyRead(int(cAnswerMs - waited.elapsed()));
    if (AChild.canReadLine())
        return QString::fromUtf8(AChild.readLine()).trimmed();
    AChild.kill();
    AChild.waitForFinished();
    return QString();
}

// Starts a child and waits for its painted window: the ms from the start,
// or -1 when it did not paint in time. What the child wrote to its error
// output (the offscreen platform's notes on every start) is shown only then.
double Launch(QProcess &AChild, const QStringList &AArgs, const QProcessEnvironment &AEnv,
              double *AFilled = nullptr)
{
    AChild.setProcessEnvironment(AEnv);
    QElapsedTimer timer;
    timer.start();
    AChild.start(QCoreApplication::applicationFilePath(), QStringList{"--child"} + AArgs);
    if (ReadLine(AChild) == QLatin1String("painted")) {
        const double painted = double(timer.nsecsElapsed()) / 1e6;
        if (!AFilled)
            return painted;
        if (ReadLine(AChild) == QLatin1String("filled")) {
            *AFilled = double(timer.nsecsElapsed()) / 1e6;
            return painted;
        }
    }
    QTextStream(stderr) << AChild.readAllStandardError();
    return -1;
}

void Stop(QProcess &AChild)
{
    AChild.kill();
    AChild.waitForFinished();
}

// The child's resident memory in MiB, as the kernel counts it.
double ResidentMb(const QProcess &AChild)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(AChild.processId()));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

struct TCase
{
    QString Name;
    QStringList Args;
    QList<double> Times{};
    // Until the lists are filled and painted (the program only).
    QList<double> Filled{};
    double Resident = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 2 && qstrcmp(argv[1], "--child") == 0)
        return qstrcmp(argv[2], "program") == 0 && argc > 3
                   ? RunProgram(argc, argv, QString::fromLocal8Bit(argv[3]))
                   : RunFloor(argc, argv, qstrcmp(argv[2], "text") == 0);

    QCoreApplication app(argc, argv);
    // Arguments: rounds of launches (5) and seconds idle before memory is
    // read (60).
    const int rounds = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    const int idle = argc > 2 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 60;
    QTextStream out(stdout);
    QTextStream err(stderr);
    QTemporaryDir dir;
    QElapsedTimer prepared;
    prepared.start();
    if (!PrepareFolder(dir.path() + "/empty", 0, 0) ||
        !PrepareFolder(dir.path() + "/full", 10000, 100000)) {
        err << "the program folders could not be prepared\n";
        return 1;
    }
    out << QStringLiteral("10,000 plans and 100,000 log entries written in %1 s\n")
               .arg(double(prepared.elapsed()) / 1000, 0, 'f', 1);
    out.flush();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("SDL_AUDIODRIVER", "dummy");
    env.insert("LC_ALL", "C.UTF-8");
    TCase cases[] = {
        {"floor (bare maximized window)", {"floor"}},
        {"program, empty database", {"program", dir.path() + "/empty"}},
        {"program, 10,000 plans, 100,000 log entries", {"program", dir.path() + "/full"}},
        {"for comparison: a window with one line of text", {"text"}},
    };
    constexpr int cCases = 4;
    // A first round that is not counted brings the files into the page
    // cache: the figures are for a warm start. Each round begins with
    // another case, so that none always follows the same one.
    for (int round = -1; round < rounds; ++round)
        for (int i = 0; i < cCases; ++i) {
            TCase &one = cases[(round + 1 + i) % cCases];
            QProcess child;
            double filled = 0;
            const bool program = one.Args.first() == QLatin1String("program");
            const double ms = Launch(child, one.Args, env, program ? &filled : nullptr);
            if (ms < 0) {
                err << one.Name << ": no painted window within 60 s\n";
                return 1;
            }
            if (round >= 0) {
                one.Times << ms;
                if (program)
                    one.Filled << filled;
            }
            Stop(child);
        }
    out << QStringLiteral("start until the main window is painted, %1 rounds:\n").arg(rounds);
    for (TCase &one : cases) {
        std::sort(one.Times.begin(), one.Times.end());
        out << QStringLiteral("  %1: median %2 ms, worst %3 ms\n")
                   .arg(one.Name, -44)
                   .arg(one.Times.at(one.Times.size() / 2), 0, 'f', 1)
                   .arg(one.Times.last(), 0, 'f', 1);
    }
    const auto median = [&](int ACase) { return cases[ACase].Times.at(rounds / 2); };
    out << QStringLiteral("  medians: program(empty)/floor %1, program(full)/program(empty) %2\n")
               .arg(median(1) / median(0), 0, 'f', 2)
               .arg(median(2) / median(1), 0, 'f', 2);
    out << QStringLiteral("  for comparison: text window/floor %1, program(empty)/text window %2\n")
               .arg(median(3) / median(0), 0, 'f', 2)
               .arg(median(1) / median(3), 0, 'f', 2);
    out << QStringLiteral("start until the lists are loaded and painted, %1 rounds:\n").arg(rounds);
    for (int i = 1; i < 3; ++i) {
        TCase &one = cases[i];
        std::sort(one.Filled.begin(), one.Filled.end());
        out << QStringLiteral("  %1: median %2 ms, worst %3 ms\n")
                   .arg(one.Name, -44)
                   .arg(one.Filled.at(one.Filled.size() / 2), 0, 'f', 1)
                   .arg(one.Filled.last(), 0, 'f', 1);
    }
    out << QStringLiteral("  medians: program(full)/program(empty) %1\n")
               .arg(cases[2].Filled.at(rounds / 2) / cases[1].Filled.at(rounds / 2), 0, 'f', 2);
    out.flush();

    // Memory: one child of each case, idle side by side.
    QProcess children[3];
    for (int i = 0; i < 3; ++i)
        if (double filled = 0;
            Launch(children[i], cases[i].Args, env, i > 0 ? &filled : nullptr) < 0) {
            err << cases[i].Name << ": no painted window within 60 s\n";
            return 1;
        }
    QThread::sleep(idle);
    for (int i = 0; i < 3; ++i)
        cases[i].Resident = ResidentMb(children[i]);
    out << QStringLiteral("resident memory after %1 s idle: floor %2 MiB, empty %3 MiB, full %4 "
                          "MiB; full/empty %5\n")
               .arg(idle)
               .arg(cases[0].Resident, 0, 'f', 1)
               .arg(cases[1].Resident, 0, 'f', 1)
               .arg(cases[2].Resident, 0, 'f', 1)
               .arg(cases[2].Resident / cases[1].Resident, 0, 'f', 2);
    out.flush();
    Stop(children[0]);
    Stop(children[1]);

    // The whole run log and back, in the full program.
    QProcess &full = children[2];
    const auto ask = [&](const QByteArray &ACommand) {
        full.write(ACommand + '\n');
        const QStringList answer = ReadLine(full).split(' ');
        return answer.size() == 3 && answer.first() == QLatin1String(ACommand) ? answer
                                                                               : QStringList();
    };
    const QStringList all = ask("all");
    const double withAll = ResidentMb(full);
    const QStringList today = ask("today");
    QThread::sleep(2);
    const double after = ResidentMb(full);
    Stop(full);
    if (all.isEmpty() || today.isEmpty()) {
        err << "the full program did not paint its run log within 60 s\n";
        return 1;
    }
    out << QStringLiteral("whole run log: shown and painted in %1 ms (%2 rows in the grid); back "
                          "to today in %3 ms (%4 rows)\n")
               .arg(all.at(1), all.at(2), today.at(1), today.at(2));
    out << QStringLiteral("  resident memory: %1 MiB before, %2 MiB with the whole log, %3 MiB "
                          "2 s after going back to today\n")
               .arg(cases[2].Resident, 0, 'f', 1)
               .arg(withAll, 0, 'f', 1)
               .arg(after, 0, 'f', 1);
    return 0;
}
