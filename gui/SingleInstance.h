#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <memory>

class QWidget;

// One program per program folder: two would play every plan twice and race
// for the run log. The first start holds a lock file in the Data folder and
// listens for later starts, which ask it to show its window and then end.
// A lock left by a program that was killed is taken over.
class TSingleInstance : public QObject
{
    Q_OBJECT
public:
    // One program for AFolder, the program folder.
    explicit TSingleInstance(const QString &AFolder, QObject *AParent = nullptr);
    ~TSingleInstance() override;

    // True when no other program runs for this folder. Otherwise that one has
    // been asked to bring its window to the front.
    bool IsFirst();
    // The window brought to the front when the program is started again.
    void SetWindow(QWidget *AWindow) { FWindow = AWindow; }

    // The lock file and the local server's name for a program folder.
    static QString LockFileName(const QString &AFolder);
    static QString ServerName(const QString &AFolder);

private:
    void ShowWindow();

    QString FFolder;
    std::unique_ptr<QLockFile> FLock;
    QLocalServer FServer;
    QPointer<QWidget> FWindow;
};
