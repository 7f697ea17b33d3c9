#include "app/TApplication.h"
#include "app/ufrmMain.h"

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TfrmMain frmMain;
    frmMain.showMaximized();
    return app.exec();
}
