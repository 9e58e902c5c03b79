// Draws bg/bgliucheng.jpg, the main window's background: the steps of
// preparing a timetable (those of the step screen) as a flow picture. A scale of 2 draws the same
// picture for twice the pixels (bg/bgliucheng@2x.jpg, for high-density screens).
//   paike-bgpicture <output.jpg> [scale]
#include "helpdocs.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdlib>

namespace {

void arrow(QPainter& p, QPointF a, QPointF b) {
    p.drawLine(a, b);
    const double angle = std::atan2(b.y() - a.y(), b.x() - a.x());
    const double s = 11;
    QPolygonF head;
    head << b << b - QPointF(s * std::cos(angle - 0.45), s * std::sin(angle - 0.45))
         << b - QPointF(s * std::cos(angle + 0.45), s * std::sin(angle + 0.45));
    p.setBrush(p.pen().color());
    p.drawPolygon(head);
    p.setBrush(Qt::NoBrush);
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("bgliucheng.jpg");
    const int scale = argc > 2 ? qBound(1, atoi(argv[2]), 4) : 1;

    const int W = 1100, H = 680;
    QImage img(W * scale, H * scale, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QString family = QStringLiteral("WenQuanYi Micro Hei");

    QFont title(family, 26, QFont::Bold);
    p.setFont(title);
    p.setPen(QColor(40, 90, 160));
    p.drawText(QRect(0, 24, W, 50), Qt::AlignCenter, QStringLiteral("排课简易流程"));
    QFont sub(family, 12);
    p.setFont(sub);
    p.setPen(QColor(110, 110, 110));
    p.drawText(QRect(0, 74, W, 28), Qt::AlignCenter,
               QStringLiteral("按顺序完成以下各步；虚线框为可选步骤，橙色为排课的三步。各步均可从上方菜单或工具栏打开。"));

    // Three rows of five, the middle row running right to left.
    const QList<helpdocs::Step>& steps = helpdocs::steps();
    const int n = int(steps.size()), perRow = 5;
    const int boxW = 178, boxH = 104, gapX = 40, top = 130, gapY = 74;
    const int left = (W - perRow * boxW - (perRow - 1) * gapX) / 2;
    QList<QRectF> boxes;
    for (int i = 0; i < n; ++i) {
        const int row = i / perRow;
        int col = i % perRow;
        if (row == 1) col = perRow - 1 - col;
        boxes << QRectF(left + col * (boxW + gapX), top + row * (boxH + gapY), boxW, boxH);
    }

    QPen flow(QColor(70, 120, 190), 3);
    for (int i = 0; i + 1 < n; ++i) {
        p.setPen(flow);
        const QRectF a = boxes[i], b = boxes[i + 1];
        if (i % perRow == perRow - 1) {
            arrow(p, QPointF(a.center().x(), a.bottom() + 4), QPointF(b.center().x(), b.top() - 4));
        } else if ((i / perRow) % 2 == 0) {
            arrow(p, QPointF(a.right() + 4, a.center().y()), QPointF(b.left() - 4, b.center().y()));
        } else {
            arrow(p, QPointF(a.left() - 4, a.center().y()), QPointF(b.right() + 4, b.center().y()));
        }
    }

    for (int i = 0; i < n; ++i) {
        const QRectF r = boxes[i];
        const helpdocs::Step& s = steps[i];
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        const bool heart = s.scheduling;  // making the timetable
        g.setColorAt(0, heart ? QColor(255, 236, 200) : QColor(232, 242, 255));
        g.setColorAt(1, heart ? QColor(255, 210, 150) : QColor(200, 222, 250));
        QPainterPath path;
        path.addRoundedRect(r, 12, 12);
        p.fillPath(path, g);
        QPen border(heart ? QColor(220, 130, 30) : QColor(70, 120, 190), 2);
        if (s.optional) border.setStyle(Qt::DashLine);
        p.setPen(border);
        p.drawPath(path);

        // the step number in a circle
        const QRectF badge(r.left() + 8, r.top() + 10, 32, 32);
        p.setBrush(heart ? QColor(220, 130, 30) : QColor(70, 120, 190));
        p.setPen(Qt::NoPen);
        p.drawEllipse(badge);
        p.setBrush(Qt::NoBrush);
        p.setPen(Qt::white);
        p.setFont(QFont(family, 12, QFont::Bold));
        p.drawText(badge, Qt::AlignCenter, QString::number(s.index));

        p.setPen(QColor(30, 50, 90));
        QFont name(family, 13, QFont::Bold);
        if (QFontMetrics(name).horizontalAdvance(s.title) > r.width() - 52) name.setPointSize(11);
        p.setFont(name);
        p.drawText(QRectF(r.left() + 46, r.top() + 10, r.width() - 50, 32), Qt::AlignVCenter | Qt::AlignLeft, s.title);
        p.setPen(QColor(90, 90, 90));
        p.setFont(QFont(family, 10));
        p.drawText(QRectF(r.left() + 8, r.top() + 50, r.width() - 16, r.height() - 56),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, s.where);
    }

    p.setPen(QColor(150, 150, 150));
    p.setFont(QFont(family, 10));
    p.drawText(QRect(0, H - 40, W, 24), Qt::AlignCenter,
               QStringLiteral("排课三步（橙色）：先手工排好必须排在固定位置的课 → 自动排课（F5）排完其余的课 → "
                              "在排课窗口中逐班微调（左击排课，右击取消）"));
    p.end();
    return img.save(out, nullptr, 92) ? 0 : 1;  // the format by the name: .jpg, or .png to look at
}
