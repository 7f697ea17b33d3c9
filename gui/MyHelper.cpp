/*
 * Gathers the program's message boxes and small form helpers. While a TUnattendedScope is alive,
 * ShowError and ShowPlainMessage do not block; they queue a notice instead. FlushNotices runs once
 * from the event loop after the callers return and folds the queued reports into one non-modal box
 * per kind. The reports are deduplicated, cut to length and capped in number. Outside such a scope
 * the boxes are modal and wait for the user. The rest fills and selects time combo boxes, orders
 * tab stops by reading order, asks for a file while remembering its folder, and snapshots fields
 * so MayDiscard can tell whether anything changed.
 */
#include "gui/MyHelper.h"

#include "core/ImportRules.h"
#include "gui/AppInfo.h"
#include "platform/Exceptions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QSignalBlocker>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace {

QMessageBox::StandardButton ShowBox(QMessageBox::Icon AIcon, const QString &ACaption,
                                    const QString &AMsg, QMessageBox::StandardButtons AButtons,
                                    QMessageBox::StandardButton ADefault)
{
    // Modal over whatever window is active: exec waits for the user, and the button pressed is
    // returned.
    QMessageBox box(AIcon, ACaption, DisplayText(AMsg), AButtons, QApplication::activeWindow());
    box.setDefaultButton(ADefault);
    return QMessageBox::StandardButton(box.exec());
}

// A count, not a flag, so nested scopes keep the unattended state until the outermost one ends.
int gUnattendedDepth = 0;

// A notice box shows this many reports, the newest ones, and keeps this many
// in its details.
constexpr int cShownNoticeEntries = 3;
constexpr int cMaxNoticeEntries = 100;
// A report longer than this is cut (a path of thousands of characters).
constexpr int cMaxNoticeChars = 300;
const QString cMsgEarlierNotices = QStringLiteral("（另有较早的 %1 条未列出）");
const QString cMsgEarlierInDetails = QStringLiteral("（另有较早的 %1 条，见“显示详细信息”）");

struct TNoticeBox
{
    QPointer<QMessageBox> Box;
    QStringList Entries;
    int Dropped = 0;
};

struct TNotices
{
    QPointer<QWidget> Parent;
    QHash<QString, TNoticeBox> Boxes;
    // Reports waiting for the flush, in arrival order, as (kind, (caption, text)); FlushQueued
    // keeps to one pending flush however many reports arrive.
    QList<std::pair<QString, std::pair<QString, QString>>> Pending;
    bool FlushQueued = false;
};

TNotices &Notices()
{
    static TNotices notices;
    return notices;
}

// The newest reports, newest first, and how many older ones there are.
QString NoticeText(const TNoticeBox &ANotice)
{
    QStringList shown;
    // Walks back from the newest entry. With five entries and two dropped, the last three are
    // shown newest first, and the note counts 2 + 2 = 4 older reports in the details. With three
    // entries and two dropped, nothing is left for the details, so the other note counts just the
    // 2 dropped.
    for (qsizetype i = ANotice.Entries.size() - 1; i >= 0 && shown.size() < cShownNoticeEntries;
         --i)
        shown << ANotice.Entries[i];
    QString text = shown.join(QStringLiteral("\n\n"));
    const qsizetype older = ANotice.Entries.size() - shown.size();
    if (older > 0)
        text += QStringLiteral("\n\n") + cMsgEarlierInDetails.arg(older + ANotice.Dropped);
    else if (ANotice.Dropped > 0)
        text += QStringLiteral("\n\n") + cMsgEarlierNotices.arg(ANotice.Dropped);
    return text;
}

// Every kept report, newest first, for the details.
QString NoticeDetails(const TNoticeBox &ANotice)
{
    // Three reports or fewer are all in the text; the details then stay empty, and the box shows
    // no details button.
    if (ANotice.Entries.size() <= cShownNoticeEntries)
        return {};
    QStringList all;
    for (qsizetype i = ANotice.Entries.size() - 1; i >= 0; --i)
        all << ANotice.Entries[i];
    QString text = all.join(QStringLiteral("\n\n"));
    if (ANotice.Dropped > 0)
        text += QStringLiteral("\n\n") + cMsgEarlierNotices.arg(ANotice.Dropped);
    return text;
}

