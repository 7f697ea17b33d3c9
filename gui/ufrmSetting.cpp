#include "gui/ufrmSetting.h"

#include "gui/ufrmEditMaster.h"

#include "core/FormatHelper.h"
#include "core/IniHelper.h"
#include "gui/MyHelper.h"
#include "platform/AppFolder.h"
#include "platform/Clock.h"

#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimeEdit>

namespace {
const QString cCaptionSetting = QStringLiteral("系统设置");
const QString cSettingTip = QStringLiteral("提示: "
                                           "\r\n若设置失败或无效，通常是启动项被360、金山等阻止引起"
                                           "，\r\n请选择“允许”以保证设置成功生效。\r\n");
const QString cCaptionAutorun = QStringLiteral("开机自动启动");
const QString cCaptionShutdown = QStringLiteral("定时关机%1  (24小时制):");
const QString cCaptionRestart = QStringLiteral("定时重启%1  (24小时制):");
const QString cSettingMsgNone = QStringLiteral("提示: -");
const QString cSettingMsgPrefix = QStringLiteral("提示: ");
const QString cMsgSettingFailed = QStringLiteral(" 设置保存失败：");

QCheckBox *NewCheck(QWidget *AParent, const QString &AName, const QString &AText, int AX, int AY,
                    int AW)
{
    auto *box = new QCheckBox(AText, AParent);
    box->setObjectName(AName);
    box->setGeometry(AX, AY, AW, 20);
    return box;
}

QTimeEdit *NewTime(QWidget *AParent, const QString &AName, int AX, int AY)
{
    auto *edit = new QTimeEdit(AParent);
    edit->setObjectName(AName);
    edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    edit->setGeometry(AX, AY, 80, 24);
    edit->setTime(QTime(0, 0, 0));
    edit->setStyleSheet(QStringLiteral("QTimeEdit { background-color: white; }"));
    return edit;
}

QFrame *NewLine(QWidget *AParent, const QString &AName, int AY)
{
    auto *line = new QFrame(AParent);
    line->setObjectName(AName);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(71, AY, 265, 2);
    return line;
}

QString Bool(bool AValue)
{
    return AValue ? cIniTrue : cIniFalse;
}

} // namespace

TfrmSetting::TfrmSetting(QWidget *AParent) : QDialog(AParent, FixedWindowFlags(true))
{
    SetUpFixedWindow(this, QStringLiteral("frmSetting"), cCaptionSetting, QSize(404, 403));

    lbl1 = new QLabel(DisplayText(cSettingTip), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setGeometry(5, 5, 394, 64);
    chkAutorun = NewCheck(this, QStringLiteral("chkAutorun"), cCaptionAutorun, 71, 75, 119);
    sbvl1 = NewLine(this, QStringLiteral("sbvl1"), 107);
    for (int i = 0; i < 3; ++i) {
        chkShutdown[size_t(i)] = NewCheck(this, QStringLiteral("chkShutdown%1").arg(i + 1),
                                          cCaptionShutdown.arg(i + 1), 71, 119 + 32 * i, 178);
        tpShutdown[size_t(i)] =
            NewTime(this, QStringLiteral("tpShutdown%1").arg(i + 1), 254, 117 + 32 * i);
    }
    sbvl2 = NewLine(this, QStringLiteral("sbvl2"), 215);
    for (int i = 0; i < 3; ++i) {
        chkRestart[size_t(i)] = NewCheck(this, QStringLiteral("chkRestart%1").arg(i + 1),
                                         cCaptionRestart.arg(i + 1), 71, 227 + 32 * i, 178);
        tpRestart[size_t(i)] =
            NewTime(this, QStringLiteral("tpRestart%1").arg(i + 1), 254, 225 + 32 * i);
    }
    lblMsg = new QLabel(cSettingMsgNone, this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    QFont bold(font());
    bold.setBold(true);
    lblMsg->setFont(bold);
    lblMsg->setGeometry(71, 333, 330, 20);
    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setGeometry(71, 361, 75, 25);
    btnSave->setDefault(true);
    btnReset = new QPushButton(QStringLiteral("全部取消"), this);
    btnReset->setObjectName(QStringLiteral("btnReset"));
    btnReset->setGeometry(163, 361, 75, 25);
    btnClose = new QPushButton(QStringLiteral("取消"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(255, 361, 75, 25);

    // Each slot's box switches its time editor, also when set from code.
    for (size_t i = 0; i < 3; ++i) {
        connect(chkShutdown[i], &QCheckBox::toggled, tpShutdown[i], &QWidget::setEnabled);
        connect(chkRestart[i], &QCheckBox::toggled, tpRestart[i], &QWidget::setEnabled);
        tpShutdown[i]->setEnabled(false);
        tpRestart[i]->setEnabled(false);
    }
    connect(btnSave, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btnSaveClick(); }); });
    connect(btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });

    // Tab order: the first restart slot is followed by the buttons Save and
    // Cancel, then the other restart slots and Reset.
    const QList<QWidget *> order{chkAutorun,    chkShutdown[0], tpShutdown[0], chkShutdown[1],
                                 tpShutdown[1], chkShutdown[2], tpShutdown[2], chkRestart[0],
                                 tpRestart[0],  btnSave,        btnClose,      chkRestart[1],
                                 tpRestart[1],  chkRestart[2],  tpRestart[2],  btnReset};
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
}

