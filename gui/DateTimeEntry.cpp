/*
 * Runs the date and time boxes: key, input-method, mouse and focus events decide whether the next
 * key starts a fresh text (FTyping) and when the text is read. Commit reads it through Problem and
 * Parse, then either rewrites it in its usual form with ShowValue and announces a change, or marks
 * the box with Mark. FDate and FTime hold the last shown value, which every path compares against
 * before emitting ValueChanged. Step, the calendar popup and the setters make values directly
 * through ShowValue, and CheckEntries runs Commit over all of a window's enabled boxes.
 */
#include "gui/DateTimeEntry.h"

#include "core/FormatHelper.h"
#include "core/ImportRules.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace {

const QString cDateFormat = QStringLiteral("yyyy-MM-dd");
const QString cTimeFormat = QStringLiteral("HH:mm:ss");
// Appended to the box's own style sheet; Mark keeps that sheet in FBaseStyle and puts it back when
// the mark goes.
const QString cMarkedStyle = QStringLiteral("QLineEdit { background-color: #ffe4e4; }");

// The typed text with full-width digits and signs (as a Chinese input
// method gives them) in their plain forms, without surrounding blanks.
QString Plain(const QString &AText)
{
    // NFKC folds full-width forms, so "２０２７－１０－０１" reads as "2027-10-01".
    return AText.normalized(QString::NormalizationForm_KC).trimmed();
}

// An optional group that did not match gives an empty capture and so 0, which makes missing
// seconds read as zero.
int Number(const QRegularExpressionMatch &AMatch, int AGroup)
{
    return AMatch.captured(AGroup).toInt();
}

// The backreference needs both separators to be the same, so "2027-10/01" fails; a month or day
// out of range, as in 2027-02-30, gives an invalid QDate.
QDate ReadDate(const QString &AText)
{
    static const QRegularExpression separated(
        QStringLiteral("^([0-9]{4})([-/.])([0-9]{1,2})\\2([0-9]{1,2})$"));
    static const QRegularExpression digits(QStringLiteral("^([0-9]{4})([0-9]{2})([0-9]{2})$"));
    static const QRegularExpression chinese(
        QStringLiteral("^([0-9]{4})年([0-9]{1,2})月([0-9]{1,2})日?$"));
    if (const auto m = separated.match(AText); m.hasMatch())
        return QDate(Number(m, 1), Number(m, 3), Number(m, 4));
    if (const auto m = digits.match(AText); m.hasMatch())
        return QDate(Number(m, 1), Number(m, 2), Number(m, 3));
    if (const auto m = chinese.match(AText); m.hasMatch())
        return QDate(Number(m, 1), Number(m, 2), Number(m, 3));
    return QDate();
}

// "9:05" matches the first pattern with no seconds and reads 09:05:00; "1604" matches the second
// and reads 16:04:00; "25:00" gives an invalid QTime.
QTime ReadTime(const QString &AText)
{
    static const QRegularExpression separated(
        QStringLiteral("^([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?$"));
    static const QRegularExpression digits(QStringLiteral("^([0-9]{2})([0-9]{2})([0-9]{2})?$"));
    for (const QRegularExpression *pattern : {&separated, &digits})
        if (const auto m = pattern->match(AText); m.hasMatch())
            return QTime(Number(m, 1), Number(m, 2), Number(m, 3));
    return QTime();
}

// A small calendar sheet for the date box's button.
QIcon CalendarIcon()
{
    QPixmap sheet(16, 16);
    sheet.fill(Qt::transparent);
    QPainter painter(&sheet);
    painter.setPen(QColor(80, 80, 80));
    painter.setBrush(Qt::white);
    painter.drawRect(1, 2, 13, 12);
    painter.fillRect(2, 3, 12, 3, QColor(200, 60, 60));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(80, 80, 80));
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            painter.drawRect(3 + column * 3, 7 + row * 2, 1, 1);
    return QIcon(sheet);
}

} // namespace

TDateTimeEntry::TDateTimeEntry(TKind AKind, QWidget *AParent) : QLineEdit(AParent), FKind(AKind)
{
    // Pasted text is cut to the same length in keyPressEvent.
    setMaxLength(cMaxText);
    FMinimumDate = QDate(cFirstYear, 1, 1);
    FMaximumDate = QDate(cLastYear, 12, 31);
    if (AKind == TKind::Date) {
        QAction *calendar = addAction(CalendarIcon(), QLineEdit::TrailingPosition);
        calendar->setObjectName(QStringLiteral("actCalendar"));
        calendar->setToolTip(QStringLiteral("选择日期 (Alt+↓)"));
        connect(calendar, &QAction::triggered, this, [this] { ShowCalendar(); });
        // The box starts on a valid value, so FDate or FTime holds something to step from and
        // compare against.
        ShowValue(QDate(2000, 1, 1), QTime());
    } else {
        ShowValue(QDate(), QTime(0, 0, 0));
    }
}

