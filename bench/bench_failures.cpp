// The window while ten thousand plans of one second fail (their music is
// missing): the longest pause of its event loop, seen by a 10 ms timer, and
// how long until every failure is logged. The program on the real clock,
// offscreen, with SDL's dummy driver.
#include "core/DataStore.h"
#include "core/FormatHelper.h"
#include "gui/TApplication.h"
#include "gui/ufrmMain.h"
#include "platform/AppFolder.h"
#include "platform/Clock.h"
#include "tools/DatabaseBuilder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 10000;
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/Data"));
    QFile schema(QStringLiteral(TPM_SCHEMA_FILE));
    if (!schema.open(QIODevice::ReadOnly) ||
        BuildDatabase(dir.path() + QStringLiteral("/Data/Data.dll"),
                      QString::fromUtf8(schema.readAll()),
                      cDefaultDbKey.toUtf8()) != TBuildResult::Created)
        return 2;
    const TSystemClock clock;
    const TAppContext context{clock, dir.path(), AppExeName()};
    const QDateTime due = QDateTime::currentDateTime().addSecs(5);
    {
        TDataStore store(context);
        store.Database.Transaction([&] {
            for (int i = 0; i < count; ++i)
                store.Plans.InsertPlan(
                    TPlan{"", cPlanTypeDay, cStatusEnabled, QStringLiteral("缺 %1").arg(i),
                          cPlayDateDaily, TimeToStr(due.time()), TimeToStr(due.addSecs(60).time()),
                          dir.path() + QStringLiteral("/none.mp3"), cNoLimit, cNoLimit});
        });
    }
    TfrmMain frmMain(context);
    frmMain.show();
    TDataStore store(context);
    QElapsedTimer clockMs;
    clockMs.start();
    qint64 last = 0, worst = 0, allLogged = -1;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clockMs.elapsed();
        // Only from the due second on: loading the window is not counted.
        if (QDateTime::currentDateTime() >= due)
            worst = std::max(worst, now - last);
        last = now;
    });
    probe.start(10);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QDateTime::currentDateTime() < due || allLogged >= 0)
            return;
        if (store.Log.ShowLog(false, QString(), 1, count - 1).size() == 1) {
            allLogged = due.msecsTo(QDateTime::currentDateTime());
            QTimer::singleShot(1000, &app, &QCoreApplication::quit);
        }
    });
    poll.start(500);
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    app.exec();
    QTextStream(stdout) << QStringLiteral("%1 failing plans in one second: longest pause of the "
                                          "window %2 ms, all logged %3 ms after the second\n")
                               .arg(count)
                               .arg(worst)
                               .arg(allLogged);
    return allLogged >= 0 ? 0 : 1;
}