void TfrmSetting::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    if (!AEvent->spontaneous())
        RunGuarded([this] { LoadSettings(); });
}

void TfrmSetting::LoadSettings()
{
    const QTime zero(0, 0, 0);
    chkAutorun->setChecked(IniReadBool(cIniSection, QStringLiteral("Autorun"), false));
    for (size_t i = 0; i < 3; ++i) {
        chkShutdown[i]->setChecked(
            IniReadBool(cIniSection, QStringLiteral("Shutdown%1").arg(i + 1), false));
        tpShutdown[i]->setTime(
            IniReadTime(cIniSection, QStringLiteral("ShutTime%1").arg(i + 1), cConfigFile, zero));
        tpShutdown[i]->setEnabled(chkShutdown[i]->isChecked());
    }
    for (size_t i = 0; i < 3; ++i) {
        chkRestart[i]->setChecked(
            IniReadBool(cIniSection, QStringLiteral("Restart%1").arg(i + 1), false));
        tpRestart[i]->setTime(
            IniReadTime(cIniSection, QStringLiteral("RestTime%1").arg(i + 1), cConfigFile, zero));
        tpRestart[i]->setEnabled(chkRestart[i]->isChecked());
    }
}

void TfrmSetting::btnSaveClick()
{
    FDir = AppExeName();
    FKey = cRunKey;
    FName = cRunValueName;
    if (!chkAutorun->isChecked()) {
        RegDeleteValue(FKey, FName);
    } else if (!RegWriteString(FKey, FName, FDir)) {
        ShowError(cMsgAutorunFailed);
        chkAutorun->setChecked(false);
    }
    // Every key is tried; the first failure tells the user what is wrong.
    QString failure;
    const auto write = [&failure](const QString &AKey, const QString &AValue) {
        if (!IniWriteString(cIniSection, AKey, AValue) && failure.isEmpty())
            failure = IniLastError();
    };
    write(QStringLiteral("Autorun"), Bool(chkAutorun->isChecked()));
    for (size_t i = 0; i < 3; ++i)
        write(QStringLiteral("Shutdown%1").arg(i + 1), Bool(chkShutdown[i]->isChecked()));
    for (size_t i = 0; i < 3; ++i)
        write(QStringLiteral("ShutTime%1").arg(i + 1), TimeToStr(tpShutdown[i]->time()));
    for (size_t i = 0; i < 3; ++i)
        write(QStringLiteral("Restart%1").arg(i + 1), Bool(chkRestart[i]->isChecked()));
    for (size_t i = 0; i < 3; ++i)
        write(QStringLiteral("RestTime%1").arg(i + 1), TimeToStr(tpRestart[i]->time()));
    const QString time = TimeToStr(Now().time());
    lblMsg->setText(failure.isEmpty() ? cSettingMsgPrefix + time + cMsgSettingSaved
                                      : cSettingMsgPrefix + time + cMsgSettingFailed + failure);
    // Also after a failure: the schedule then follows what the file holds,
    // which is what the next start will read.
    if (OnSaved)
        OnSaved();
}

void TfrmSetting::btnResetClick()
{
    for (QCheckBox *box : findChildren<QCheckBox *>(QString(), Qt::FindDirectChildrenOnly))
        box->setChecked(false);
}

void TfrmSetting::btnCloseClick()
{
    close();
}
