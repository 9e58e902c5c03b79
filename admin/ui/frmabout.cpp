#include "frmabout.h"

#include "appcontext.h"
#include "version.h"

#include "helpdocs.h"
#include "prompt.h"
#include "screens.h"
#include "settings.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The banner across the top: the program's name on the house blue.
QPixmap banner(const QSize& size, qreal dpr) {
    QPixmap pm(size * dpr);
    pm.setDevicePixelRatio(dpr);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(0x2f, 0x6d, 0xb5));
    g.setColorAt(1, QColor(0x5a, 0xa0, 0xe6));
    p.fillRect(QRect(QPoint(0, 0), size), g);
    // A week grid, faintly, as the program's sign.
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    const int cell = 16, left = size.width() - 6 * cell - 24, top = (size.height() - 5 * cell) / 2;
    for (int r = 0; r <= 5; ++r) p.drawLine(left, top + r * cell, left + 6 * cell, top + r * cell);
    for (int c = 0; c <= 6; ++c) p.drawLine(left + c * cell, top, left + c * cell, top + 5 * cell);
    p.fillRect(QRect(left + 2 * cell + 1, top + cell + 1, cell - 1, cell - 1), QColor(255, 255, 255, 150));
    p.fillRect(QRect(left + 4 * cell + 1, top + 3 * cell + 1, cell - 1, cell - 1), QColor(255, 210, 120, 200));
    QFont f = QApplication::font();
    f.setPixelSize(26);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(24, 0, size.width() - 48, size.height()), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("松石智能排课软件"));
    return pm;
}

}  // namespace

FrmAbout::FrmAbout(QWidget* parent) : QDialog(parent), site_(settings::aboutSite()) {
    setObjectName(QStringLiteral("frmAbout"));
    screens::ignoreEscape(this);
    setWindowTitle(QStringLiteral("关于软件"));
    ui::warning(helpdocs::kWelcome, QStringLiteral("温馨提示"));

    const QSize bannerSize(460, 96);
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(banner(bannerSize, screen() ? screen()->devicePixelRatio() : 1.0));
    Image2->setFixedSize(bannerSize);
    Image2->setCursor(Qt::PointingHandCursor);
    Image2->setToolTip(QStringLiteral("点击打开网站"));

    Label1 = new QLabel(helpdocs::kProduct, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setStyleSheet(QStringLiteral("QLabel{font-size:18px;font-weight:bold;color:#1d4f8c;}"));

    Label3 = new QLabel(helpdocs::developerLine(site_), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setWordWrap(true);
    Label3->setCursor(Qt::PointingHandCursor);
    Label3->setToolTip(QStringLiteral("欢迎点击访问我们的网站"));
    Label3->setStyleSheet(QStringLiteral("QLabel{color:#0030c0;text-decoration:underline;}"));

    // Which layout is in use and where the data lie (version, data folder).
    lbl_data = new QLabel(QStringLiteral("版本 %1\n%2").arg(QStringLiteral(PAIKE_VERSION), app::layoutText()), this);
    lbl_data->setObjectName(QStringLiteral("lbl_data"));
    lbl_data->setAlignment(Qt::AlignCenter);
    lbl_data->setWordWrap(true);
    lbl_data->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbl_data->setContentsMargins(16, 0, 16, 0);
    lbl_data->setStyleSheet(QStringLiteral("QLabel{color:#555;}"));

    Command1 = new QPushButton(QStringLiteral("确  定"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setMinimumSize(110, 32);
    Command1->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 14);
    layout->setSpacing(12);
    layout->addWidget(Image2);
    layout->addWidget(Label1);
    layout->addWidget(Label3);
    layout->addWidget(lbl_data);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(Command1);
    row->addStretch();
    layout->addLayout(row);
    Label3->setContentsMargins(16, 0, 16, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Image2->installEventFilter(this);
    Label3->installEventFilter(this);
    connect(Command1, &QPushButton::clicked, this, [this] {
        openSite();
        accept();
    });
}

bool FrmAbout::eventFilter(QObject* o, QEvent* e) {
    if ((o == Image2 || o == Label3) && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        openSite();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void FrmAbout::openSite() { helpdocs::openInBrowser(site_); }
