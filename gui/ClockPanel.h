#pragma once

#include <QHash>
#include <QPixmap>
#include <QRegion>
#include <QStaticText>
#include <QWidget>

// A panel showing lines of text centred, repainting only what changed: the
// clock's time changes every second, and a label would work out its size
// and lay out its text anew each time. Of the time, only the characters
// that changed are painted again, at once, with no trip through the event
// loop.
class TClockPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TClockPanel(const QString &AText, QWidget *AParent = nullptr);
    const QString &text() const { return FText; }
    void setText(const QString &AText);

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void changeEvent(QEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    // A character drawn once on a clear picture, with its advance.
    struct TGlyph
    {
        QPixmap Picture;
        qreal Advance = 0;
    };
    // A character of the time and where its picture lands.
    struct TCell
    {
        QChar Char;
        QRect Rect;
        bool operator==(const TCell &AOther) const = default;
    };
    QList<QRect> LineRects() const;
    static bool IsDigitLine(const QString &ALine);
    const TGlyph &Glyph(QChar AChar, qreal ARatio);
    QList<TCell> DigitCells(const QString &ALine, int ATop);
    // Works out the cells of every time line again, when the lines move.
    void PlaceLines();

    QString FText;
    QList<QStaticText> FLines;
    // Where each line is drawn, worked out again when the lines move.
    QList<QRect> FLineRects;
    // The cells of each line that is a time (none for other lines).
    QList<QList<TCell>> FCells;
    QHash<QChar, TGlyph> FGlyphs;
};
