/*
 * Wraps modal message boxes and drop-down list filling for the program's forms. Every box goes
 * through ShowBox, which parents it to the active window and turns CR and CR LF into line breaks.
 * RunGuarded turns a caught error into one such error box, and the list helpers block the list's
 * signals while they change it.
 */
#include "helpers/MyHelper.h"

#include "helpers/AppInfo.h"
#include "helpers/Exceptions.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QSignalBlocker>

namespace {

QMessageBox::StandardButton ShowBox(QMessageBox::Icon AIcon, const QString &ACaption,
                                    const QString &AMsg, QMessageBox::StandardButtons AButtons,
                                    QMessageBox::StandardButton ADefault)
{
    QMessageBox box(AIcon, ACaption, DisplayText(AMsg), AButtons, QApplication::activeWindow());
    box.setDefaultButton(ADefault);
    // exec blocks until the user closes the box; its result is the button pressed, cast back to a
    // standard button.
    return QMessageBox::StandardButton(box.exec());
}

void FillNumbers(QComboBox *ACombo, int ACount)
{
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
    // CR LF must be replaced first, because replacing lone CR first would turn "a\r\nb" into
    // "a\n\nb", which shows an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace('\r', '\n');
    return text;
}

void ShowInfo(const QString &AMsg)
{
    ShowBox(QMessageBox::Information, cCaptionInfo, AMsg, QMessageBox::Ok, QMessageBox::Ok);
}

void ShowError(const QString &AMsg)
{
    ShowBox(QMessageBox::Critical, cCaptionError, AMsg, QMessageBox::Ok, QMessageBox::Ok);
}

bool AskConfirm(const QString &AMsg)
{
    return ShowBox(QMessageBox::Question, cCaptionConfirm, AMsg,
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

void ShowPlainMessage(const QString &AMsg)
{
    ShowBox(QMessageBox::NoIcon, cProductTitle, AMsg, QMessageBox::Ok, QMessageBox::Ok);
}

void ShowException(const QString &AMsg)
{
    ShowError(AMsg);
}

void RunGuarded(const std::function<void()> &AHandler)
{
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
    // Seconds run 00..59, the same as minutes.
    FillMinutes(ACombo);
}

void SelectComboText(QComboBox *ACombo, const QString &AText)
{
    for (int i = 0; i < ACombo->count(); ++i) {
        if (ACombo->itemText(i) == AText) {
            // Signals are blocked only once a match is found; with no match the current item stays
            // as it was.
            const QSignalBlocker blocker(ACombo);
            ACombo->setCurrentIndex(i);
            return;
        }
    }
}
