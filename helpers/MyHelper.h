#pragma once

#include <QString>
#include <functional>

class QComboBox;

inline const QString cCaptionInfo = QStringLiteral("完成");
inline const QString cCaptionError = QStringLiteral("错误");
inline const QString cCaptionConfirm = QStringLiteral("确认");

// Modal message boxes owned by the active window. Message texts separate their
// parts with CR characters; they are shown as line breaks.
void ShowInfo(const QString &AMsg);
void ShowError(const QString &AMsg);
// True exactly when the user answers Yes; Yes is the default button.
bool AskConfirm(const QString &AMsg);
// A plain box with an OK button and no icon (a failed database statement).
void ShowPlainMessage(const QString &AMsg);

// Runs a handler at the boundary between the event loop and our code: an
// error it raises is shown in one error box and the program goes on.
void RunGuarded(const std::function<void()> &AHandler);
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

// CR LF and CR as line breaks for display.
QString DisplayText(const QString &AText);