// Only the form is checked here: a date outside the range still parses, and Problem adds the range
// check.
bool TDateTimeEntry::Parse(const QString &AText, QDate &ADate, QTime &ATime) const
{
    ADate = QDate();
    ATime = QTime();
    if (FKind == TKind::Date)
        ADate = ReadDate(Plain(AText));
    else
        ATime = ReadTime(Plain(AText));
    return FKind == TKind::Date ? ADate.isValid() : ATime.isValid();
}

// The reasons are tried in order: empty, unreadable, then out of range (dates only).
QString TDateTimeEntry::Problem() const
{
    const QString typed = Plain(text());
    const bool isDate = FKind == TKind::Date;
    if (typed.isEmpty())
        return isDate ? QStringLiteral("请输入日期，例如 2027-10-01")
                      : QStringLiteral("请输入时间，例如 16:04:00");
    QDate date;
    QTime time;
    if (!Parse(typed, date, time))
        return isDate
                   ? QStringLiteral("“%1”不是有效的日期，请按 2027-10-01 或 20271001 输入")
                         .arg(typed)
                   : QStringLiteral("“%1”不是有效的时间，请按 16:04:00 或 160400 输入").arg(typed);
    if (isDate && (date < FMinimumDate || date > FMaximumDate))
        return QStringLiteral("日期须在 %1 至 %2 之间")
            .arg(FMinimumDate.toString(cDateFormat), FMaximumDate.toString(cDateFormat));
    return QString();
}

// Neither announces nor compares; callers decide about ValueChanged. Clearing FTyping means the
// next key replaces the whole text.
void TDateTimeEntry::ShowValue(const QDate &ADate, const QTime &ATime)
{
    FDate = ADate;
    FTime = ATime;
    setText(FKind == TKind::Date ? ADate.toString(cDateFormat) : ATime.toString(cTimeFormat));
    FTyping = false;
    Mark(QString());
}

bool TDateTimeEntry::Commit()
{
    const QString problem = Problem();
    if (!problem.isEmpty()) {
        Mark(problem);
        return false;
    }
    QDate date;
    QTime time;
    // Cannot fail: Problem has just parsed the same text.
    Parse(text(), date, time);
    // Worked out before ShowValue overwrites FDate and FTime.
    const bool changed = date != FDate || time != FTime;
    // setText moves the cursor, so it is put back to keep Up and Down on the same part.
    const int cursor = cursorPosition();
    ShowValue(date, time);
    setCursorPosition(cursor);
    if (changed)
        emit ValueChanged();
    return true;
}

// FBaseStyle is saved only on the first mark, so marking again does not stack the red style on
// itself.
void TDateTimeEntry::Mark(const QString &AProblem)
{
    setToolTip(AProblem);
    if (AProblem.isEmpty()) {
        if (FMarked)
            setStyleSheet(FBaseStyle);
        FMarked = false;
        return;
    }
    if (!FMarked)
        FBaseStyle = styleSheet();
    FMarked = true;
    setStyleSheet(FBaseStyle + cMarkedStyle);
    if (isVisible())
        QToolTip::showText(mapToGlobal(QPoint(0, height())), AProblem, this);
}

