/*
 * Runs one import at a time on a worker thread and reports on it in the window. Start hands the
 * job, with a fresh control, summary and list set, to a QThread that opens its own data store. The
 * control is shared, so the window can read the progress counts and set Cancel while the job runs.
 * A timer polls the control into a progress dialog. When the thread finishes, Done runs on the
 * window's thread: it tears down the timer, dialog and thread, shows the summary in the single
 * result window and emits Finished.
 */
#include "gui/ImportRunner.h"

#include "core/DataStore.h"
#include "platform/Exceptions.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QStringListModel>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The progress window appears only for an import that takes longer.
constexpr int cProgressAfterMs = 500;
constexpr int cPollMs = 100;
// The import's own connection waits this long for the program's writes.
constexpr int cImportLockWaitMs = 5000;

const QString cProgressText = QStringLiteral("正在导入…");
const QString cCancelling = QStringLiteral("正在取消…");

} // namespace

TImportRunner::TImportRunner(QString ADbFile, TDatabase::TKeySource AKey, QWidget *AParent)
    : QObject(AParent), FDbFile(std::move(ADbFile)), FKey(std::move(AKey)), FParent(AParent)
{
}

TImportRunner::~TImportRunner()
{
    // Cancel goes to the job through the shared control, and the thread is then joined, so it
    // never outlives the runner.
    if (FThread) {
        FControl->Cancel = true;
        FThread->wait();
        delete FThread;
    }
}

bool TImportRunner::Start(const QString &ATitle, TJob AJob)
{
    if (FThread)
        return false;
    FTitle = ATitle;
    // Every import gets new shared objects, so nothing from the last import reaches this summary
    // or these lists; the thread keeps its own references to them.
    FControl = std::make_shared<TImportControl>();
    FSummary = std::make_shared<TImportSummary>();
    FLists = std::make_shared<TStoredLists>();
    FThread = QThread::create([file = FDbFile, key = FKey, job = std::move(AJob),
                               control = FControl, summary = FSummary, lists = FLists] {
        // A failure anywhere, opening the store included, becomes a summary that carries only the
        // error text; the result window then shows that text and no record lists.
        try {
            TDataStore store(file, key);
            store.Database.SetLockWait(cImportLockWaitMs);
            *summary = job(store, *control);
            // With nothing added, the lists are not read and Read stays false.
            if (summary->Added.isEmpty())
                return;
            // Reading a large list takes longer than filling its grid.
            const QString types[] = {cPlanTypeOnce, cPlanTypeDay, cPlanTypeWeek, cPlanTypeMonth};
            // The lists are read in the order once, daily, weekly, monthly, and that order is the
            // index into Plans.
            for (int i = 0; i < 4; ++i)
                lists->Plans[i] = store.Plans.GetPlanList(types[i]);
            lists->Holidays = store.Holidays.GetHolidayList();
            lists->Workdays = store.Workdays.GetWorkdayList();
            lists->Read = true;
        } catch (const EAppError &e) {
            *summary = TImportSummary{{}, {}, e.Message(), {}};
        } catch (const std::exception &e) {
            *summary = TImportSummary{{}, {}, QString::fromUtf8(e.what()), {}};
        }
    });
    // The thread emits finished on its own thread, while the runner lives on the window's, so Done
    // is queued there.
    connect(FThread, &QThread::finished, this, &TImportRunner::Done);

    // A range of 0 to 0 shows a busy bar until UpdateProgress learns a total. Auto close and auto
    // reset are off, so the dialog stays until Done closes it.
    FProgress = new QProgressDialog(cProgressText, QStringLiteral("取消"), 0, 0, FParent);
    FProgress->setObjectName(QStringLiteral("dlgImportProgress"));
    FProgress->setWindowTitle(ATitle);
    FProgress->setWindowModality(Qt::WindowModal);
    FProgress->setMinimumDuration(cProgressAfterMs);
    FProgress->setAutoClose(false);
    FProgress->setAutoReset(false);
    connect(FProgress, &QProgressDialog::canceled, this, [this] {
        FControl->Cancel = true;
        if (FProgress)
            FProgress->setLabelText(cCancelling);
    });
    // setValue starts the dialog's delay: it appears only if the import is still running after 500
    // ms.
    FProgress->setValue(0);
    FPoll = new QTimer(this);
    connect(FPoll, &QTimer::timeout, this, &TImportRunner::UpdateProgress);
    FPoll->start(cPollMs);
    FThread->start(QThread::LowPriority);
    return true;
}

