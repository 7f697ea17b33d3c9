#pragma once

#include <QObject>
#include <QString>
#include <QTest>
#include <QtGlobal>

// A control of a window by its object name, as the window's form names it.
// The windows keep their controls to themselves; a test that drives them
// finds them the way a tool that drives the real program would. A control
// that is missing or of another type stops the run with its name.
template <typename TControl> TControl *Control(const QObject *AWindow, const QString &AName)
{
    auto *control = AWindow->findChild<TControl *>(AName);
    if (!control)
        qFatal("%s has no control %s of the expected type", qPrintable(AWindow->objectName()),
               qPrintable(AName));
    return control;
}

// Shows the main window and waits until it has loaded its lists: the
// database is opened and keyed off the user-interface thread, and the window
// paints before. False when they were not loaded within AMs.
template <typename TMainWindow> bool ShowLoaded(TMainWindow &AWindow, int AMs = 10000)
{
    AWindow.show();
    return QTest::qWaitFor([&] { return AWindow.DataShown(); }, AMs);
}