// Commit first, so a step starts from what was typed; an invalid text is only marked.
void TDateTimeEntry::Step(int ADirection)
{
    if (!Commit())
        return;
    // For "2027-10-01", a cursor at 5, 6 or 7 steps the month and one at 8 or later the day.
    const int cursor = cursorPosition();
    // Parts of "yyyy-MM-dd" and of "HH:mm:ss".
    const int part = FKind == TKind::Date ? (cursor <= 4   ? 0
                                             : cursor <= 7 ? 1
                                                           : 2)
                                          : (cursor <= 2   ? 0
                                             : cursor <= 5 ? 1
                                                           : 2);
    if (FKind == TKind::Date) {
        // addMonths keeps to the month's last day: 2027-01-31 plus one month is 2027-02-28. A step
        // beyond the range does nothing.
        const QDate date = part == 0   ? FDate.addYears(ADirection)
                           : part == 1 ? FDate.addMonths(ADirection)
                                       : FDate.addDays(ADirection);
        if (date < FMinimumDate || date > FMaximumDate)
            return;
        ShowValue(date, QTime());
    } else {
        // The total in seconds is built first, but only the stepped field is checked, so nothing
        // carries or wraps: Up on the seconds of 10:00:59 gives 60, above 59, and is refused.
        const int seconds = FTime.msecsSinceStartOfDay() / 1000 + ADirection * (part == 0   ? 3600
                                                                                : part == 1 ? 60
                                                                                            : 1);
        const std::array<int, 3> field{FTime.hour(), FTime.minute(), FTime.second()};
        const std::array<int, 3> top{23, 59, 59};
        const int value = field[size_t(part)] + ADirection;
        if (value < 0 || value > top[size_t(part)])
            return;
        ShowValue(QDate(), QTime::fromMSecsSinceStartOfDay(seconds * 1000));
    }
    // A step always changes the value, so ValueChanged is sent unconditionally.
    setCursorPosition(cursor);
    emit ValueChanged();
}

void TDateTimeEntry::ShowCalendar()
{
    if (FKind != TKind::Date || !isEnabled())
        return;
    // A Qt::Popup closes when the user clicks outside it, and WA_DeleteOnClose then deletes it
    // with the calendar and its connections.
    auto *popup = new QFrame(this, Qt::Popup);
    popup->setObjectName(QStringLiteral("calendarPopup"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::Box);
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(1, 1, 1, 1);
    auto *calendar = new QCalendarWidget(popup);
    calendar->setObjectName(QStringLiteral("calendar"));
    calendar->setDateRange(FMinimumDate, FMaximumDate);
    QDate date;
    QTime time;
    // The calendar opens on the typed date when it is readable, otherwise on the last value.
    calendar->setSelectedDate(Parse(text(), date, time) ? date : FDate);
    calendar->setGridVisible(true);
    layout->addWidget(calendar);
    // The picked date bypasses Commit; the focus reason matches the one focusOutEvent lets
    // through.
    const auto pick = [this, popup](QDate ADate) {
        popup->close();
        setFocus(Qt::PopupFocusReason);
        const bool changed = ADate != FDate;
        ShowValue(ADate, QTime());
        if (changed)
            emit ValueChanged();
    };
    // clicked covers a mouse pick; activated covers Enter and double-click.
    connect(calendar, &QCalendarWidget::clicked, this, pick);
    connect(calendar, &QCalendarWidget::activated, this, pick);
    popup->adjustSize();
    // Below the box, or above it where the screen ends.
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen *screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        if (at.y() + popup->height() > room.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - popup->height());
        // The upper bound is never below room.left(), which std::clamp needs even when the popup
        // is wider than the screen.
        at.setX(
            std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - popup->width())));
    }
    popup->move(at);
    popup->show();
    calendar->setFocus();
}

void TDateTimeEntry::keyPressEvent(QKeyEvent *AEvent)
{
    // Keypad arrows carry KeypadModifier, so it is dropped to treat them as plain arrows.
    const Qt::KeyboardModifiers modifiers = AEvent->modifiers() & ~Qt::KeypadModifier;
    const int key = AEvent->key();
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && modifiers == Qt::NoModifier) {
        Step(key == Qt::Key_Up ? 1 : -1);
        return;
    }
    if ((key == Qt::Key_F4 && modifiers == Qt::NoModifier) ||
        (key == Qt::Key_Down && modifiers == Qt::AltModifier)) {
        ShowCalendar();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // A text that is not a value keeps Enter from the window's button.
        if (!Commit()) {
            AEvent->accept();
            return;
        }
        // A valid text goes on to QLineEdit, so Enter works as in any line edit.
        QLineEdit::keyPressEvent(AEvent);
        return;
    }
    if (AEvent->matches(QKeySequence::Paste)) {
        // A whole value pasted stands for itself, wherever the cursor is.
        const QString pasted = Plain(QApplication::clipboard()->text()).left(cMaxText);
        QDate date;
        QTime time;
        // Right after entering the box, any paste replaces the text; while typing, only a paste
        // that is a whole value replaces it, and anything else is pasted at the cursor.
        if (!FTyping || Parse(pasted, date, time)) {
            setText(pasted);
            FTyping = true;
            return;
        }
        QLineEdit::keyPressEvent(AEvent);
        return;
    }
    const QString typed = AEvent->text();
    const bool printable =
        !typed.isEmpty() && typed.at(0).isPrint() &&
        !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // The first printable key after coming in selects everything, so the key replaces the old
    // value.
    if (printable && !FTyping)
        selectAll();
    // Keys that edit or move in the text: the user goes on from there.
    if (printable || key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Left ||
        key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End)
        FTyping = true;
    QLineEdit::keyPressEvent(AEvent);
}