void ShowNotice(TNoticeBox &ANotice)
{
    ANotice.Box->setText(NoticeText(ANotice));
    const QString details = NoticeDetails(ANotice);
    // The details are set only when they change, so a flush that adds nothing to them does not lay
    // the box out again.
    if (details != ANotice.Box->detailedText())
        ANotice.Box->setDetailedText(details);
    // open() shows the box without waiting, so a notice never holds up the code that posted it.
    if (!ANotice.Box->isVisible())
        ANotice.Box->open();
}

void FlushNotices()
{
    TNotices &notices = Notices();
    notices.FlushQueued = false;
    // The batch is taken out before the loop, so reports posted while it runs go into a new batch
    // and a new flush.
    const auto pending = std::exchange(notices.Pending, {});
    // A box is laid out once for all its new reports: thousands of plans
    // failing in one second must not lay it out thousands of times.
    QSet<QString> changed;
    for (const auto &[kind, message] : pending) {
        TNoticeBox &notice = notices.Boxes[kind];
        // No live box for this kind, either never made or closed and deleted through
        // WA_DeleteOnClose: the kind starts over with no old reports.
        if (!notice.Box) {
            notice.Entries.clear();
            notice.Dropped = 0;
            const QMessageBox::Icon icon =
                message.first == cCaptionError ? QMessageBox::Critical : QMessageBox::NoIcon;
            notice.Box = new QMessageBox(icon, message.first, QString(), QMessageBox::Ok,
                                         notices.Parent.data());
            notice.Box->setAttribute(Qt::WA_DeleteOnClose);
            notice.Box->setProperty("tpmNoticeKind", kind);
        }
        // The same report again (the same file failing night after night, a
        // database that stays locked) adds nothing new.
        QString entry = DisplayText(message.second);
        // The report is cut before the duplicate test, so two long reports that differ only past
        // 300 characters count as one.
        if (entry.size() > cMaxNoticeChars)
            entry = entry.left(cMaxNoticeChars) + QStringLiteral("…");
        if (notice.Entries.contains(entry))
            continue;
        notice.Entries << entry;
        // The cap drops the oldest entry and counts it, so the texts can still say how many were
        // left out.
        if (notice.Entries.size() > cMaxNoticeEntries) {
            notice.Entries.removeFirst();
            ++notice.Dropped;
        }
        changed.insert(kind);
    }
    for (const QString &kind : std::as_const(changed))
        ShowNotice(notices.Boxes[kind]);
}

void FillNumbers(QComboBox *ACombo, int ACount)
{
    // Signals are blocked, so clearing and filling do not fire the combo's change handlers; each
    // number is two digits, 0 showing as 00.
    const QSignalBlocker blocker(ACombo);
    ACombo->clear();
    for (int i = 0; i < ACount; ++i)
        ACombo->addItem(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
    ACombo->setCurrentIndex(0);
}

} // namespace

QString DisplayText(const QString &AText)
{
    QString text = AText;
    // CRLF is replaced first, then a lone CR; in the other order each CRLF would become two line
    // breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace('\r', '\n');
    return text;
}

TUnattendedScope::TUnattendedScope()
{
    ++gUnattendedDepth;
}

TUnattendedScope::~TUnattendedScope()
{
    --gUnattendedDepth;
}

bool InUnattendedHandler()
{
    return gUnattendedDepth > 0;
}

void RunUnattended(const std::function<void()> &AHandler)
{
    const TUnattendedScope scope;
    // The scope is alive around RunGuarded, so an error the handler shows or throws ends up as a
    // notice.
    RunGuarded(AHandler);
}

void SetNoticeParent(QWidget *AParent)
{
    Notices().Parent = AParent;
}

void PostNotice(const QString &AKind, const QString &ACaption, const QString &AText)
{
    TNotices &notices = Notices();
    notices.Pending.append({AKind, {ACaption, AText}});
    // A zero-time timer runs the flush once control is back in the event loop, and it collects
    // every report posted before then.
    if (!notices.FlushQueued) {
        notices.FlushQueued = true;
        QTimer::singleShot(0, qApp, FlushNotices);
    }
}

