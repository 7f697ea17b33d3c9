#pragma once

#include <QHash>
#include <QPixmap>
#include <QStaticText>
#include <QWidget>

// A panel showing lines of text centred, repainting only the line whose
// text changed: the clock's time changes every second, and a label would
// work out its size and lay out its text anew each time.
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
    QList<QRect> LineRects() const;
    static bool IsDigitLine(const QString &ALine);
    const TGlyph &Glyph(QChar AChar, qreal ARatio);
    void DrawDigitLine(QPainter &APainter, const QString &ALine, int ATop);

    QString FText;
    QList<QStaticText> FLines;
    // Where each line is drawn, worked out again when the lines move.
    QList<QRect> FLineRects;
    QHash<QChar, TGlyph> FGlyphs;
};
