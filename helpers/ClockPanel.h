#pragma once

#include <QStaticText>
#include <QWidget>

// A panel showing lines of text centred, repainting only itself when the
// text changes: the clock's text changes every second, and a label would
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

private:
    QRect LineRect(int ALine) const;

    QString FText;
    QList<QStaticText> FLines;
};