void TImportRunner::UpdateProgress()
{
    // After a cancel the bar is left as it stands.
    if (!FProgress || FControl->Cancel)
        return;
    const qint64 total = FControl->Total.load();
    const qint64 done = FControl->Done.load();
    // Reading and checking have no count yet: the bar runs to and fro.
    const int scale = total > 0 ? 1000 : 0;
    if (FProgress->maximum() != scale)
        FProgress->setMaximum(scale);
    // Per mille, held below 1000 so the bar never looks complete before Done runs: 250 done of
    // 1000 shows 250, and 1000 of 1000 shows 999.
    FProgress->setValue(total > 0 ? int(std::min<qint64>(done * 1000 / total, 999)) : 0);
}

void TImportRunner::Done()
{
    FPoll->stop();
    FPoll->deleteLater();
    FPoll = nullptr;
    if (FProgress) {
        FProgress->close();
        FProgress->deleteLater();
    }
    // The thread is deleted later because this runs while its finished signal is being handled.
    // FThread is cleared before Finished is emitted, so a handler may start the next import.
    FThread->deleteLater();
    FThread = nullptr;
    // A copy, so the signal's receivers hold a summary that a later Start cannot replace.
    const TImportSummary summary = *FSummary;
    ShowImportResult(FParent, FResult, FTitle, summary);
    emit Finished(summary);
}

void TImportRunner::ShowResult(const QString &ATitle, const TImportSummary &ASummary)
{
    ShowImportResult(FParent, FResult, ATitle, ASummary);
}

QDialog *ShowImportResult(QWidget *AParent, QPointer<QDialog> &AWindow, const QString &ATitle,
                          const TImportSummary &ASummary)
{
    // A window is built only when none is open: WA_DeleteOnClose deletes it on closing, and the
    // QPointer then reads null.
    if (!AWindow) {
        AWindow = new QDialog(AParent);
        AWindow->setObjectName(QStringLiteral("frmImportResult"));
        AWindow->setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(AWindow);
        auto *headline = new QLabel(AWindow);
        headline->setObjectName(QStringLiteral("lblImportResult"));
        headline->setWordWrap(true);
        headline->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto *list = new QListView(AWindow);
        list->setObjectName(QStringLiteral("lstImportResult"));
        // Every row one line high: a list of a hundred thousand records
        // lays out no more rows than it shows.
        list->setUniformItemSizes(true);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setModel(new QStringListModel(list));
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, AWindow);
        QObject::connect(buttons, &QDialogButtonBox::accepted, AWindow, &QDialog::accept);
        layout->addWidget(headline);
        layout->addWidget(list, 1);
        layout->addWidget(buttons);
        // Within the screen whatever the list holds (1366 x 768 at least).
        const QScreen *screen =
            AParent && AParent->screen() ? AParent->screen() : QGuiApplication::primaryScreen();
        const QSize room = screen ? screen->availableGeometry().size() : QSize(1366, 768);
        // A 1366 × 768 screen gives 640 × 480; a 600 × 500 one gives 560 × 420.
        AWindow->resize(std::min(640, room.width() - 40), std::min(480, room.height() - 80));
    }
    AWindow->setWindowTitle(ATitle);
    QStringList lines;
    // With an error, only the headline is filled and the empty list is hidden.
    if (ASummary.Error.isEmpty()) {
        if (!ASummary.Added.isEmpty())
            lines << QStringLiteral("添加：") << ASummary.Added;
        if (!ASummary.Skipped.isEmpty())
            lines << QStringLiteral("跳过：") << ASummary.Skipped;
        if (!ASummary.NotStored.isEmpty())
            lines << QStringLiteral("没有导入：") << ASummary.NotStored;
    }
    // The widgets are found again by the object names set when the window was built, so those
    // names must stay in step.
    AWindow->findChild<QLabel *>(QStringLiteral("lblImportResult"))
        ->setText(ImportHeadline(ASummary));
    auto *list = AWindow->findChild<QListView *>(QStringLiteral("lstImportResult"));
    static_cast<QStringListModel *>(list->model())->setStringList(lines);
    list->setVisible(!lines.isEmpty());
    AWindow->show();
    AWindow->raise();
    AWindow->activateWindow();
    return AWindow;
}
