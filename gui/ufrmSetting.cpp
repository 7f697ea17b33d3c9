#include "gui/ufrmSetting.h"

#include "core/SnapcastConfig.h"
#include "ui_ufrmSetting.h"
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "gui/ufrmEditMaster.h"

#include "core/FormatHelper.h"
#include "core/IniHelper.h"
#include "gui/AppInfo.h"
#include "gui/DateTimeEntry.h"
#include "gui/MyHelper.h"
#include "platform/AudioPlayer.h"
#include "platform/Clock.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>

namespace {
const QString cSettingMsgPrefix = QStringLiteral("提示: ");
// The tip's lines end in CR LF, which a .ui file cannot keep.
const QString cSettingTip = QStringLiteral("提示: 开机自动启动写在桌面的“自动启动”项中；\r\n"
                                           "定时关机、重启要有关机的权限，没有权限时会说明原因。");
const QString cMsgSettingFailed = QStringLiteral(" 设置保存失败：");

QString Bool(bool AValue)
{
    return AValue ? cIniTrue : cIniFalse;
}

} // namespace

int FadeOutSeconds(const QString &AConfigFile)
{
    bool ok = false;
    const int seconds = IniReadString(cIniSection, cKeyFadeOut,
                                      QString::number(cDefaultFadeOutSeconds), AConfigFile)
                            .trimmed()
                            .toInt(&ok);
    return ok && seconds >= 0 && seconds <= cMaxFadeOutSeconds ? seconds : cDefaultFadeOutSeconds;
}

TfrmSetting::TfrmSetting(const TAppContext &AContext, QWidget *AParent)
    : QDialog(AParent, FixedWindowFlags(true)), ui(std::make_unique<Ui::TfrmSetting>()),
      FContext(AContext)
{
    // The font first: controls with a style sheet take it only when made.
    SetWindowFont(this);
    // The tab order in the .ui is deliberate: the first restart slot is
    // followed by the buttons Save and Cancel, then the other restart slots
    // and Reset.
    ui->setupUi(this);
    ui->lbl1->setText(cSettingTip);
    chkShutdown = {ui->chkShutdown1, ui->chkShutdown2, ui->chkShutdown3};
    tpShutdown = {ui->tpShutdown1, ui->tpShutdown2, ui->tpShutdown3};
    chkRestart = {ui->chkRestart1, ui->chkRestart2, ui->chkRestart3};
    tpRestart = {ui->tpRestart1, ui->tpRestart2, ui->tpRestart3};

    // Each slot's box switches its time editor, also when set from code.
    for (size_t i = 0; i < 3; ++i) {
        connect(chkShutdown[i], &QCheckBox::toggled, tpShutdown[i], &QWidget::setEnabled);
        connect(chkRestart[i], &QCheckBox::toggled, tpRestart[i], &QWidget::setEnabled);
    }
    connect(ui->btnSave, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btnSaveClick(); }); });
    connect(ui->btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });
    connect(ui->btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    connect(ui->cbbOutput, &QComboBox::currentIndexChanged, this,
            [this] { ui->cbbOutput->setToolTip(ui->cbbOutput->currentText()); });
    // Picking the network asks for its server; a local output is remembered
    // to go back to when that is cancelled.
    connect(ui->cbbOutput, &QComboBox::activated, this, [this](int AIndex) {
        QComboBox *const list = ui->cbbOutput;
        if (list->itemData(AIndex).toString() != cOutputNetworkData) {
            FOutputBefore = AIndex;
            return;
        }
        if (AskNetwork()) {
            list->setItemText(AIndex, cOutputNetwork.arg(FNetwork.Host));
            FOutputBefore = AIndex;
        } else {
            list->setCurrentIndex(FOutputBefore);
        }
    });
}

TfrmSetting::~TfrmSetting() = default;

void TfrmSetting::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    if (!AEvent->spontaneous())
        RunGuarded([this] { LoadSettings(); });
}

void TfrmSetting::LoadSettings()
{
    const QTime zero(0, 0, 0);
    const QString config = FContext.ConfigFile();
    ui->chkAutorun->setChecked(IniReadBool(cIniSection, QStringLiteral("Autorun"), false, config));
    for (size_t i = 0; i < 3; ++i) {
        chkShutdown[i]->setChecked(
            IniReadBool(cIniSection, QStringLiteral("Shutdown%1").arg(i + 1), false, config));
        tpShutdown[i]->setTime(
            IniReadTime(cIniSection, QStringLiteral("ShutTime%1").arg(i + 1), config, zero));
        tpShutdown[i]->setEnabled(chkShutdown[i]->isChecked());
    }
    for (size_t i = 0; i < 3; ++i) {
        chkRestart[i]->setChecked(
            IniReadBool(cIniSection, QStringLiteral("Restart%1").arg(i + 1), false, config));
        tpRestart[i]->setTime(
            IniReadTime(cIniSection, QStringLiteral("RestTime%1").arg(i + 1), config, zero));
        tpRestart[i]->setEnabled(chkRestart[i]->isChecked());
    }
    LoadOutputs();
    ui->spnFadeOut->setValue(FadeOutSeconds(config));
}

