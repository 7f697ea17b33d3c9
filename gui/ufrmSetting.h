#pragma once

#include "core/AppContext.h"
#include "platform/SnapcastStream.h"

#include <QDialog>
#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class TTimeEntry;

namespace Ui {
class TfrmSetting;
}

inline const QString cRunKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
inline const QString cRunValueName = QStringLiteral("keltoTimingPlayMusic");
inline const QString cMsgAutorunFailed =
    QStringLiteral("设置【开机自动启动】失败，可能被360、金山等软件阻止！");
inline const QString cMsgSettingSaved = QStringLiteral(" 设置保存成功！");
// The sound output plans play on, by the name the sound system gives it;
// empty or missing for the system's default.
inline const QString cKeyAudioDevice = QStringLiteral("AudioDevice");
inline const QString cOutputDefault = QStringLiteral("系统默认输出");
// After a chosen output that is not there now; the choice is kept.
inline const QString cOutputAbsent = QStringLiteral("（未连接）");
// The network broadcast as an entry of the list of outputs, and the small
// window that asks for its server.
inline const QString cOutputNetwork = QStringLiteral("网络广播（%1）");
inline const QString cOutputNetworkData = QStringLiteral("\x01network");
inline const QString cNetworkCaption = QStringLiteral("网络广播服务器");
inline const QString cNetworkTip = QStringLiteral(
    "服务器缓冲要与服务器 snapserver.conf 中 [stream] 一节的 buffer 相同。\n连接不上服务器时，"
    "铃声和音乐由本机原来选择的声音输出播放。");
// Music cut at its plan's end time fades out over this many seconds before
// it (0: no fade): the key FadeOutSeconds in the program's section of
// Config.ini, read at start and whenever the settings are saved.
inline const QString cKeyFadeOut = QStringLiteral("FadeOutSeconds");
constexpr int cDefaultFadeOutSeconds = 3;
constexpr int cMaxFadeOutSeconds = 30;
// The fade-out the file says; the default when it says nothing readable.
int FadeOutSeconds(const QString &AConfigFile);

// The settings window: start with the session, the times of the power
// schedule, and the sound output.
class TfrmSetting : public QDialog
{
    Q_OBJECT
public:
    TfrmSetting(const TAppContext &AContext, QWidget *AParent);
    ~TfrmSetting() override;

    void LoadSettings();
    void btnSaveClick();
    void btnResetClick();
    void btnCloseClick();

    // Run after every Save: the main window reads the new schedule.
    std::function<void()> OnSaved;

    QString FDir;
    QString FKey;
    QString FName;

    // Fills the list of sound outputs and selects the one the file names.
    void LoadOutputs();
    // The network broadcast's server, as it will be saved.
    const TSnapcastSettings &Network() const { return FNetwork; }
    // Asks for the network broadcast's server (the entry was picked); false
    // when the user cancels.
    bool AskNetwork();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    std::unique_ptr<Ui::TfrmSetting> ui;
    TAppContext FContext;
    // The three slots of each kind, in the order of the keys.
    std::array<QCheckBox *, 3> chkShutdown{};
    std::array<TTimeEntry *, 3> tpShutdown{};
    std::array<QCheckBox *, 3> chkRestart{};
    std::array<TTimeEntry *, 3> tpRestart{};
    TSnapcastSettings FNetwork;
    // The list's entry before the network was picked, to go back to.
    int FOutputBefore = 0;
};
