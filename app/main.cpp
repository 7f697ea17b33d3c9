#include "core/AppContext.h"
#include "gui/AppInfo.h"
#include "gui/MyHelper.h"
#include "gui/SingleInstance.h"
#include "gui/TApplication.h"
#include "gui/ufrmMain.h"
#include "platform/AppFolder.h"
#include "platform/Clock.h"
#include "platform/QuitSignals.h"

#include <QDebug>
#include <QMessageBox>
#include <QTimer>

namespace {
constexpr int cNotAnsweringBoxMs = 60000;
}

int main(int argc, char *argv[])
{
    // Before any thread: local time without a look at the zone file each
    // time.
    FollowZoneFile();
    TApplication app(argc, argv);
    // The desktop finds the menu entry, and so the icon, of the windows by
    // the entry's name.
    TApplication::setDesktopFileName(cAppId);
    // Data beside the executable, or, for an installed program, in the
    // user's data folder, made from the delivered database on the first
    // start.
    const TDataPlace place = PrepareDataPlace();
    if (!place.Error.isEmpty())
        qCritical().noquote() << place.Error;
    // The system's clock, the folder that holds Data and the executable,
    // handed to every part that needs them.
    const TSystemClock clock;
    const TAppContext context{clock, place.Folder, AppExeName()};
    // A second start brings the running program's window to the front.
    TSingleInstance instance(context.Folder);
    switch (instance.Check()) {
    case TSingleInstance::TStart::Running:
        return 0;
    case TSingleInstance::TStart::NotAnswering: {
        // Never two programs on one folder, and never an end without a word.
        const QString text = NotAnsweringText(context.Folder);
        qCritical().noquote() << text;
        QMessageBox box(QMessageBox::Critical, cProductTitle, text, QMessageBox::Ok);
        // Started by the desktop at login with nobody there, it ends anyway.
        QTimer::singleShot(cNotAnsweringBoxMs, &box, &QMessageBox::accept);
        box.exec();
        return 1;
    }
    case TSingleInstance::TStart::First:
        break;
    }
    TfrmMain frmMain(context);
    instance.SetWindow(&frmMain);
    // Logout, the system's shutdown and the program's own timed shutdown
    // end it through the event loop, without the question the window asks,
    // and what ends a run happens as when the window is closed.
    TQuitSignals quitSignals;
    QObject::connect(&quitSignals, &TQuitSignals::QuitRequested, &app, [](int ASignal) {
        qWarning().noquote() << QStringLiteral("收到结束信号 %1，程序正常结束。").arg(ASignal);
        TApplication::exit(0);
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &frmMain,
                     [&frmMain] { frmMain.EndRun(); });
    if (!instance.LockProblem().isEmpty()) {
        qWarning().noquote() << instance.LockProblem();
        PostNotice(cNoticeError, cProductTitle, instance.LockProblem());
    }
    // Without its database the program still runs the power schedule; the
    // box says why no plan can be kept, and waits for nobody.
    if (!place.Error.isEmpty())
        PostNotice(cNoticeData, cProductTitle, place.Error);
    frmMain.showMaximized();
    return app.exec();
}
