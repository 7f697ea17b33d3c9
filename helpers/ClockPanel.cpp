#include "helpers/ClockPanel.h"

#include <QEvent>
#include <QPainter>

TClockPanel::TClockPanel(const QString &AText, QWidget *AParent) : QWidget(AParent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setText(AText);
}

void TClockPanel::setText(const QString &AText)
{
    if (AText == FText)
        return;
    const QStringList lines = AText.split('\n');
    // Lines that stay the same (the date, all day) keep their laid-out text.
    for (int i = 0; i < lines.size(); ++i) {
        if (i < FLines.size()) {
            if (FLines[i].text() != lines[i])
                FLines[i].setText(lines[i]);
        } else {
            QStaticText line(lines[i]);
            line.setTextFormat(Qt::PlainText);
            FLines << line;
        }
    }
    while (FLines.size() > lines.size())
        FLines.removeLast();
    FText = AText;
    update();
}

void TClockPanel::changeEvent(QEvent *AEvent)
{
    if (AEvent->type() == QEvent::FontChange)
        for (QStaticText &line : FLines)
            line.prepare(QTransform(), font());
    QWidget::changeEvent(AEvent);
}

void TClockPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const int lineHeight = fontMetrics().height();
    int y = (height() - lineHeight * int(FLines.size())) / 2;
    for (const QStaticText &line : FLines) {
        const QSizeF size = line.size();
        painter.drawStaticText(QPointF((width() - size.width()) / 2, y), line);
        y += lineHeight;
    }
}
