// Draws bg/bgliucheng.jpg, the main window's background: the twelve steps of
// preparing a timetable as a flow picture. A scale of 2 draws the same
// picture for twice the pixels (bg/bgliucheng@2x.jpg, for high-density screens).
//   paike-bgpicture <output.jpg> [scale]
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdlib>

namespace {

struct Step {
    const char* title;
    const char* menu;
    bool optional;
};

const Step kSteps[12] = {
    {"系统初始化", "系统设置 / 系统初始化", false},
    {"每天排课节数", "系统设置 / 每天排课节数设置", false},
    {"年级设置", "系统设置 / 年级设置", false},
    {"学科名称设置", "系统设置 / 学科名称及其禁止排课时间", false},
    {"任课教师导入", "数据导入 / 班级任课教师导入", false},
    {"教师禁排时间", "系统设置 / 部分教师禁止排课时间（可选）", true},
    {"全校固定课", "系统设置 / 全校固定课设置（可选）", true},
    {"应排课时导入", "数据导入 / 学科应排课时导入", false},
    {"排课", "排课 / 排课", false},
    {"已排课时检查", "查看与管理 / 各班实际已排课时检索", false},
    {"课表打印", "课表打印 / 班级课表、教师课表", false},
    {"月课时统计", "月课时计算 / 月课时统计、查看", false},
};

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
               QStringLiteral("按顺序完成以下各步；虚线框为可选步骤。各步均可从上方菜单或工具栏打开。"));

    // Three rows of four, the middle row running right to left.
    const int boxW = 215, boxH = 104, gapX = 56, top = 130, gapY = 74;
    const int left = (W - 4 * boxW - 3 * gapX) / 2;
    QRectF boxes[12];
    for (int i = 0; i < 12; ++i) {
        const int row = i / 4;
        int col = i % 4;
        if (row == 1) col = 3 - col;
        boxes[i] = QRectF(left + col * (boxW + gapX), top + row * (boxH + gapY), boxW, boxH);
    }

    QPen flow(QColor(70, 120, 190), 3);
    for (int i = 0; i < 11; ++i) {
        p.setPen(flow);
        const QRectF a = boxes[i], b = boxes[i + 1];
        if (i % 4 == 3) {
            arrow(p, QPointF(a.center().x(), a.bottom() + 4), QPointF(b.center().x(), b.top() - 4));
        } else if ((i / 4) % 2 == 0) {
            arrow(p, QPointF(a.right() + 4, a.center().y()), QPointF(b.left() - 4, b.center().y()));
        } else {
            arrow(p, QPointF(a.left() - 4, a.center().y()), QPointF(b.right() + 4, b.center().y()));
        }
    }

    for (int i = 0; i < 12; ++i) {
        const QRectF r = boxes[i];
        const Step& s = kSteps[i];
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        const bool heart = i == 8;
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
        const QRectF badge(r.left() + 10, r.top() + 10, 34, 34);
        p.setBrush(heart ? QColor(220, 130, 30) : QColor(70, 120, 190));
        p.setPen(Qt::NoPen);
        p.drawEllipse(badge);
        p.setBrush(Qt::NoBrush);
        p.setPen(Qt::white);
        p.setFont(QFont(family, 13, QFont::Bold));
        p.drawText(badge, Qt::AlignCenter, QString::number(i + 1));

        p.setPen(QColor(30, 50, 90));
        p.setFont(QFont(family, 14, QFont::Bold));
        p.drawText(QRectF(r.left() + 50, r.top() + 10, r.width() - 56, 34), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::fromUtf8(s.title));
        p.setPen(QColor(90, 90, 90));
        p.setFont(QFont(family, 10));
        p.drawText(QRectF(r.left() + 10, r.top() + 50, r.width() - 20, r.height() - 56),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, QString::fromUtf8(s.menu));
    }

    p.setPen(QColor(150, 150, 150));
    p.setFont(QFont(family, 10));
    p.drawText(QRect(0, H - 40, W, 24), Qt::AlignCenter,
               QStringLiteral("左击为排课，右击为取消排课；排课前请先设置好应排课时与禁止排课位置"));
    p.end();
    return img.save(out, "JPG", 92) ? 0 : 1;
}
