#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <memory>

class QWidget;

// One program per program folder: two would play every plan twice and race
// for the run log. The first start holds a lock file and listens on a local
// server; a later start that finds the lock held asks that server to show
// its window and ends. The lock lies in the user's runtime folder, keyed by
// the program folder's path, so it can be made whatever the rights of the
// data folder; a lock left by a program that was killed is taken over.
class TSingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class TStart
    {
        // No other program runs for this folder: go on.
        First,
        // Another one runs and has been asked to show its window.
        Running,
        // Another process holds the lock but does not answer.
        NotAnswering
    };

    // One program for AFolder, the program folder; the lock in ALockFolder
    // (the user's runtime folder when empty).
    explicit TSingleInstance(const QString &AFolder, const QString &ALockFolder = QString(),
                             QObject *AParent = nullptr);
    ~TSingleInstance() override;

    TStart Check();
    // True when no other program runs for this folder (see Check).
    bool IsFirst() { return Check() == TStart::First; }
    // Empty unless the lock could not be made for a reason other than another
    // program holding it (a full disk, no folder for it): then why, in words
    // for the user. The program runs all the same.
    const QString &LockProblem() const { return FLockProblem; }
    // The window brought to the front when the program is started again.
    void SetWindow(QWidget *AWindow) { FWindow = AWindow; }

    // The lock file and the local server's name for a program folder.
    static QString LockFileName(const QString &AFolder, const QString &ALockFolder = QString());
    static QString ServerName(const QString &AFolder);

private:
    // Whether a program answers on the server name; it is asked to show its
    // window. AWaitMs is how long a program just starting is given.
    bool AskRunning(int AWaitMs);
    void Listen();
    void ShowWindow();

    QString FFolder;
    QString FLockFolder;
    QString FLockProblem;
    std::unique_ptr<QLockFile> FLock;
    QLocalServer FServer;
    QPointer<QWidget> FWindow;
};

// What the program says when another process holds its lock but does not
// answer, for the folder it runs.
QString NotAnsweringText(const QString &AFolder);