void TfrmSetting::LoadOutputs()
{
    const QString chosen =
        IniReadString(cIniSection, cKeyAudioDevice, QString(), FContext.ConfigFile());
    QComboBox *const list = ui->cbbOutput;
    list->clear();
    list->addItem(cOutputDefault, QString());
    for (const QString &name : TAudioPlayer::OutputDevices())
        list->addItem(name, name);
    // An output that is unplugged now stays chosen until the user picks
    // another, so that a Save made meanwhile does not lose it.
    if (!chosen.isEmpty() && list->findData(chosen) < 0)
        list->addItem(chosen + cOutputAbsent, chosen);
    list->setCurrentIndex(qMax(0, list->findData(chosen)));
    // The network comes last; chosen, it is what the list shows, and the
    // local output stays what the network falls back to.
    QString problem;
    FNetwork = ReadSnapcastSettings(FContext.ConfigFile(), &problem);
    list->addItem(cOutputNetwork.arg(FNetwork.Host), cOutputNetworkData);
    if (FNetwork.Enabled)
        list->setCurrentIndex(list->count() - 1);
    FOutputBefore = list->currentIndex();
    // The names are longer than the box: the list and the tip show them
    // whole.
    int widest = 0;
    for (int i = 0; i < list->count(); ++i) {
        list->setItemData(i, list->itemText(i), Qt::ToolTipRole);
        widest = qMax(widest, list->fontMetrics().horizontalAdvance(list->itemText(i)));
    }
    list->view()->setMinimumWidth(widest + 2 * list->fontMetrics().averageCharWidth() + 24);
    list->setToolTip(list->currentText());
}

bool TfrmSetting::AskNetwork()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("frmNetwork"));
    dialog.setWindowTitle(cNetworkCaption);
    auto *host = new QLineEdit(FNetwork.Host, &dialog);
    host->setObjectName(QStringLiteral("edtHost"));
    host->setMaxLength(253);
    const auto port = [&dialog](const QString &AName, int AMin, int AMax, int AValue) {
        auto *box = new QSpinBox(&dialog);
        box->setObjectName(AName);
        box->setRange(AMin, AMax);
        box->setValue(AValue);
        return box;
    };
    QSpinBox *source = port(QStringLiteral("spnSourcePort"), 1, 65535, FNetwork.SourcePort);
    QSpinBox *control = port(QStringLiteral("spnControlPort"), 1, 65535, FNetwork.ControlPort);
    QSpinBox *buffer = port(QStringLiteral("spnBufferMs"), 20, 10000, FNetwork.BufferMs);
    buffer->setSuffix(QStringLiteral(" 毫秒"));
    auto *tip = new QLabel(cNetworkTip, &dialog);
    tip->setWordWrap(true);
    auto *message = new QLabel(&dialog);
    message->setObjectName(QStringLiteral("lblMsg"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    auto *form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("服务器地址:"), host);
    form->addRow(QStringLiteral("音频端口:"), source);
    form->addRow(QStringLiteral("控制端口:"), control);
    form->addRow(QStringLiteral("服务器缓冲:"), buffer);
    form->addRow(tip);
    form->addRow(message);
    form->addRow(buttons);
    TSnapcastSettings chosen;
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        chosen = FNetwork;
        chosen.Host = host->text();
        chosen.SourcePort = source->value();
        chosen.ControlPort = control->value();
        chosen.BufferMs = buffer->value();
        const QString problem = SnapcastSettingsProblem(chosen);
        if (!problem.isEmpty()) {
            message->setText(cSettingMsgPrefix + problem);
            host->setFocus();
            return;
        }
        dialog.accept();
    });
    if (dialog.exec() != QDialog::Accepted)
        return false;
    FNetwork = chosen;
    return true;
}

void TfrmSetting::btnSaveClick()
{
    // A time the box refused is not saved, and nothing else is either: the
    // user sees the whole window as it will be kept.
    if (const QString problem = CheckEntries(this); !problem.isEmpty()) {
        ui->lblMsg->setText(cSettingMsgPrefix + problem);
        return;
    }
    FDir = FContext.Executable;
    FKey = cRunKey;
    FName = cRunValueName;
    if (!ui->chkAutorun->isChecked()) {
        RegDeleteValue(FKey, FName);
    } else if (!RegWriteString(FKey, FName, FDir, cProductTitle)) {
        ShowError(cMsgAutorunFailed);
        ui->chkAutorun->setChecked(false);
    }
    // Every key is tried; the first failure tells the user what is wrong.
    QString failure;
    const auto write = [&failure, config = FContext.ConfigFile()](const QString &AKey,
                                                                  const QString &AValue) {
        if (!IniWriteString(cIniSection, AKey, AValue, config) && failure.isEmpty())
            failure = IniLastError();
    };
    write(QStringLiteral("Autorun"), Bool(ui->chkAutorun->isChecked()));
    for (size_t i = 0; i < 3; ++i)
        write(QStringLiteral("Shutdown%1").arg(i + 1), Bool(chkShutdown[i]->isChecked()));
    for (size_t i = 0; i < 3; ++i)
        write(QStringLiteral("ShutTime%1").arg(i + 1), TimeToStr(tpShutdown[i]->time()));
    for (size_t i = 0; i < 3; ++i)
        write(QStringLiteral("Restart%1").arg(i + 1), Bool(chkRestart[i]->isChecked()));
    for (size_t i = 0; i < 3; ++i)
        write(QStringLiteral("RestTime%1").arg(i + 1), TimeToStr(tpRestart[i]->time()));
    const bool network = ui->cbbOutput->currentData().toString() == cOutputNetworkData;
    if (!network)
        write(cKeyAudioDevice, ui->cbbOutput->currentData().toString());
    FNetwork.Enabled = network;
    if (!WriteSnapcastSettings(FNetwork, FContext.ConfigFile()) && failure.isEmpty())
        failure = IniLastError();
    write(cKeyFadeOut, QString::number(ui->spnFadeOut->value()));
    const QString time = TimeToStr(FContext.Clock.Now().time());
    ui->lblMsg->setText(failure.isEmpty() ? cSettingMsgPrefix + time + cMsgSettingSaved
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
