#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QWidget;

inline const QString cCaptionInfo = QStringLiteral("完成");
inline const QString cCaptionError = QStringLiteral("错误");
inline const QString cCaptionConfirm = QStringLiteral("确认");

// Modal message boxes owned by the active window. Message texts separate their
// parts with CR characters; they are shown as line breaks.
void ShowInfo(const QString &AMsg);
void ShowError(const QString &AMsg);
// True exactly when the user answers Yes; Yes is the default button.
bool AskConfirm(const QString &AMsg);
// The same question where a slip of Enter must not destroy anything: No is
// the default button.
bool AskConfirmNoDefault(const QString &AMsg);
// A plain box with an OK button and no icon (a failed database statement).
void ShowPlainMessage(const QString &AMsg);

// Runs a handler at the boundary between the event loop and our code: an
// error it raises is shown in one error box and the program goes on.
void RunGuarded(const std::function<void()> &AHandler);

// Nothing that a timer drives may wait for a person: Qt does not fire a timer
// again while its own handler is on the stack. While a scope is alive, the
// boxes above are posted instead of run (see PostNotice); a question cannot be
// posted, so AskConfirm must not be called there (use AskConfirmLater).
class TUnattendedScope
{
public:
    TUnattendedScope();
    ~TUnattendedScope();
    TUnattendedScope(const TUnattendedScope &) = delete;
    TUnattendedScope &operator=(const TUnattendedScope &) = delete;
};
bool InUnattendedHandler();
// RunGuarded inside an unattended scope: what a timer handler calls.
void RunUnattended(const std::function<void()> &AHandler);

// A box that does not wait: shown once the current handler has returned,
// modal to its window at most, so every timer keeps firing while it is open.
// While the box of AKind is open, later notices of that kind are added to it,
// so a night of failures leaves one box, not a pile.
// The box shows the newest reports first and says how many older ones there
// are; every kept report is in its details, which scroll, so the box always
// fits the screen.
void PostNotice(const QString &AKind, const QString &ACaption, const QString &AText);
// Puts AText on top of the open box of AKind when that box holds a report
// containing AAbout (a problem that has since gone away); no box is opened.
void UpdateNotice(const QString &AKind, const QString &AAbout, const QString &AText);
// The window the notice boxes belong to (the main window); without one they
// stand alone.
void SetNoticeParent(QWidget *AParent);
// The notice boxes open now, by kind (for tests and the single-box rule).
QStringList OpenNoticeKinds();
// A question that does not wait: AAnswer runs with true for Yes when the user
// answers, and never when the box is left open.
void AskConfirmLater(const QString &AMsg, std::function<void(bool)> AAnswer);

// Kinds of notice
inline const QString cNoticeError = QStringLiteral("error");
inline const QString cNoticePlay = QStringLiteral("play");
inline const QString cNoticeData = QStringLiteral("data");
inline const QString cNoticeCalendar = QStringLiteral("calendar");
inline const QString cNoticeNetwork = QStringLiteral("network");
// Shows the message of an error that nothing caught.
void ShowException(const QString &AMsg);

// Replace the items of a drop-down list with "00".."23" or "00".."59" and
// select the first. The list's change signals do not fire.
void FillHours(QComboBox *ACombo);
void FillMinutes(QComboBox *ACombo);
void FillSeconds(QComboBox *ACombo);
// Selects the first item equal to AText; nothing changes when none is. The
// list's change signals do not fire.
void SelectComboText(QComboBox *ACombo, const QString &AText);

// Asks for a file with Qt's file dialog, in AFolder (the home folder when
// empty), which then becomes the chosen file's folder. ASaveAs, when given,
// is the name suggested for a new file (its extension is added to a name
// typed without one); without it an existing file is asked for. Empty when
// the user cancels. Only for commands the user runs: it waits for them.
QString AskFileName(QWidget *AParent, const QString &ACaption, const QString &AObjectName,
                    const QString &AFilter, QString &AFolder, const QString &ASaveAs = QString());

// Makes the Tab key go through AWindow's controls in reading order (line by
// line from the top, each line from the left) and returns the first, or
// nullptr when it has none that takes the focus.
QWidget *SetReadingTabOrder(QWidget *AWindow);

// What the user can change in AWindow's fields (boxes, lists, check boxes)
// as one text, to tell whether anything was changed since it was taken.
QString FieldsState(const QWidget *AWindow);
// Whether an editor may be closed by Esc: yes when its fields are as they
// were shown (AShown), else only when the user says to throw them away.
bool MayDiscard(const QWidget *AWindow, const QString &AShown);
inline const QString cAskDiscard = QStringLiteral(
    "窗口中的内容还没有保存。\r\r选择【是】放弃这些内容并关闭窗口，选择【否】继续编辑。");

// CR LF and CR as line breaks for display.
QString DisplayText(const QString &AText);
