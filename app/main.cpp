#include "core/AppContext.h"
#include "gui/AppInfo.h"
#include "gui/MyHelper.h"
#include "gui/SingleInstance.h"
#include "gui/TApplication.h"
#include "gui/ufrmMain.h"
#include "platform/AppFolder.h"
#include "platform/Clock.h"

#include <QDebug>

int main(int argc, char *argv[])
{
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
    if (!instance.IsFirst())
        return 0;
    TfrmMain frmMain(context);
    instance.SetWindow(&frmMain);
    // Without its database the program still runs the power schedule; the
    // box says why no plan can be kept, and waits for nobody.
    if (!place.Error.isEmpty())
        PostNotice(cNoticeData, cProductTitle, place.Error);
    frmMain.showMaximized();
    return app.exec();
}
