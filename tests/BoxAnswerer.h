#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>

// What a message box showed when it was answered.
struct TSeenBox
{
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons;
    QMessageBox::StandardButton Default = QMessageBox::NoButton;
    // The buttons' texts, in the order of the standard buttons.
    QStringList ButtonTexts;
};

// Answers every modal message box that opens, with the queued answers in
// order (then with the box's escape button: No, or OK), and records what each
// box showed. Answering from a timer keeps the box's own event loop running,
// as it does for a user.
class TBoxAnswerer : public QObject
{
    Q_OBJECT
public:
    TBoxAnswerer();
    void Queue(QMessageBox::StandardButton AAnswer) { FAnswers << AAnswer; }
    QList<TSeenBox> Seen;

private:
    void Poll();
    QTimer FTimer;
    QList<QMessageBox::StandardButton> FAnswers;
};
