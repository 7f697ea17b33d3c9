/*
 * Every 10 ms, looks for the active modal message box, records what it shows once and clicks an
 * answer: the next queued standard button, else its escape button, else its first button. The
 * property set on the box keeps a box that is still visible after its click from being recorded or
 * answered twice.
 */
#include "tests/BoxAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>

TBoxAnswerer::TBoxAnswerer()
{
    FTimer.setInterval(10);
    connect(&FTimer, &QTimer::timeout, this, &TBoxAnswerer::Poll);
    FTimer.start();
}

void TBoxAnswerer::Poll()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->property("tpmAnswered").toBool())
        return;
    box->setProperty("tpmAnswered", true);
    TSeenBox seen;
    seen.Title = box->windowTitle();
    seen.Text = box->text();
    seen.Icon = box->icon();
    seen.Buttons = box->standardButtons();
    // Steps through the standard-button flags one bit at a time, so ButtonTexts follow flag order
    // rather than the box's layout.
    for (int bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1)
        if (QAbstractButton *button = box->button(QMessageBox::StandardButton(bit)))
            seen.ButtonTexts << button->text();
    if (auto *def = box->defaultButton())
        seen.Default = box->standardButton(def);
    Seen << seen;
    QAbstractButton *button = nullptr;
    if (!FAnswers.isEmpty())
        button = box->button(FAnswers.takeFirst());
    if (!button)
        button = box->escapeButton();
    if (!button)
        button = box->buttons().value(0);
    if (button)
        button->click();
}
