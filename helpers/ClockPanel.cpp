/*
 * Shows multi-line text centred, keeping each line as a QStaticText. setText compares the new
 * lines with the old ones: when the number of lines is unchanged, only the changed lines'
 * rectangles are repainted; otherwise the whole panel is. LineRect supplies the same geometry to
 * setText and paintEvent, and paintEvent draws only the lines that touch the dirty area. A font
 * change re-prepares every cached line.
 */
#include "helpers/ClockPanel.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

TClockPanel::TClockPanel(const QString &AText, QWidget *AParent) : QWidget(AParent)
{
    // paintEvent fills its whole dirty area itself, so Qt can skip erasing the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setText(AText);
}

void TClockPanel::setText(const QString &AText)
{
    if (AText == FText)
        return;
    const QStringList lines = AText.split('\n');
    const bool sameLineCount = lines.size() == FLines.size();
    // Lines that stay the same (the date, all day) keep their laid-out text
    // and are not painted again.
    for (int i = 0; i < lines.size(); ++i) {
        if (i < FLines.size()) {
            if (FLines[i].text() != lines[i]) {
                FLines[i].setText(lines[i]);
                // A change in line count moves the vertical centring of every line, so the
                // per-line updates are skipped and a single full update follows.
                if (sameLineCount)
                    update(LineRect(i));
            }
        } else {
            QStaticText line(lines[i]);
            line.setTextFormat(Qt::PlainText);
            FLines << line;
        }
    }
    while (FLines.size() > lines.size())
        FLines.removeLast();
    FText = AText;
    if (!sameLineCount)
        update();
}

QRect TClockPanel::LineRect(int ALine) const
{
    const int lineHeight = fontMetrics().height();
    const int top = (height() - lineHeight * int(FLines.size())) / 2;
    // A little room above and below for glyphs that reach past the line.
    return QRect(0, top + ALine * lineHeight - 2, width(), lineHeight + 4);
}

void TClockPanel::changeEvent(QEvent *AEvent)
{
    if (AEvent->type() == QEvent::FontChange)
        for (QStaticText &line : FLines)
            line.prepare(QTransform(), font());
    QWidget::changeEvent(AEvent);
}

void TClockPanel::paintEvent(QPaintEvent *AEvent)
{
    QPainter painter(this);
    // The dirty area must be filled because the widget is marked opaque.
    painter.fillRect(AEvent->rect(), palette().window());
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const int lineHeight = fontMetrics().height();
    int y = (height() - lineHeight * int(FLines.size())) / 2;
    for (int i = 0; i < FLines.size(); ++i) {
        if (AEvent->rect().intersects(LineRect(i))) {
            const QSizeF size = FLines[i].size();
            painter.drawStaticText(QPointF((width() - size.width()) / 2, y), FLines[i]);
        }
        y += lineHeight;
    }
}
