#pragma once

#include <QDate>
#include <QLineEdit>
#include <QTime>

// One box for a date ("2027-10-01") or a time of day ("16:04:00") that keeps
// exactly what the user typed.
//
// The box is a line of text, not a row of fields: the first key typed after
// coming into the box (by a click, a double-click, Tab, Ctrl+A, the calendar
// or the arrow keys) starts a new text, and what follows is added to it.
// When the user leaves the box or presses Enter, the text is read: a date as
// year-month-day with "-", "/" or "." ("2027-10-1" too) or as eight digits
// ("20271001"); a time as hours:minutes[:seconds] or as four or six digits
// ("1604", "160400"). Full-width digits and signs count as their plain
// forms. A text that is not a valid value stays in the box, marked, with the
// reason beside it; the value the window reads is then invalid and its OK
// refuses it. Nothing is ever changed into another value.
//
// Up and Down step the part the cursor is in (year, month, day or hours,
// minutes, seconds); a date box has a calendar behind its button, Alt+Down
// or F4.
class TDateTimeEntry : public QLineEdit
{
    Q_OBJECT
public:
    enum class TKind
    {
        Date,
        Time
    };
    TDateTimeEntry(TKind AKind, QWidget *AParent);

    TKind Kind() const { return FKind; }
    // Why the text in the box is not a value; empty when it is one.
    QString Problem() const;
    bool IsValid() const { return Problem().isEmpty(); }
    // Reads the text now: a valid one is shown in its usual form and, when
    // it differs from the last value, announced; an invalid one is marked
    // and its reason shown. False for an invalid text.
    bool Commit();

    // The longest text the box takes.
    static constexpr int cMaxText = 32;

signals:
    // A new value was committed (typed and left, stepped, picked or set).
    void ValueChanged();

protected:
    // The value the text holds, as the kind's date or time (the other one
    // invalid); both invalid when the text is not a value.
    bool Parse(const QString &AText, QDate &ADate, QTime &ATime) const;
    // The value in the box now; false (both invalid) while it is not one.
    bool Current(QDate &ADate, QTime &ATime) const;
    // Shows a value: the box's text and the last value.
    void ShowValue(const QDate &ADate, const QTime &ATime);
    QDate FDate;
    QTime FTime;
    QDate FMinimumDate;
    QDate FMaximumDate;

    void keyPressEvent(QKeyEvent *AEvent) override;
    void focusInEvent(QFocusEvent *AEvent) override;
    void focusOutEvent(QFocusEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void inputMethodEvent(QInputMethodEvent *AEvent) override;
    void changeEvent(QEvent *AEvent) override;
    // Marks the box with AProblem (none: unmarks it) and shows it there.
    void Mark(const QString &AProblem);
    // True while keys add to a text the user has begun; false right after
    // coming into the box, so that the next key starts afresh.
    bool FTyping = false;

private:
    // Up (+1) or Down (-1) on the part the cursor is in.
    void Step(int ADirection);
    void ShowCalendar();

    TKind FKind;
    QString FBaseStyle;
    bool FMarked = false;
};

// A date box (years 1900-2100 unless told otherwise).
class TDateEntry : public TDateTimeEntry
{
    Q_OBJECT
public:
    explicit TDateEntry(QWidget *AParent = nullptr);
    // The date in the box; invalid while its text is not a date.
    QDate date() const;
    void setDate(const QDate &ADate);
    void setDateRange(const QDate &AMinimum, const QDate &AMaximum);
    QDate minimumDate() const { return FMinimumDate; }
    QDate maximumDate() const { return FMaximumDate; }
};

// A time-of-day box, to the second.
class TTimeEntry : public TDateTimeEntry
{
    Q_OBJECT
public:
    explicit TTimeEntry(QWidget *AParent = nullptr);
    // The time in the box; invalid while its text is not a time.
    QTime time() const;
    void setTime(const QTime &ATime);
};

// Reads every enabled date and time box of AWindow, in the order they were
// made; the
// first whose text is not a value gets the focus and its reason is given
// (prefixed for the window's message line). Empty when all are values.
QString CheckEntries(QWidget *AWindow);
