#pragma once

#include <QDialog>
#include <array>
#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QTimeEdit;

inline const QString cRunKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
inline const QString cRunValueName = QStringLiteral("keltoTimingPlayMusic");
inline const QString cMsgAutorunFailed = QStringLiteral("设置【开机自动启动】失败，可能被360、金山等软件阻止！");
inline const QString cMsgSettingSaved = QStringLiteral(" 设置保存成功！");

// The settings window: start with the session, and the times of the power
// schedule.
class TfrmSetting : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSetting(QWidget *AParent);

    void LoadSettings();
    void btnSaveClick();
    void btnResetClick();
    void btnCloseClick();

    // Run after every Save: the main window reads the new schedule.
    std::function<void()> OnSaved;

    QString FDir;
    QString FKey;
    QString FName;

    QLabel *lbl1 = nullptr;
    QCheckBox *chkAutorun = nullptr;
    QFrame *sbvl1 = nullptr;
    std::array<QCheckBox *, 3> chkShutdown{};
    std::array<QTimeEdit *, 3> tpShutdown{};
    QFrame *sbvl2 = nullptr;
    std::array<QCheckBox *, 3> chkRestart{};
    std::array<QTimeEdit *, 3> tpRestart{};
    QLabel *lblMsg = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnReset = nullptr;
    QPushButton *btnClose = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;
};