void UpdateNotice(const QString &AKind, const QString &AAbout, const QString &AText)
{
    const auto found = Notices().Boxes.find(AKind);
    // Only a box that is on screen is changed; when there is none, the update is dropped.
    if (found == Notices().Boxes.end() || !found->Box || !found->Box->isVisible())
        return;
    TNoticeBox &notice = *found;
    const QString entry = DisplayText(AText);
    if (!notice.Entries.isEmpty() && notice.Entries.last() == entry)
        return;
    bool about = false;
    for (const QString &e : std::as_const(notice.Entries))
        about = about || e.contains(DisplayText(AAbout));
    if (!about)
        return;
    notice.Entries.removeAll(entry);
    notice.Entries << entry;
    ShowNotice(notice);
}

QStringList OpenNoticeKinds()
{
    QStringList kinds;
    for (auto it = Notices().Boxes.cbegin(); it != Notices().Boxes.cend(); ++it)
        if (it.value().Box && it.value().Box->isVisible())
            kinds << it.key();
    return kinds;
}

void AskConfirmLater(const QString &AMsg, std::function<void(bool)> AAnswer)
{
    auto *box = new QMessageBox(QMessageBox::Question, cCaptionConfirm, DisplayText(AMsg),
                                QMessageBox::Yes | QMessageBox::No, Notices().Parent.data());
    box->setDefaultButton(QMessageBox::Yes);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The answer runs in an unattended scope and under RunGuarded, so an error it raises becomes a
    // notice, not a second modal box.
    QObject::connect(box, &QMessageBox::finished, box, [AAnswer = std::move(AAnswer)](int AResult) {
        const TUnattendedScope scope;
        RunGuarded([&] { AAnswer(AResult == QMessageBox::Yes); });
    });
    // Shown once the caller has returned, like the notices.
    QTimer::singleShot(0, box, [box] { box->open(); });
}

void ShowInfo(const QString &AMsg)
{
    ShowBox(QMessageBox::Information, cCaptionInfo, AMsg, QMessageBox::Ok, QMessageBox::Ok);
}

void ShowError(const QString &AMsg)
{
    // In an unattended handler the error joins the error notice instead of a blocking box.
    if (InUnattendedHandler()) {
        PostNotice(cNoticeError, cCaptionError, AMsg);
        return;
    }
    ShowBox(QMessageBox::Critical, cCaptionError, AMsg, QMessageBox::Ok, QMessageBox::Ok);
}

bool AskConfirm(const QString &AMsg)
{
    return ShowBox(QMessageBox::Question, cCaptionConfirm, AMsg, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::Yes) == QMessageBox::Yes;
}

bool AskConfirmNoDefault(const QString &AMsg)
{
    // The same question as AskConfirm, but with No as the default button, so Enter does not
    // confirm.
    return ShowBox(QMessageBox::Question, cCaptionConfirm, AMsg, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::No) == QMessageBox::Yes;
}

void ShowPlainMessage(const QString &AMsg)
{
    if (InUnattendedHandler()) {
        PostNotice(cNoticeData, cProductTitle, AMsg);
        return;
    }
    ShowBox(QMessageBox::NoIcon, cProductTitle, AMsg, QMessageBox::Ok, QMessageBox::Ok);
}

void ShowException(const QString &AMsg)
{
    ShowError(AMsg);
}

void RunGuarded(const std::function<void()> &AHandler)
{
    // Only EAppError and std::exception are caught and shown; anything else propagates to the
    // caller.
    try {
        AHandler();
    } catch (const EAppError &e) {
        ShowException(e.Message());
    } catch (const std::exception &e) {
        ShowException(QString::fromUtf8(e.what()));
    }
}

void FillHours(QComboBox *ACombo)
{
    FillNumbers(ACombo, 24);
}

void FillMinutes(QComboBox *ACombo)
{
    FillNumbers(ACombo, 60);
}

void FillSeconds(QComboBox *ACombo)
{
    FillMinutes(ACombo);
}

void SelectComboText(QComboBox *ACombo, const QString &AText)
{
    // When no item equals AText, the current selection is kept.
    for (int i = 0; i < ACombo->count(); ++i) {
        if (ACombo->itemText(i) == AText) {
            const QSignalBlocker blocker(ACombo);
            ACombo->setCurrentIndex(i);
            return;
        }
    }
}