void TDateTimeEntry::inputMethodEvent(QInputMethodEvent *AEvent)
{
    // An input method composing or committing text starts typing just as a printable key does.
    if (!AEvent->commitString().isEmpty() || !AEvent->preeditString().isEmpty()) {
        if (!FTyping)
            selectAll();
        FTyping = true;
    }
    QLineEdit::inputMethodEvent(AEvent);
}

void TDateTimeEntry::focusInEvent(QFocusEvent *AEvent)
{
    // Coming into the box by any means starts afresh, as a click does below.
    FTyping = false;
    QLineEdit::focusInEvent(AEvent);
}

void TDateTimeEntry::focusOutEvent(QFocusEvent *AEvent)
{
    QLineEdit::focusOutEvent(AEvent);
    // The calendar and the box's own menu come back to the box.
    if (AEvent->reason() != Qt::PopupFocusReason)
        Commit();
}

void TDateTimeEntry::mousePressEvent(QMouseEvent *AEvent)
{
    FTyping = false;
    QLineEdit::mousePressEvent(AEvent);
}

void TDateTimeEntry::changeEvent(QEvent *AEvent)
{
    // A box switched off keeps its last value: nothing reads what is in it
    // until it is switched on again.
    if (AEvent->type() == QEvent::EnabledChange && !isEnabled() && !IsValid())
        ShowValue(FDate, FTime);
    QLineEdit::changeEvent(AEvent);
}

TDateEntry::TDateEntry(QWidget *AParent) : TDateTimeEntry(TKind::Date, AParent) {}

// IsValid also checks the date range, which Parse alone would let through.
bool TDateTimeEntry::Current(QDate &ADate, QTime &ATime) const
{
    ADate = QDate();
    ATime = QTime();
    return IsValid() && Parse(text(), ADate, ATime);
}

QDate TDateEntry::date() const
{
    QDate date;
    QTime time;
    Current(date, time);
    return date;
}

void TDateEntry::setDate(const QDate &ADate)
{
    // An invalid date is ignored and the box keeps what it has.
    if (!ADate.isValid())
        return;
    // A date outside the range (an old record) is shown as it is, marked,
    // so that it is put right rather than silently replaced.
    if (ADate < FMinimumDate || ADate > FMaximumDate) {
        // FDate stays at the last valid value and nothing is announced, since the window reads an
        // invalid date while the mark shows.
        setText(ADate.toString(cDateFormat));
        FTyping = false;
        Mark(Problem());
        return;
    }
    // Also a change when the date is the same but the box held other text, for example a marked
    // out-of-range date: the value read goes from invalid to valid.
    const bool changed = ADate != FDate || text() != ADate.toString(cDateFormat);
    ShowValue(ADate, QTime());
    if (changed)
        emit ValueChanged();
}

// The current text is not checked again here; the new range applies at the next Problem or Commit.
void TDateEntry::setDateRange(const QDate &AMinimum, const QDate &AMaximum)
{
    FMinimumDate = AMinimum;
    FMaximumDate = AMaximum;
}

TTimeEntry::TTimeEntry(QWidget *AParent) : TDateTimeEntry(TKind::Time, AParent) {}

QTime TTimeEntry::time() const
{
    QDate date;
    QTime time;
    Current(date, time);
    return time;
}

void TTimeEntry::setTime(const QTime &ATime)
{
    if (!ATime.isValid())
        return;
    // Milliseconds are dropped, so 16:04:00.500 becomes 16:04:00, the value the box shows and
    // compares with.
    const QTime second = QTime(ATime.hour(), ATime.minute(), ATime.second());
    const bool changed = second != FTime || text() != second.toString(cTimeFormat);
    ShowValue(QDate(), second);
    if (changed)
        emit ValueChanged();
}

QString CheckEntries(QWidget *AWindow)
{
    // Boxes that pass are committed too, shown in their usual form and possibly announced; the
    // loop stops at the first failure.
    for (TDateTimeEntry *entry : AWindow->findChildren<TDateTimeEntry *>()) {
        if (!entry->isEnabled() || entry->Commit())
            continue;
        entry->setFocus(Qt::OtherFocusReason);
        return entry->Problem();
    }
    return QString();
}
