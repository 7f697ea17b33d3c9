#pragma once

#include <QDateTimeEdit>
#include <QObject>
#include <QPointer>

// Dates and times typed the way they are written, "2027-02-20" or
// "07:30:00", land in the right fields. Qt moves on to the next field by
// itself once a field is full, and the separator typed after it then skips
// a further field: "07:30:00" became 07:00:30. Installed on the
// application, this drops a separator typed right after such a move.
class TDateTimeTyping : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    // The box a digit was last typed into, and its field before the digit.
    QPointer<QDateTimeEdit> FEdit;
    QDateTimeEdit::Section FSectionBefore = QDateTimeEdit::NoSection;
};