QWidget *SetReadingTabOrder(QWidget *AWindow)
{
    struct TPlaced
    {
        QWidget *Widget;
        QRect Rect;
    };
    QList<TPlaced> placed;
    // A control's own parts (the text box inside a date box) go with it.
    auto inControl = [AWindow](const QWidget *AWidget) {
        for (const QWidget *up = AWidget->parentWidget(); up && up != AWindow;
             up = up->parentWidget())
            if (up->focusPolicy() & Qt::TabFocus)
                return true;
        return false;
    };
    for (QWidget *child : AWindow->findChildren<QWidget *>()) {
        if ((child->focusPolicy() & Qt::TabFocus) && child->isVisibleTo(AWindow) &&
            !inControl(child))
            placed.push_back({child, QRect(child->mapTo(AWindow, QPoint(0, 0)), child->size())});
    }
    // Controls are ordered top to bottom by the middle of each one first.
    std::sort(placed.begin(), placed.end(), [](const TPlaced &A, const TPlaced &B) {
        return A.Rect.center().y() < B.Rect.center().y();
    });
    // Controls whose middles lie within a few pixels of the line's first
    // one share its line.
    constexpr int cLineSlack = 12;
    // Each line is measured from its first control. Middles at 10, 18, 25 and 40 give the lines
    // {10, 18}, {25} and {40}, since 25 − 10 and 40 − 25 both exceed 12. Within a line, controls
    // then go left to right.
    for (qsizetype start = 0; start < placed.size();) {
        qsizetype end = start + 1;
        while (end < placed.size() &&
               placed[end].Rect.center().y() - placed[start].Rect.center().y() <= cLineSlack)
            ++end;
        std::sort(placed.begin() + start, placed.begin() + end,
                  [](const TPlaced &A, const TPlaced &B) { return A.Rect.x() < B.Rect.x(); });
        start = end;
    }
    for (qsizetype i = 1; i < placed.size(); ++i)
        QWidget::setTabOrder(placed[i - 1].Widget, placed[i].Widget);
    // Returns the first control in reading order for the caller to focus, or null when the window
    // has none.
    return placed.isEmpty() ? nullptr : placed.first().Widget;
}

QString AskFileName(QWidget *AParent, const QString &ACaption, const QString &AObjectName,
                    const QString &AFilter, QString &AFolder, const QString &ASaveAs)
{
    QFileDialog dialog(AParent, ACaption);
    dialog.setObjectName(AObjectName);
    dialog.setNameFilter(AFilter);
    if (ASaveAs.isEmpty()) {
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Save mode takes its default suffix from ASaveAs, so a name typed without a suffix gets
        // the suggested file's suffix.
        dialog.setDefaultSuffix(QFileInfo(ASaveAs).suffix());
    }
    // AFolder is both read and written: when empty, the dialog starts in the home folder, and a
    // chosen file sets it to that file's folder for the next call.
    if (AFolder.isEmpty())
        AFolder = QDir::homePath();
    dialog.setDirectory(AFolder);
    if (!ASaveAs.isEmpty())
        dialog.selectFile(ASaveAs);
    // Cancel, or no file chosen, returns an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString file = dialog.selectedFiles().first();
    AFolder = QFileInfo(file).absolutePath();
    return file;
}

QString FieldsState(const QWidget *AWindow)
{
    QStringList state;
    for (const QWidget *field : AWindow->findChildren<QWidget *>()) {
        if (const auto *line = qobject_cast<const QLineEdit *>(field))
            state << line->text();
        else if (const auto *list = qobject_cast<const QComboBox *>(field))
            state << QString::number(list->currentIndex());
        else if (const auto *box = qobject_cast<const QAbstractButton *>(field);
                 box && box->isCheckable())
            state << (box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // A snapshot of every line edit's text, combo index and checkable button state, in
    // findChildren order, with a NUL character between fields.
    return state.join(QChar(0));
}

bool MayDiscard(const QWidget *AWindow, const QString &AShown)
{
    // No question is asked when the fields still match the snapshot AShown. Otherwise the user
    // must pick Yes to discard, with No as the default.
    return FieldsState(AWindow) == AShown || AskConfirmNoDefault(cAskDiscard);
}
