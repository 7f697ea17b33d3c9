#include "gui/DateTimeTyping.h"

#include <QKeyEvent>
#include <utility>

namespace {

// A character of the box's format that is neither a field nor a digit.
bool IsSeparator(const QDateTimeEdit *AEdit, const QString &AText)
{
    if (AText.size() != 1)
        return false;
    const QChar c = AText.at(0);
    return !c.isLetterOrNumber() && !c.isSpace() && AEdit->displayFormat().contains(c);
}

} // namespace

bool TDateTimeTyping::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    const QEvent::Type type = AEvent->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::FocusOut)
        return false;
    // A click anywhere (in a box it lands on the text inside) may move the
    // cursor to another field: what was typed before no longer counts.
    if (type != QEvent::KeyPress) {
        FEdit = nullptr;
        return false;
    }
    auto *edit = qobject_cast<QDateTimeEdit *>(AWatched);
    if (!edit)
        return false;
    const QPointer<QDateTimeEdit> lastEdit = std::exchange(FEdit, nullptr);
    const auto *key = static_cast<QKeyEvent *>(AEvent);
    const QString text = key->text();
    if (text.size() == 1 && text.at(0).isDigit()) {
        FEdit = edit;
        FSectionBefore = edit->currentSection();
        return false;
    }
    // The digit before filled its field and Qt has moved on: the separator
    // is already behind the cursor.
    return lastEdit == edit && edit->currentSection() != FSectionBefore && IsSeparator(edit, text);
}
