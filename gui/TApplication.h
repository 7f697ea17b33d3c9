#pragma once

#include <QApplication>

// The application object: the program's look, and the last stop for an error
// that escaped a handler, which is shown in an error box while the program
// goes on.
class TApplication : public QApplication
{
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *AReceiver, QEvent *AEvent) override;

private:
    void LoadQtTranslations();
};
