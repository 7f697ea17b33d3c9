#pragma once

#include <QObject>
#include <QString>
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
