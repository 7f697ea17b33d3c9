#pragma once

#include "core/CalendarImport.h"
#include "core/Database.h"
#include "core/ImportRules.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QDialog;
class QProgressDialog;
class QThread;
class QTimer;
class QWidget;
struct TDataStore;

// Runs an import on a thread of its own, with a connection of its own to
// the database, so that the window, the clock and the plans go on while a
// large file is read, checked and stored. After half a second a progress
// window shows how far it is and offers 取消, which stores nothing. The
// outcome is shown in one result window for every import.
// What the grids show after an import, read on the import's thread so that
// the window only fills them.
struct TStoredLists
{
    bool Read = false;
    QList<TPlan> Plans[4];
    QList<THoliday> Holidays;
    QList<TWorkday> Workdays;
};

class TImportRunner : public QObject
{
    Q_OBJECT
public:
    // AJob reads, checks and stores; it runs off the user-interface thread
    // and must touch nothing but the store it is handed.
    using TJob = std::function<TImportSummary(TDataStore &AStore, TImportControl &AControl)>;

    TImportRunner(QString ADbFile, TDatabase::TKeySource AKey, QWidget *AParent);
    // A running import is stopped (nothing of it stored) and waited for.
    ~TImportRunner() override;

    // Starts AJob under ATitle; false while another import runs.
    bool Start(const QString &ATitle, TJob AJob);
    bool IsRunning() const { return FThread != nullptr; }
    // Shows ASummary in the result window, as if an import had ended with
    // it (a file that could not be read at all).
    void ShowResult(const QString &ATitle, const TImportSummary &ASummary);
    // After an import that added records: every plan of the four kinds (in
    // the order once, daily, weekly, monthly), holiday and make-up workday
    // as stored; Read is false when they could not be read.
    const TStoredLists &Lists() const { return *FLists; }

signals:
    // On the user-interface thread, once the import has ended; the result
    // window is open by then.
    void Finished(const TImportSummary &ASummary);

private:
    void UpdateProgress();
    void Done();

    QString FDbFile;
    TDatabase::TKeySource FKey;
    QWidget *FParent;
    QString FTitle;
    QThread *FThread = nullptr;
    std::shared_ptr<TImportControl> FControl;
    std::shared_ptr<TImportSummary> FSummary;
    std::shared_ptr<TStoredLists> FLists = std::make_shared<TStoredLists>();
    QPointer<QProgressDialog> FProgress;
    QTimer *FPoll = nullptr;
    QPointer<QDialog> FResult;
};

// The result window: the outcome on top, every record added or skipped in
// a list that scrolls, sized to fit the screen. One window serves every
// import; a new result replaces the last.
QDialog *ShowImportResult(QWidget *AParent, QPointer<QDialog> &AWindow, const QString &ATitle,
                          const TImportSummary &ASummary);
