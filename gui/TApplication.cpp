#include "gui/TApplication.h"

#include "gui/AppInfo.h"
#include "gui/MyHelper.h"
#include "platform/Exceptions.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>

namespace {

// Fusion, with drop-down lists that open as a list of a few rows that
// scrolls: Fusion's own shows every row, and 60 minutes ran off the screen.
class TProgramStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint AHint, const QStyleOption *AOption, const QWidget *AWidget,
                  QStyleHintReturn *AReturn) const override
    {
        if (AHint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(AHint, AOption, AWidget, AReturn);
    }
};

} // namespace

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("TimingPlayMusic"));
    // No display name: Qt would add it to every window and box title, and
    // each title is the window's own.
    setQuitOnLastWindowClosed(true);
    setStyle(new TProgramStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    // One fixed light palette, whatever the desktop's theme.
    QPalette palette = style()->standardPalette();
    setPalette(palette);
    LoadQtTranslations();
}

void TApplication::LoadQtTranslations()
{
    // Qt's own texts (the buttons of a box, the file dialog, the menu of an
    // edit box) in Chinese like the rest of the program, whatever the
    // system's language. Without the translation files they stay English.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    auto *translator = new QTranslator(this);
    if (translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
    else
        delete translator;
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
