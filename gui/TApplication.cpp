#include "gui/TApplication.h"

#include "gui/AppInfo.h"
#include "gui/MyHelper.h"
#include "platform/Exceptions.h"

#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("TimingPlayMusic"));
    setApplicationDisplayName(cProductTitle);
    setQuitOnLastWindowClosed(true);
    setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // One fixed light palette, whatever the desktop's theme.
    QPalette palette = style()->standardPalette();
    setPalette(palette);
}

bool TApplication::notify(QObject *AReceiver, QEvent *AEvent)
{
    try {
        return QApplication::notify(AReceiver, AEvent);
    } catch (const EAppError &e) {
        ShowException(e.Message());
    } catch (const std::exception &e) {
        ShowException(QString::fromUtf8(e.what()));
    }
    return false;
}
