#pragma once

#include <QMainWindow>

class QLabel;
class QGroupBox;
class QTimer;

// Texts of the main window
inline const QString cFmtClockDate = QStringLiteral("yyyy年MM月dd日");
inline const QString cAskCloseProgram =
    QStringLiteral("是否要关闭软件？\r\r选择【是】关闭软件，选择【否】取消操作");

// The program's one long-lived window. It owns the grids and the timers that
// drive the engine.
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *AParent = nullptr);
    ~TfrmMain() override;

    // Creation and first showing, in their fixed order.
    void FormCreate();
    void FormShow();
    void FormCloseQuery(bool &ACanClose);

    // Process date and time formats.
    void GetDateTimeFormat();
    void SetDateTimeFormat();

    void tmrDateTimeTimer();
    void tmrCheckPlanTimer();
    void tmrCheckPlayingTimer();
    void tmrMusicPlayTimeTimer();
    void tmrShutdownTimer();

    // Controls and timers, named as the rest of the program refers to them.
    QGroupBox *gbTime = nullptr;
    QLabel *pnlTime = nullptr;
    QTimer *tmrDateTime = nullptr;
    QTimer *tmrCheckPlan = nullptr;
    QTimer *tmrCheckPlaying = nullptr;
    QTimer *tmrMusicPlayTime = nullptr;
    QTimer *tmrShutdown = nullptr;

    QString FPrevShortDate;
    QString FPrevTimeFormat;

protected:
    void showEvent(QShowEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;

private:
    void CreateControls();
    QTimer *CreateTimer(const QString &AName, int AInterval, bool AEnabled,
                        void (TfrmMain::*AHandler)());

    bool FShown = false;
};
