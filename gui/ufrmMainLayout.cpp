// The main window: the channel volumes, column widths and splitter positions
// kept between starts in the configuration file.
#include "gui/ufrmMain.h"
#include "ui_ufrmMain.h"

#include "core/IniHelper.h"
#include "engine/Playback.h"
#include "gui/GridView.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>

namespace {

// The volumes, in the program's section, 0 to 255 as the sliders show them.
const QString cKeyVolumeLeft = QStringLiteral("VolumeLeft");
const QString cKeyVolumeRight = QStringLiteral("VolumeRight");
// Column widths ("Columns_" + grid) and splitter sizes ("Splitter_" +
// splitter), comma-separated, in a section of their own.
const QString cLayoutSection = QStringLiteral("Layout");
// Dragging a column edge or a splitter, or a slider, is written once it
// has rested this long.
constexpr int cSaveDelayMs = 1000;

QString JoinInts(const QList<int> &AValues)
{
    QStringList parts;
    for (const int value : AValues)
        parts << QString::number(value);
    return parts.join(QLatin1Char(','));
}

// ACount whole numbers from AMin to AMax; empty when the text is anything
// else (a hand-edited or damaged entry is left alone).
QList<int> SplitInts(const QString &AText, int ACount, int AMin, int AMax)
{
    const QStringList parts = AText.split(QLatin1Char(','));
    if (AText.isEmpty() || parts.size() != ACount)
        return {};
    QList<int> values;
    for (const QString &part : parts) {
        bool ok = false;
        const int value = part.trimmed().toInt(&ok);
        if (!ok || value < AMin || value > AMax)
            return {};
        values << value;
    }
    return values;
}

// A slider value from the file, -1 when missing or not 0 to 255.
int ReadVolume(const QString &AKey, const QString &AFile)
{
    const QList<int> value =
        SplitInts(IniReadString(cIniSection, AKey, QString(), AFile), 1, 0, 255);
    return value.isEmpty() ? -1 : value.first();
}

} // namespace

QList<TGridView *> TfrmMain::LayoutGrids() const
{
    return {ui->vstOnce,    ui->vstDay,     ui->vstWeek, ui->vstMonth,
            ui->vstHoliday, ui->vstPlaying, ui->vstLog,  vstWorkday};
}

QHash<QString, QString> TfrmMain::CurrentLayout() const
{
    QHash<QString, QString> entries;
    for (const TGridView *grid : LayoutGrids()) {
        QList<int> widths;
        for (int col = 0; col < grid->header()->count(); ++col)
            widths << grid->header()->sectionSize(col);
        entries.insert(QStringLiteral("Columns_") + grid->objectName(), JoinInts(widths));
    }
    for (const QSplitter *splitter : {ui->spltr1, ui->spltr2})
        entries.insert(QStringLiteral("Splitter_") + splitter->objectName(),
                       JoinInts(splitter->sizes()));
    return entries;
}

void TfrmMain::LoadChannelVolume()
{
    // A volume kept from the last run is set again; showing the volume does
    // not set it a second time.
    TAudioPlayer &player = FPlayback->Player();
    const QString file = FContext.ConfigFile();
    const int left = ReadVolume(cKeyVolumeLeft, file);
    const int right = ReadVolume(cKeyVolumeRight, file);
    quint32 volume = player.WaveOutGetVolume();
    if (left >= 0)
        volume = (volume & 0xFFFF0000u) | (quint32(left) * 256u);
    if (right >= 0)
        volume = (volume & 0x0000FFFFu) | ((quint32(right) * 256u) << 16);
    player.WaveOutSetVolume(volume);
    FSavedLayout.insert(cKeyVolumeLeft, QString::number((volume >> 8) & 0xFF));
    FSavedLayout.insert(cKeyVolumeRight, QString::number((volume >> 24) & 0xFF));
    const QSignalBlocker leftBlocker(ui->trckbrLeft);
    const QSignalBlocker rightBlocker(ui->trckbrRight);
    ui->trckbrLeft->setValue(int((volume >> 8) & 0xFF));
    ui->trckbrRight->setValue(int((volume >> 24) & 0xFF));
}

