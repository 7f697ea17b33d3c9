#include "gui/ClockPanel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QVarLengthArray>
#include <QtMath>

namespace {
// Room either side of a character's picture for strokes that reach past its
// advance.
constexpr int cGlyphPad = 3;
} // namespace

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
    // The lines move only when their number changes or a line other than
    // the time changes (the time's height never depends on its digits).
    bool moved = lines.size() != FLines.size();
    QList<int> changed;
    for (int i = 0; i < lines.size(); ++i) {
        if (i < FLines.size() && FLines[i].text() == lines[i])
            continue;
        if (i < FLines.size()) {
            moved = moved || !IsDigitLine(FLines[i].text()) || !IsDigitLine(lines[i]);
            FLines[i].setText(lines[i]);
        } else {
            QStaticText line(lines[i]);
            line.setTextFormat(Qt::PlainText);
            FLines << line;
        }
        // The time is drawn from character pictures and needs no layout.
        if (!IsDigitLine(lines[i]))
            FLines[i].prepare(QTransform(), font());
        changed << i;
    }
    while (FLines.size() > lines.size())
        FLines.removeLast();
    FText = AText;
    if (moved) {
        PlaceLines();
        update();
        return;
    }
    // Only time lines changed here. Of those, the characters that changed
    // or moved are painted again, and the lines around them (the date, all
    // day) are not.
    QRegion dirty;
    for (const int i : changed) {
        const QList<TCell> cells = DigitCells(lines[i], FLineRects[i].top());
        const QList<TCell> &before = FCells[i];
        for (qsizetype k = 0; k < qMax(cells.size(), before.size()); ++k) {
            if (k < cells.size() && k < before.size() && cells[k] == before[k])
                continue;
            if (k < cells.size())
                dirty += cells[k].Rect;
            if (k < before.size())
                dirty += before[k].Rect;
        }
        FCells[i] = cells;
    }
    // At once: an update would cost the event loop a round of its own.
    repaint(dirty);
}

void TClockPanel::PlaceLines()
{
    FLineRects = LineRects();
    FCells.clear();
    for (int i = 0; i < FLines.size(); ++i)
        FCells << (IsDigitLine(FLines[i].text()) ? DigitCells(FLines[i].text(), FLineRects[i].top())
                                                 : QList<TCell>());
}

QList<QRect> TClockPanel::LineRects() const
{
    // Lines are stacked by their own heights (a line with fallback glyphs,
    // such as the date, is taller than the font's line), so that no line
    // reaches into another and each can be painted on its own.
    const int fontLine = fontMetrics().height();
    QList<int> heights;
    int total = 0;
    for (const QStaticText &line : FLines) {
        const int height =
            IsDigitLine(line.text()) ? fontLine : qMax(fontLine, qCeil(line.size().height()));
        heights << height;
        total += height;
    }
    QList<QRect> rects;
    int top = (height() - total) / 2;
    for (const int height : heights) {
        rects << QRect(0, top, width(), height);
        top += height;
    }
    return rects;
}

void TClockPanel::resizeEvent(QResizeEvent *AEvent)
{
    PlaceLines();
    QWidget::resizeEvent(AEvent);
}

void TClockPanel::changeEvent(QEvent *AEvent)
{
    if (AEvent->type() == QEvent::FontChange || AEvent->type() == QEvent::PaletteChange)
        FGlyphs.clear();
    if (AEvent->type() == QEvent::FontChange) {
        for (QStaticText &line : FLines)
            line.prepare(QTransform(), font());
        PlaceLines();
    }
    QWidget::changeEvent(AEvent);
}

// The time is made of digits and colons only. Such a line is put together
// from pictures of its characters, made once: laying out and rasterising
// the text anew every second costs far more than copying eight pictures.
bool TClockPanel::IsDigitLine(const QString &ALine)
{
    if (ALine.isEmpty())
        return false;
    for (const QChar c : ALine)
        if (!c.isDigit() && c != u':')
            return false;
    return true;
}

const TClockPanel::TGlyph &TClockPanel::Glyph(QChar AChar, qreal ARatio)
{
    const qreal ratio = ARatio;
    auto found = FGlyphs.constFind(AChar);
    if (found != FGlyphs.constEnd() && found->Picture.devicePixelRatio() == ratio)
        return *found;
    const QFontMetricsF metrics(font(), this);
    const qreal advance = metrics.horizontalAdvance(AChar);
    const QSizeF size(qCeil(advance) + 2 * cGlyphPad, qCeil(metrics.height()));
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QPointF(cGlyphPad, metrics.ascent()), QString(AChar));
    painter.end();
    return *FGlyphs.insert(AChar, TGlyph{QPixmap::fromImage(image), advance});
}

QList<TClockPanel::TCell> TClockPanel::DigitCells(const QString &ALine, int ATop)
{
    const qreal ratio = devicePixelRatioF();
    // Each picture's size and advance (one look-up each; a new picture may
    // move the others in the table), then the line centred.
    QList<TCell> cells;
    cells.reserve(ALine.size());
    QVarLengthArray<qreal, 16> advances;
    qreal width = 0;
    for (const QChar c : ALine) {
        const TGlyph &glyph = Glyph(c, ratio);
        const QSizeF size = glyph.Picture.deviceIndependentSize();
        cells << TCell{c, QRect(0, ATop, qCeil(size.width()), qCeil(size.height()))};
        advances.append(glyph.Advance);
        width += glyph.Advance;
    }
    qreal x = (this->width() - width) / 2;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        cells[i].Rect.moveLeft(qRound(x) - cGlyphPad);
        x += advances[i];
    }
    return cells;
}

void TClockPanel::paintEvent(QPaintEvent *AEvent)
{
    QPainter painter(this);
    const QRegion &region = AEvent->region();
    painter.fillRect(AEvent->rect(), palette().window());
    const qreal ratio = devicePixelRatioF();
    const QList<QRect> &rects = FLineRects;
    for (int i = 0; i < FLines.size() && i < rects.size(); ++i) {
        if (!region.intersects(rects[i]))
            continue;
        if (IsDigitLine(FLines[i].text())) {
            // Every picture in the painted area: a changed character's area
            // reaches into its neighbours'.
            for (const TCell &cell : FCells.value(i))
                if (region.intersects(cell.Rect))
                    painter.drawPixmap(cell.Rect.topLeft(), Glyph(cell.Char, ratio).Picture);
        } else {
            painter.setFont(font());
            painter.setPen(palette().color(QPalette::WindowText));
            const QSizeF size = FLines[i].size();
            painter.drawStaticText(QPointF((width() - size.width()) / 2, rects[i].top()),
                                   FLines[i]);
        }
    }
}
