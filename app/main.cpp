#include "core/AppContext.h"
#include "gui/SingleInstance.h"
#include "gui/TApplication.h"
#include "gui/ufrmMain.h"
#include "platform/AppFolder.h"
#include "platform/Clock.h"

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    // The system's clock and the folder of the executable, handed to every
    // part that needs them.
    const TSystemClock clock;
    const TAppContext context{clock, ExeFolder(), AppExeName()};
    // A second start brings the running program's window to the front.
    TSingleInstance instance(context.Folder);
    if (!instance.IsFirst())
        return 0;
    TfrmMain frmMain(context);
    instance.SetWindow(&frmMain);
    frmMain.showMaximized();
    return app.exec();
}
