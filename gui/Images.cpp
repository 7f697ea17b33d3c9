/*
 * Paints the program's icons with QPainter at run time. Draw gives each picture a transparent
 * square pixmap and hands its painter and side length to a lambda. The lambda places every shape
 * at fractions of that side, so a shape scales with the size passed in. The two lists are built
 * once, on the first call of their function, and then returned by reference. ProgramIcon paints a
 * fresh icon on each call. Round sets up the stroked look shared by the line-drawn menu pictures.
 */
#include "gui/Images.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>
#include <functional>

namespace {

QIcon Draw(int ASize, const std::function<void(QPainter &, qreal)> &APaint)
{
    QPixmap pixmap(ASize, ASize);
    // A new pixmap's content is undefined, so it is filled transparent first; only the painted
    // shapes then show.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    APaint(painter, ASize);
    // The painter is ended before the pixmap is turned into an icon, so every shape painted is in
    // it.
    painter.end();
    return QIcon(pixmap);
}

const QColor cGreen(46, 139, 87);
const QColor cRed(200, 40, 40);
const QColor cBlue(40, 90, 190);
const QColor cGrey(80, 80, 80);

// Round caps and joins and no brush: lines and arcs get rounded ends, and an ellipse drawn
// afterwards stays hollow, as in the barred circle.
void Round(QPainter &APainter, const QColor &AColor, qreal AWidth)
{
    APainter.setPen(QPen(AColor, AWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    APainter.setBrush(Qt::NoBrush);
}

} // namespace

const QList<QIcon> &PlayImages()
{
    // A function-local static, built on the first call; the position in the list is the index the
    // header gives (play, pause, stop).
    static const QList<QIcon> images{
        Draw(50,
             [](QPainter &p, qreal s) {
                 p.setPen(Qt::NoPen);
                 p.setBrush(cGreen);
                 // At s = 50 the triangle's corners are (15, 10), (40, 25) and (15, 40), so it
                 // points right.
                 p.drawPolygon(
                     QPolygonF{{s * 0.3, s * 0.2}, {s * 0.8, s * 0.5}, {s * 0.3, s * 0.8}});
             }),
        Draw(50,
             [](QPainter &p, qreal s) {
                 p.setPen(Qt::NoPen);
                 p.setBrush(cBlue);
                 // Two bars 8 px wide and 30 px tall, at x 13.5 and 28.5, leaving a 7 px gap
                 // between them.
                 p.drawRect(QRectF(s * 0.27, s * 0.2, s * 0.16, s * 0.6));
                 p.drawRect(QRectF(s * 0.57, s * 0.2, s * 0.16, s * 0.6));
             }),
        Draw(50,
             [](QPainter &p, qreal s) {
                 p.setPen(Qt::NoPen);
                 p.setBrush(cRed);
                 p.drawRect(QRectF(s * 0.24, s * 0.24, s * 0.52, s * 0.52));
             }),
    };
    return images;
}

const QList<QIcon> &PopMenuImages()
{
    static const QList<QIcon> images{
        // 0 listen: a loudspeaker with sound waves
        Draw(32,
             [](QPainter &p, qreal s) {
                 p.setPen(Qt::NoPen);
                 p.setBrush(cGrey);
                 p.drawPolygon(QPolygonF{{s * 0.12, s * 0.38},
                                         {s * 0.3, s * 0.38},
                                         {s * 0.52, s * 0.18},
                                         {s * 0.52, s * 0.82},
                                         {s * 0.3, s * 0.62},
                                         {s * 0.12, s * 0.62}});
                 Round(p, cBlue, s * 0.07);
                 // Angles are in sixteenths of a degree, so each arc runs from -50° to +50°, the
                 // side facing right; the larger second arc is the outer wave.
                 p.drawArc(QRectF(s * 0.42, s * 0.3, s * 0.3, s * 0.4), -50 * 16, 100 * 16);
                 p.drawArc(QRectF(s * 0.4, s * 0.16, s * 0.5, s * 0.68), -50 * 16, 100 * 16);
             }),
        // 1 add: a plus
        Draw(32,
             [](QPainter &p, qreal s) {
                 Round(p, cGreen, s * 0.16);
                 p.drawLine(QPointF(s * 0.5, s * 0.18), QPointF(s * 0.5, s * 0.82));
                 p.drawLine(QPointF(s * 0.18, s * 0.5), QPointF(s * 0.82, s * 0.5));
             }),
        // 2 edit: a pencil
        Draw(32,
             [](QPainter &p, qreal s) {
                 p.translate(s / 2, s / 2);
                 p.rotate(45);
                 p.setPen(QPen(cGrey, s * 0.04));
                 p.setBrush(QColor(230, 170, 40));
                 p.drawRect(QRectF(-s * 0.1, -s * 0.42, s * 0.2, s * 0.6));
                 p.setBrush(QColor(240, 210, 170));
                 p.drawPolygon(QPolygonF{{-s * 0.1, s * 0.18}, {s * 0.1, s * 0.18}, {0, s * 0.4}});
             }),
        // 3 delete: a cross
        Draw(32,
             [](QPainter &p, qreal s) {
                 Round(p, cRed, s * 0.15);
                 p.drawLine(QPointF(s * 0.22, s * 0.22), QPointF(s * 0.78, s * 0.78));
                 p.drawLine(QPointF(s * 0.78, s * 0.22), QPointF(s * 0.22, s * 0.78));
             }),
        // 4 enable: a tick
        Draw(32,
             [](QPainter &p, qreal s) {
                 Round(p, cGreen, s * 0.14);
                 p.drawPolyline(
                     QPolygonF{{s * 0.18, s * 0.52}, {s * 0.42, s * 0.76}, {s * 0.84, s * 0.26}});
             }),
        // 5 disable: a barred circle
        Draw(32,
             [](QPainter &p, qreal s) {
                 Round(p, cRed, s * 0.1);
                 p.drawEllipse(QRectF(s * 0.16, s * 0.16, s * 0.68, s * 0.68));
                 p.drawLine(QPointF(s * 0.28, s * 0.72), QPointF(s * 0.72, s * 0.28));
             }),
        // 6 information
        Draw(32,
             [](QPainter &p, qreal s) {
                 p.setPen(Qt::NoPen);
                 p.setBrush(cBlue);
                 p.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
                 p.setBrush(Qt::white);
                 p.drawEllipse(QRectF(s * 0.44, s * 0.22, s * 0.12, s * 0.12));
                 p.drawRect(QRectF(s * 0.44, s * 0.4, s * 0.12, s * 0.36));
             }),
        // 7 settings: a gear
        Draw(32,
             [](QPainter &p, qreal s) {
                 p.translate(s / 2, s / 2);
                 p.setPen(Qt::NoPen);
                 p.setBrush(cGrey);
                 // Each tooth is drawn upright and the painter is then turned 45°, so eight turns
                 // make 360° and leave it at its starting angle. The teeth reach from 0.24 s to
                 // 0.44 s from the centre, so their inner ends lie under the body disc drawn next.
                 for (int i = 0; i < 8; ++i) {
                     p.drawRect(QRectF(-s * 0.07, -s * 0.44, s * 0.14, s * 0.2));
                     p.rotate(45);
                 }
                 p.drawEllipse(QRectF(-s * 0.3, -s * 0.3, s * 0.6, s * 0.6));
                 p.setBrush(Qt::white);
                 p.drawEllipse(QRectF(-s * 0.12, -s * 0.12, s * 0.24, s * 0.24));
             }),
    };
    return images;
}

QIcon ProgramIcon()
{
    // Painted at 64 px: a green disc with a white note made of head, stem and flag.
    return Draw(64, [](QPainter &p, qreal s) {
        p.setPen(Qt::NoPen);
        p.setBrush(cGreen);
        p.drawEllipse(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92));
        p.setBrush(Qt::white);
        // A note head and stem
        p.drawEllipse(QRectF(s * 0.26, s * 0.56, s * 0.26, s * 0.2));
        p.drawRect(QRectF(s * 0.46, s * 0.2, s * 0.07, s * 0.48));
        p.drawPolygon(QPolygonF{{s * 0.53, s * 0.2}, {s * 0.74, s * 0.3}, {s * 0.53, s * 0.38}});
    });
}
