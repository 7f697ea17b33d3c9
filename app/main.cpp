#include "gui/SingleInstance.h"
#include "gui/TApplication.h"
#include "gui/ufrmMain.h"

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    // A second start brings the running program's window to the front.
    TSingleInstance instance;
    if (!instance.IsFirst())
        return 0;
    TfrmMain frmMain;
    instance.SetWindow(&frmMain);
    frmMain.showMaximized();
    return app.exec();
}
