#pragma once

#include "core/GridModel.h"

#include <QDialog>
#include <initializer_list>
#include <memory>

class QLabel;
class QTimer;
class QUrl;
class TScheduler;

namespace Ui {
class TfrmEditMaster;
}

// Texts of the plan editors
inline const QString cMsgCleared = QStringLiteral("提示: ");
inline const QString cMsgOnlyMp3 = QStringLiteral("提示: 只能选择mp3！");
inline const QString cMsgNoMusic = QStringLiteral("提示: 请输入播放内容！");
inline const QString cMsgEndNotAfterBegin =
    QStringLiteral("提示: 【结束时间】必须大于【开始时间】！");
inline const QString cMsgRangeReversed = QStringLiteral("提示: 必须【开始日期】<=【结束日期】！");
inline const QString cMsgPlanNameTaken = QStringLiteral("提示: 此计划名称已存在: ");
inline const QString cMsgAdded = QStringLiteral("提示: 添加成功！");
inline const QString cMsgAddFailed = QStringLiteral("提示: 添加失败！");
inline const QString cMsgNoPlanName = QStringLiteral("提示: 请填写计划名称！");
inline const QString cMsgNoWeekday = QStringLiteral("提示: 请至少选择一天！");
inline const QString cMsgChanged = QStringLiteral("修改成功！");
inline const QString cMsgChangeFailed = QStringLiteral("修改失败！");
inline const QString cMsgMusicMissing =
    QStringLiteral("提示: 找不到此音乐文件！再点【%1】仍然保存。");
inline const QString cMsgMusicNotMp3 =
    QStringLiteral("提示: 此文件不是mp3音乐！再点【%1】仍然保存。");
inline const QString cPlanLongPrefix = QStringLiteral("持续时长: ");
inline const QString cPlanLongInvalid =
    QStringLiteral("持续时长:【结束时间】必须大于【开始时间】！");
// The OK button's caption that means "add"; the commands set it.
inline const QString cBtnAdd = QStringLiteral("添加");
inline const QString cBtnEdit = QStringLiteral("修改");

// The common frame of the four plan editors: music file, begin and end
// time with the duration, the optional date range, the message line, and
// the writes of a new or changed plan. The kinds add the name and the play
// date into gbTime.
class TfrmEditMaster : public QDialog
{
    Q_OBJECT
public:
    TfrmEditMaster(TScheduler *ASchedule, QWidget *AParent);
    ~TfrmEditMaster() override;

    // Checks music, times and range; fills the fields. False after the
    // message of the first failed check.
    bool GetContentMaster();
    // An enabled or disabled plan of the type already has the name.
    bool IsExists(const QString &APlanType, const QString &APlanName);
    bool AddPlan(const QString &APlanType, TVirtualTreeAdapter *AFVST);
    bool EditPlan(const QString &APlanType, TVirtualTreeAdapter *AFVST, const QString &AID);
    void ComputePlanLong();

    // Handlers
    void btnSelectFileClick();
    void cbbBeginHourChange();
    void chkLimitDateClick();
    void btnOKClick();
    void btnCancelClick();
    void tmrAutoCleanMsgTimer();
    // Files dropped on the window, in drop order.
    void DragFiles(const QList<QUrl> &AUrls);

    // The values of the plan being written, as the user gave them.
    QString FID;
    QString FPlanName;
    QString FPlayDate;
    QString FBeginTime;
    QString FEndTime;
    QString FMusicUrl;
    QString FLimitBeginDate;
    QString FLimitEndDate;

    // Countdown of the message reset, in ticks.
    int FCleanTag = 5;

    // The OK button's caption: cBtnAdd adds a plan, cBtnEdit changes one.
    void SetOkCaption(const QString &ACaption);

protected:
    // The frame's controls; the kinds add theirs into gbTime.
    std::unique_ptr<Ui::TfrmEditMaster> ui;

    void FormCreate();
    // False, with a warning in the message line, the first time OK is
    // pressed with a music file that is missing or no MP3.
    bool ConfirmMusicFile();
    void showEvent(QShowEvent *AEvent) override;
    // The kind's own OK handling after the frame's.
    virtual void OkPressed() = 0;
    void dragEnterEvent(QDragEnterEvent *AEvent) override;
    // Esc: asks first when something was changed.
    void keyPressEvent(QKeyEvent *AEvent) override;
    // The fields as the user was given them, or as a plan was just added
    // (FieldsState).
    QString FShownState;
    // A new plan's end follows its begin time and music until the user
    // picks an end: the begin plus the music's length rounded up to whole
    // minutes (one minute while there is no music).
    void FollowBegin();
    bool FEndChosen = false;
    void dropEvent(QDropEvent *AEvent) override;

    TScheduler *FSchedule;

private:
    // Begin and end time from the lists; false when either cannot be read.
    bool ReadTimes(QTime &ABegin, QTime &AEnd);

    QTimer *tmrAutoCleanMsg = nullptr;
    // The music file whose length was last read, and that length (ms; 0
    // when it cannot be read).
    QString FLengthFile;
    qint64 FLengthMs = 0;
    // The music file the user was last warned about: pressing OK again with
    // it saves it all the same.
    QString FWarnedMusicUrl;
};

// Why AFile may not play: missing, not an MP3 by its name or its first
// bytes; empty when it looks playable.
QString MusicFileWarning(const QString &AFile);

// The frame of every secondary window: a fixed size (from its .ui), a
// system menu with a close box (and a minimise box where asked), not modal.
Qt::WindowFlags FixedWindowFlags(bool AMinimize = false);
// Tahoma 13 px for the window and what it holds; a .ui can give a font
// size in points only.
void SetWindowFont(QWidget *AWindow);
// The bold 16 px of an editor's message line.
void SetMessageFont(QLabel *ALine);
// Labels and check boxes placed by their corner take the size of their
// text in the font the machine has. The .ui holds that size for the usual
// stand-in for Tahoma.
void FitToText(std::initializer_list<QWidget *> AControls);
