// The main window's playback panel: the play, pause and stop buttons, the
// channel volume, the times shown while music plays, and the queue of
// plans being played with its menu.
#include "gui/ufrmMain.h"
#include "ui_ufrmMain.h"

#include "core/FormatHelper.h"
#include "engine/Playback.h"
#include "engine/Schedule.h"
#include "gui/GridView.h"
#include "gui/Images.h"
#include "gui/MyHelper.h"
#include "platform/AudioPlayer.h"
#include "platform/Clock.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>

// The three buttons take play images 0 to 2 in this order. All three clicks go to btnPlayClick,
// which tells them apart by each button's "Tag" property.
void TfrmMain::SetupPlayback()
{
    const QList<QIcon> &playImages = PlayImages();
    QPushButton *const buttons[] = {ui->btnPlay, ui->btnPause, ui->btnStop};
    for (int i = 0; i < 3; ++i) {
        QPushButton *button = buttons[i];
        button->setIcon(playImages.at(i));
        connect(button, &QPushButton::clicked, this,
                [this, button] { RunGuarded([this, button] { btnPlayClick(button); }); });
    }
    // Each slider move goes through RunGuarded into its channel's change handler.
    connect(ui->trckbrLeft, &QSlider::valueChanged, this,
            [this] { RunGuarded([this] { trckbrLeftChange(); }); });
    connect(ui->trckbrRight, &QSlider::valueChanged, this,
            [this] { RunGuarded([this] { trckbrRightChange(); }); });

    // Under the times: what plays next today, or why nothing does.
    auto *nextBox = new QGroupBox(cCaptionNextPlan, ui->grpSide);
    nextBox->setObjectName(QStringLiteral("gbNextPlan"));
    auto *nextLayout = new QVBoxLayout(nextBox);
    nextLayout->setContentsMargins(4, 2, 4, 4);
    lblNextPlan = new QLabel(cMsgNoPlanToday, nextBox);
    lblNextPlan->setObjectName(QStringLiteral("lblNextPlan"));
    lblNextPlan->setWordWrap(true);
    lblNextPlan->setStyleSheet(QStringLiteral("color: black;"));
    QFont nextFont = ui->lblVolumeLeft->font();
    nextFont.setPixelSize(14);
    lblNextPlan->setFont(nextFont);
    nextLayout->addWidget(lblNextPlan);
    // The box is inserted right after the remaining-time group in the side panel's box layout.
    auto *side = qobject_cast<QBoxLayout *>(ui->grpSide->layout());
    side->insertWidget(side->indexOf(ui->gbRemainingTime) + 1, nextBox);

    // The playing list's menu has one item, and its handler ignores the action, so any trigger
    // stops the focused plan.
    pmPlaying =
        CreateMenu(QStringLiteral("pmPlaying"), ui->vstPlaying, &TfrmMain::mniStopThisPlanClick);
    pmPlaying->addAction(PopMenuImages().at(5), cMniStopThisPlan)
        ->setObjectName(QStringLiteral("mniStopThisPlan"));
}

// Recomputes only when the scheduler's grids changed, the day changed, or the known next play
// second has been reached. For example, with 09:30:00 due, a call at 09:29:59 returns early and
// one at 09:30:00 recomputes. With no plan due, only a change of revision or of day recomputes.
void TfrmMain::ShowNextPlan()
{
    // The answer is kept by the scheduler; this only looks whether the text
    // has to change.
    const QDateTime now = FContext.Clock.Now();
    const quint64 revision = FSchedule->GridsRevision();
    if (revision == FNextPlanRevision && now.date() == FNextPlanDate &&
        (!FNextPlanSecond.isValid() || now < FNextPlanSecond))
        return;
    FNextPlanRevision = revision;
    FNextPlanDate = now.date();
    const TScheduler::TNextDue next = FSchedule->NextDue(now);
    FNextPlanSecond = next.Second;
    // Time, two spaces and the plan name, or the no-plan text. Holiday and make-up workday lines
    // are appended under it.
    QString text = next.Second.isValid()
                       ? TimeToStr(next.Second.time()) + QStringLiteral("  ") + next.Plan.PlanName
                       : cMsgNoPlanToday;
    const QString holiday = FSchedule->HolidayOn(now.date());
    if (!holiday.isEmpty())
        text += '\n' + cMsgHolidayToday.arg(holiday);
    const TWorkday workday = FSchedule->MakeUpWorkdayOn(now.date());
    // An empty ID means there is no make-up workday on that date.
    if (!workday.ID.isEmpty())
        text += '\n' + cMsgMakeUpToday.arg(workday.WorkdayName, workday.FollowWeekday);
    lblNextPlan->setText(text);
}

// Copies the playback texts and button states into the widgets each time it is called.
void TfrmMain::ShowPlayback()
{
    ui->lblRemainingPlan->setText(FPlayback->RemainingPlan());
    ui->lblAllTime->setText(FPlayback->AllTime());
    ui->lblRemainingTime->setText(FPlayback->RemainingTime());
    ui->btnPlay->setEnabled(FPlayback->PlayEnabled());
    ui->btnPause->setEnabled(FPlayback->PauseEnabled());
    ui->btnStop->setEnabled(FPlayback->StopEnabled());
}

void TfrmMain::PlayMusic(const QString &AMusicUrl)
{
    FPlayback->PlayMusic(AMusicUrl);
}

void TfrmMain::btnPlayClick(QObject *ASender)
{
    // The button's "Tag" property picks play, pause or stop in the playback object.
    FPlayback->btnPlayClick(ASender->property("Tag").toInt());
}

void TfrmMain::tmrCheckPlayingTimer()
{
    // The check waits until the data has been shown.
    if (!FDataShown)
        return;
    FPlayback->tmrCheckPlayingTimer();
}

void TfrmMain::tmrMusicPlayTimeTimer()
{
    FPlayback->tmrMusicPlayTimeTimer();
}

void TfrmMain::mniStopThisPlanClick(QAction *)
{
    // The focused row is passed as is, negative when none is focused.
    FPlayback->StopThisPlan(ui->vstPlaying->FocusedRow());
}

// Left volume sits in the low 16 bits and right in the high 16. The 0 to 255 slider is scaled by
// 256 into the top byte of its half, so 128 gives 0x8000, and the mask keeps the other channel.
// LayoutChanged then schedules saving the volume.
void TfrmMain::trckbrLeftChange()
{
    TAudioPlayer &player = FPlayback->Player();
    const quint32 volume = player.WaveOutGetVolume();
    player.WaveOutSetVolume((volume & 0xFFFF0000u) | (quint32(ui->trckbrLeft->value()) * 256u));
    LayoutChanged();
}

// Same as the left slider, shifted into the high half.
void TfrmMain::trckbrRightChange()
{
    TAudioPlayer &player = FPlayback->Player();
    const quint32 volume = player.WaveOutGetVolume();
    player.WaveOutSetVolume((volume & 0x0000FFFFu) |
                            ((quint32(ui->trckbrRight->value()) * 256u) << 16));
    LayoutChanged();
}