void TfrmMain::RestoreColumnWidths()
{
    const QString file = FContext.ConfigFile();
    for (TGridView *grid : LayoutGrids()) {
        QHeaderView *head = grid->header();
        const QList<int> widths =
            SplitInts(IniReadString(cLayoutSection, QStringLiteral("Columns_") + grid->objectName(),
                                    QString(), file),
                      head->count(), 0, 5000);
        for (int col = 0; col < widths.size(); ++col)
            if (!head->isSectionHidden(col) && widths[col] >= head->minimumSectionSize())
                head->resizeSection(col, widths[col]);
        connect(head, &QHeaderView::sectionResized, this, &TfrmMain::LayoutChanged);
    }
}

void TfrmMain::RestoreSplitters()
{
    // Each splitter has one pane that takes what the window grows or
    // shrinks by. The other pane gets its kept size back, so it stays the
    // same whether the window is maximised before or after this.
    const QString file = FContext.ConfigFile();
    for (QSplitter *splitter : {ui->spltr1, ui->spltr2}) {
        const QList<int> saved = SplitInts(
            IniReadString(cLayoutSection, QStringLiteral("Splitter_") + splitter->objectName(),
                          QString(), file),
            splitter->count(), 1, 20000);
        QList<int> sizes = splitter->sizes();
        if (saved.size() == 2 && sizes.size() == 2) {
            const int stretch = splitter->widget(0)->sizePolicy().verticalStretch() > 0 ? 0 : 1;
            const int fixed = 1 - stretch;
            const int total = sizes[0] + sizes[1];
            const int least = splitter->widget(stretch)->minimumSizeHint().height();
            sizes[fixed] = qBound(1, saved[fixed], qMax(1, total - least));
            sizes[stretch] = total - sizes[fixed];
            splitter->setSizes(sizes);
        }
        connect(splitter, &QSplitter::splitterMoved, this, &TfrmMain::LayoutChanged);
    }
    // What the file holds, or the defaults, are not written back unchanged.
    const QHash<QString, QString> layout = CurrentLayout();
    for (auto it = layout.cbegin(); it != layout.cend(); ++it)
        FSavedLayout.insert(it.key(), it.value());
}

void TfrmMain::LayoutChanged()
{
    if (!tmrSaveLayout) {
        tmrSaveLayout = new QTimer(this);
        tmrSaveLayout->setObjectName(QStringLiteral("tmrSaveLayout"));
        tmrSaveLayout->setSingleShot(true);
        tmrSaveLayout->setInterval(cSaveDelayMs);
        connect(tmrSaveLayout, &QTimer::timeout, this, &TfrmMain::SaveLayout);
    }
    tmrSaveLayout->start();
}

void TfrmMain::SaveLayout()
{
    if (tmrSaveLayout)
        tmrSaveLayout->stop();
    // Only what has changed is written; a file that cannot be written keeps
    // the old layout, and the program goes on as it is.
    QHash<QString, QString> entries;
    if (FShown)
        entries = CurrentLayout();
    const quint32 volume = FPlayback->Player().WaveOutGetVolume();
    entries.insert(cKeyVolumeLeft, QString::number((volume >> 8) & 0xFF));
    entries.insert(cKeyVolumeRight, QString::number((volume >> 24) & 0xFF));
    const QString file = FContext.ConfigFile();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (FSavedLayout.value(it.key()) == it.value())
            continue;
        const bool isVolume = it.key() == cKeyVolumeLeft || it.key() == cKeyVolumeRight;
        if (IniWriteString(isVolume ? cIniSection : cLayoutSection, it.key(), it.value(), file))
            FSavedLayout.insert(it.key(), it.value());
    }
}
