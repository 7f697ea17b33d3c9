/*
 * Shows the broadcast server's buildings in a table that follows TSnapcastControl: each Changed
 * signal refills it through Fill, and edits in it go back to the control as SetName or SetVolume
 * calls. Fill updates rows in place, keeping each row's name item, volume box and mute box and
 * replacing only the read-only state and latency cells. FFilling is true for the whole of Fill,
 * and every handler that would send a change returns while it is set, so values written by Fill
 * are not sent back to the server. A change the server refuses is reported in the message line
 * through the Failed signal.
 */
#include "gui/ufrmBuildings.h"

#include "platform/SnapcastControl.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QStringList cHeaders{QStringLiteral("楼宇名称"), QStringLiteral("状态"),
                           QStringLiteral("音量"), QStringLiteral("静音"),
                           QStringLiteral("延迟（毫秒）")};

} // namespace

TfrmBuildings::TfrmBuildings(TSnapcastControl &AControl, QWidget *AParent)
    : QDialog(AParent), FControl(AControl), FSummary(new QLabel(this)),
      FList(new QTableWidget(this)), FMessage(new QLabel(this))
{
    setObjectName(QStringLiteral("frmBuildings"));
    setWindowTitle(cBuildingsCaption);
    FSummary->setWordWrap(true);
    FMessage->setWordWrap(true);
    FList->setColumnCount(ColCount);
    FList->setHorizontalHeaderLabels(cHeaders);
    FList->verticalHeader()->hide();
    FList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A name cell opens its editor on double click, the edit key or a click on a selected row;
    // Fill makes the state and latency cells read-only, so only names are edited as text.
    FList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::SelectedClicked);
    FList->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FSummary);
    layout->addWidget(FList, 1);
    layout->addWidget(FMessage);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(560, 320);
    connect(FList, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *AItem) {
        // itemChanged also fires for the data, tooltip and text that Fill writes, so only a change
        // to the name column outside Fill counts as the user's edit.
        if (!FFilling && AItem->column() == ColName)
            NameEdited(AItem->row());
    });
    connect(&FControl, &TSnapcastControl::Changed, this, &TfrmBuildings::Fill);
    connect(&FControl, &TSnapcastControl::Failed, this, [this](const QString &AReason) {
        FMessage->setText(QStringLiteral("服务器没有接受这个修改：") + AReason);
    });
    Fill();
}

void TfrmBuildings::Fill()
{
    FFilling = true;
    if (FControl.Host().isEmpty())
        FSummary->setText(cBuildingsOff);
    else if (!FControl.Reached())
        FSummary->setText(
            cBuildingsNotReached.arg(FControl.Host()).arg(FControl.Port()).arg(FControl.Problem()));
    else {
        int online = 0;
        for (const TBuilding &b : FControl.Buildings())
            online += b.Connected ? 1 : 0;
        FSummary->setText(cBuildingsReached.arg(FControl.Host())
                              .arg(FControl.Port())
                              .arg(FControl.Buildings().size())
                              .arg(online));
    }
    const QList<TBuilding> &buildings = FControl.Buildings();
    // The row being edited keeps its editor: rows are updated in place.
    FList->setRowCount(int(buildings.size()));
    for (int row = 0; row < buildings.size(); ++row) {
        const TBuilding &b = buildings[row];
        QTableWidgetItem *name = FList->item(row, ColName);
        if (!name) {
            name = new QTableWidgetItem;
            FList->setItem(row, ColName, name);
        }
        // The building id lives in the name item's UserRole data; NameEdited and the volume and
        // mute handlers read it from there to address the server.
        name->setData(Qt::UserRole, b.Id);
        if (name->text() != b.Name)
            name->setText(b.Name);
        name->setToolTip(b.Id);
        auto *state = new QTableWidgetItem(b.Connected ? cBuildingsOnline : cBuildingsOffline);
        state->setFlags(state->flags() & ~Qt::ItemIsEditable);
        // An offline building is shown in red, an online one in the palette's text colour.
        state->setForeground(b.Connected ? palette().text() : QBrush(Qt::red));
        FList->setItem(row, ColState, state);
        auto *latency = new QTableWidgetItem(QString::number(b.LatencyMs));
        latency->setFlags(latency->flags() & ~Qt::ItemIsEditable);
        FList->setItem(row, ColLatency, latency);

        auto *volume = qobject_cast<QSpinBox *>(FList->cellWidget(row, ColVolume));
        if (!volume) {
            volume = new QSpinBox;
            volume->setRange(0, 100);
            volume->setSuffix(QStringLiteral(" %"));
            // With keyboard tracking off, a typed number is sent once, when Enter is pressed or
            // the box loses focus, not at every digit.
            volume->setKeyboardTracking(false);
            FList->setCellWidget(row, ColVolume, volume);
            connect(volume, &QSpinBox::valueChanged, this, [this, volume](int AValue) {
                if (FFilling)
                    return;
                // The row is found from where the box sits in the table when it changes; the mute
                // state sent with the volume is that row's check box, false when there is none.
                const int row = FList->indexAt(volume->pos()).row();
                const auto *muted = qobject_cast<QCheckBox *>(FList->cellWidget(row, ColMuted));
                FControl.SetVolume(FList->item(row, ColName)->data(Qt::UserRole).toString(), AValue,
                                   muted && muted->isChecked());
            });
        }
        // Written while FFilling is set, so the server's own value is not echoed back to it.
        volume->setValue(b.Volume);
        auto *muted = qobject_cast<QCheckBox *>(FList->cellWidget(row, ColMuted));
        if (!muted) {
            muted = new QCheckBox;
            FList->setCellWidget(row, ColMuted, muted);
            connect(muted, &QCheckBox::toggled, this, [this, muted](bool AOn) {
                if (FFilling)
                    return;
                const int row = FList->indexAt(muted->pos()).row();
                const auto *volume = qobject_cast<QSpinBox *>(FList->cellWidget(row, ColVolume));
                // Volume and mute go to the server in one call, so a toggle sends the row's
                // current volume too, or 100 when the row has no volume box.
                FControl.SetVolume(FList->item(row, ColName)->data(Qt::UserRole).toString(),
                                   volume ? volume->value() : 100, AOn);
            });
        }
        muted->setChecked(b.Muted);
    }
    FFilling = false;
}

void TfrmBuildings::NameEdited(int ARow)
{
    QTableWidgetItem *item = FList->item(ARow, ColName);
    const QString id = item->data(Qt::UserRole).toString();
    const QString name = item->text();
    // A non-empty text from BuildingNameProblem refuses the name; it is shown in the message line
    // and nothing is sent.
    if (const QString problem = BuildingNameProblem(name); !problem.isEmpty()) {
        FMessage->setText(QStringLiteral("提示: ") + problem);
        // The name the server has stays.
        Fill();
        return;
    }
    // An accepted name clears any earlier message; whether the server keeps it shows later through
    // Changed or Failed.
    FMessage->clear();
    FControl.SetName(id, name);
}
