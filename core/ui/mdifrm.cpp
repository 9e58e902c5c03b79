#include "mdifrm.h"

#include "appcontext.h"
#include "db.h"
#include "prompt.h"
#include "screens.h"
#include "version.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// The child-window area, painting the work-flow picture on white. The
// picture also ships drawn for twice the pixels (bgliucheng@2x.jpg), which is
// used on high-density screens so it stays sharp.
class BackgroundArea : public QMdiArea {
public:
    explicit BackgroundArea(QWidget* parent) : QMdiArea(parent) {
        const QDir bg(QDir(app::programDir()).filePath(QStringLiteral("bg")));
        picture_.load(bg.filePath(QStringLiteral("bgliucheng.jpg")));
        sharp_.load(bg.filePath(QStringLiteral("bgliucheng@2x.jpg")));
        if (!sharp_.isNull()) sharp_.setDevicePixelRatio(2.0);
        setBackground(Qt::white);
    }

    // The picture drawn for a screen of this pixel density.
    const QPixmap& picture(qreal dpr) const { return dpr > 1.0 && !sharp_.isNull() ? sharp_ : picture_; }

protected:
    void paintEvent(QPaintEvent* e) override {
        QMdiArea::paintEvent(e);
        const QPixmap& pm = picture(viewport()->devicePixelRatioF());
        if (pm.isNull()) return;
        QPainter p(viewport());
        const QSize natural = pm.deviceIndependentSize().toSize();
        const QSize s = natural.scaled(viewport()->size() * 0.96, Qt::KeepAspectRatio);
        const QSize fit = s.width() > natural.width() ? natural : s;
        QRect r(QPoint(0, 0), fit);
        r.moveCenter(viewport()->rect().center());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(r, pm);
    }

private:
    QPixmap picture_;
    QPixmap sharp_;
};

struct MenuItem {
    const char* name;
    const char* caption;
    const char* shortcut;
};

struct MenuDef {
    const char* name;
    const char* caption;
    std::vector<MenuItem> items;
};

const std::vector<MenuDef>& menuDefs() {
    static const std::vector<MenuDef> defs = {
        {"munSys", "系统设置(&S)",
         {{"munSet_initialize", "系统初始化", "Ctrl+I"},
          {"munSet_sys_jieshu", "每天排课节数设置", ""},
          {"munSet_zuoxi", "作息时间设置", ""},
          {"munSet_nianji", "年级设置", "Ctrl+N"},
          {"munSetjsmd", "教师总名单(基础名单)管理", "Ctrl+B"},
          {"munSetXuke", "学科名称及其禁止排课时间设置", "Ctrl+V"},
          {"munSet_jsnopksj", "部分教师禁止排课时间设置", ""},
          {"munSet_gudingPk", "全校固定课设置", ""},
          {"munSet_danweixx", "单位信息设置", ""},
          {"munSet_output", "输出文件夹设置", ""}}},
        {"munImport", "数据导入(&I)",
         {{"munxlsin_bjjs", "班级任课教师导入", ""},
          {"munxlsin_xkkeshi", "学科应排课时导入", ""},
          {"munxlsin_banzhuren", "班主任名单导入(可选项)", ""},
          {"munxlsin_jsmd", "教师基础名单导入(可选项)", ""}}},
        {"munPk", "排课(&F)",
         {{"munPaike", "排课", "Ctrl+K"},
          {"munPkAuto", "自动排课", "F5"},
          {"munPkClash", "冲突检查", ""},
          {"munPkLiantang", "连堂课设置", ""},
          {"munPkHeban", "合班设置", ""},
          {"munPkChangdi", "场地设置", ""},
          {"munPkJiaoshi", "教师课时与教研活动设置", ""},
          {"munSet_bjjsweitiao", "班级任课教师微调", ""},
          {"munSet_kebiaoqianyi", "年级课表迁移", "F4"}}},
        {"munTdk", "调代课(&T)",
         {{"munTdk_xiaoli", "校历设置", ""},
          {"munTdk_qingjia", "教师请假登记", "F7"},
          {"munTdk_anpai", "代课安排", "F6"},
          {"munTdk_jilu", "调代课记录", ""},
          {"munTdk_tongzhi", "当日调代课通知", ""},
          {"munTdk_tongji", "代课统计", ""},
          {"munTdk_shezhi", "代课设置", ""}}},
        {"munZb", "选课走班(&Z)",
         {{"munZb_xuanke", "学生选科", ""},
          {"munZb_bianpai", "教学班编排", ""}}},
        {"munView", "查看与管理(&V)",
         {{"munPkkbview", "课表查询", "Ctrl+F"},
          {"munSetbjkebiaolist", "各班课表汇总", "Ctrl+G"},
          {"munSetbjjslist", "各班任课教师名单查看与管理", "Ctrl+H"},
          {"munnjjs_view", "年级教师简表", "Ctrl+J"},
          {"munSetbjxkkeshiView", "各班实际已排课时检索", "Ctrl+E"},
          {"munSetbjxkkeshilist", "各班学科应排课时查看与管理", "Ctrl+R"}}},
        {"munCount", "月课时计算(&C)",
         {{"munSetks_count", "月课时统计", "Ctrl+T"}, {"munSetks_view", "月课时查看", "Ctrl+Y"}}},
        {"munPrint", "课表打印(&P)",
         {{"munPrint_kebiaobj", "班级课表打印", "Ctrl+O"},
          {"munPrint_kebiaojs", "教师课表打印", "Ctrl+P"},
          {"munPrint_quanxiao", "全校课表打印", ""},
          {"munPrint_web", "发布网页课表", ""},
          {"munPrint_rili", "导出日历", ""}}},
        {"munUser", "用户管理(&U)",
         {{"munDLYHGL", "登陆用户管理", "Ctrl+U"}, {"munMMXG", "密码修改", "Ctrl+M"}}},
        {"munDb", "数据库管理(&D)",
         {{"munSJBF", "数据库备份", "Ctrl+D"},
          {"munSJHY", "数据库还原", "Ctrl+Z"},
          {"munSJyasuo", "数据库压缩", ""},
          {"munSJServer", "迁移到服务器", ""},
          {"munSJLocal", "导出为本地数据库", ""},
          {"munSJJL", "数据修改记录", ""},
          {"munSJZH", "用户的数据库账号", ""}}},
        {"munHelp", "帮助(&H)",
         {{"munHelp_liucheng", "软件使用简易操作流程", ""},
          {"munXTBZ", "排课软件使用详细帮助", "F1"},
          {"munGY", "关于 本软件", "F3"},
          {"munShowToolbar", "显示/隐藏 工具栏", ""},
          {"munShowStatusbar", "显示/隐藏 状态栏", ""}}},
        {"munExit", "退出(&X)", {{"munExitSoft", "退出软件", "Ctrl+X"}}},
    };
    return defs;
}

struct ToolDef {
    int position;
    const char* caption;
    const char* item;  // menu item it stands for; a menu name for the drop-downs
    const char* glyph;
    QRgb colour;
    // A button added after the one at its position, which keeps the
    // positions of the others: "Toolbar1_<extra>".
    const char* extra = nullptr;
};

// Tool bar pictures: a coloured tile with one character, one colour a group.
QIcon toolIcon(const QString& glyph, QColor colour) {
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(3, 3, 42, 42), 9, 9);
    QFont f = p.font();
    f.setPixelSize(26);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(pm.rect(), Qt::AlignCenter, glyph);
    return QIcon(pm);
}

const std::vector<ToolDef>& toolDefs() {
    static const std::vector<ToolDef> defs = {
        {2, "系统设置", "munSys", "设", 0x3a78c2},
        {3, "数据导入", "munImport", "导", 0x3a78c2},
        {5, "排 课", "munPaike", "排", 0xe08a1e},
        {5, "自动排课", "munPkAuto", "自", 0xe08a1e, "auto"},
        {5, "冲突检查", "munPkClash", "冲", 0xe08a1e, "clash"},
        {6, "课表微调", "munSet_bjjsweitiao", "调", 0xe08a1e},
        {7, "课表迁移", "munSet_kebiaoqianyi", "迁", 0xe08a1e},
        // The daily changes: a group of its own after the separator at 8.
        {8, "请假登记", "munTdk_qingjia", "假", 0xb5495b, "tdk_qingjia"},
        {8, "代课安排", "munTdk_anpai", "代", 0xb5495b, "tdk_anpai"},
        {8, "调代通知", "munTdk_tongzhi", "通", 0xb5495b, "tdk_tongzhi"},
        {9, "课表查询", "munPkkbview", "查", 0x2e9d6a},
        {10, "课表汇总", "munSetbjkebiaolist", "汇", 0x2e9d6a},
        {12, "班级教师", "munSetbjjslist", "师", 0x7a5cc7},
        {13, "教师简表", "munnjjs_view", "简", 0x7a5cc7},
        {15, "已排课时", "munSetbjxkkeshiView", "已", 0x2a9bb5},
        {16, "应排课时", "munSetbjxkkeshilist", "应", 0x2a9bb5},
        {18, "课时统计", "munSetks_count", "统", 0xc2513a},
        {19, "课时查看", "munSetks_view", "看", 0xc2513a},
        {21, "班课表打印", "munPrint_kebiaobj", "班", 0x5f6f82},
        {22, "课表打印", "munPrint_kebiaojs", "印", 0x5f6f82},
        {24, "退出", "munExitSoft", "退", 0x9a3a3a},
    };
    return defs;
}

}  // namespace

MDIfrm::MDIfrm(QWidget* parent) : QMainWindow(parent), area_(new BackgroundArea(this)) {
    setObjectName(QStringLiteral("MDIfrm"));
    setWindowTitle(app::g().gDwmc + QStringLiteral(" - ") + QStringLiteral(" " PAIKE_PRODUCT " "));
    area_->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(area_);
    screens::setMdiArea(area_);
    buildMenus();
    buildToolBar();
    buildStatusBar();
    applyRole();
    resize(1200, 800);
}

MDIfrm::~MDIfrm() {
    if (screens::mdiArea() == area_) screens::setMdiArea(nullptr);
}

void MDIfrm::buildMenus() {
    for (const MenuDef& m : menuDefs()) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(m.caption));
        menu->setObjectName(QString::fromUtf8(m.name));
        menu->menuAction()->setObjectName(QString::fromUtf8(m.name) + QStringLiteral("_action"));
        menus_.insert(menu->objectName(), menu);
        for (const MenuItem& i : m.items) {
            const QString name = QString::fromUtf8(i.name);
            QAction* a = menu->addAction(QString::fromUtf8(i.caption));
            a->setObjectName(name);
            if (*i.shortcut) a->setShortcut(QKeySequence(QString::fromUtf8(i.shortcut)));
            items_.insert(name, a);
            if (name == QLatin1String("munShowToolbar") || name == QLatin1String("munShowStatusbar")) {
                a->setCheckable(true);
                a->setChecked(true);
                continue;
            }
            if (name == QLatin1String("munExitSoft")) {
                connect(a, &QAction::triggered, this, &QWidget::close);
                continue;
            }
            a->setEnabled(screens::has(name));
            connect(a, &QAction::triggered, this, [this, name] { openScreen(name); });
        }
    }
}

void MDIfrm::buildToolBar() {
    Toolbar1 = addToolBar(QStringLiteral("工具栏"));
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Toolbar1->setIconSize(QSize(24, 24));
    // Every button fits across a 1366-pixel screen: the text under the icon
    // sets each width, so it is a little smaller than the menus' and the
    // buttons stand close together.
    Toolbar1->layout()->setSpacing(0);
    QFont small = Toolbar1->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    Toolbar1->setFont(small);
    QHash<int, const ToolDef*> byPos;
    for (const ToolDef& t : toolDefs())
        if (!t.extra) byPos.insert(t.position, &t);
    auto button = [this](const ToolDef* t) {
        auto* b = new QToolButton(Toolbar1);
        b->setText(QString::fromUtf8(t->caption));
        b->setToolTip(toolTipFor(QString::fromUtf8(t->item)));
        b->setIcon(toolIcon(QString::fromUtf8(t->glyph), QColor::fromRgb(t->colour)));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        const QString target = QString::fromUtf8(t->item);
        if (QMenu* m = menus_.value(target)) {
            // Drop-down of a whole menu; the button itself only explains.
            auto* drop = new QMenu(b);
            for (QAction* a : m->actions()) {
                QAction* copy = drop->addAction(a->text());
                copy->setEnabled(a->isEnabled());
                connect(copy, &QAction::triggered, a, &QAction::trigger);
            }
            if (target == QLatin1String("munImport") && drop->actions().size() == 4)
                drop->actions()[3]->setText(QStringLiteral("教师基础名单导入(可从任课名单导入时自动获取)(可选项)"));
            b->setMenu(drop);
            b->setPopupMode(QToolButton::MenuButtonPopup);
            connect(b, &QToolButton::clicked, this, [] {
                ui::warning(QStringLiteral("请点击右边的倒△，打开下拉菜单！"), QStringLiteral("提示"));
            });
        } else if (QAction* a = items_.value(target)) {
            b->setEnabled(a->isEnabled());
            connect(b, &QToolButton::clicked, a, &QAction::trigger);
        }
        return b;
    };
    for (int pos = 1; pos <= 24; ++pos) {
        const ToolDef* t = byPos.value(pos);
        QAction* slotAction = nullptr;
        if (!t) {
            slotAction = Toolbar1->addSeparator();
        } else {
            QToolButton* b = button(t);
            slotAction = Toolbar1->addWidget(b);
            b->setObjectName(QStringLiteral("Toolbar1_%1").arg(pos));
        }
        slotAction->setObjectName(QStringLiteral("Toolbar1_%1_action").arg(pos));
        tools_.insert(pos, slotAction);
        bool extras = false;
        for (const ToolDef& x : toolDefs()) {
            if (!x.extra || x.position != pos) continue;
            const QString name = QStringLiteral("Toolbar1_") + QString::fromUtf8(x.extra);
            QToolButton* b = button(&x);
            b->setObjectName(name);
            Toolbar1->addWidget(b)->setObjectName(name + QStringLiteral("_action"));
            extras = true;
        }
        // Buttons after a separator make a group of their own: another
        // separator closes it.
        if (!t && extras) Toolbar1->addSeparator()->setObjectName(QStringLiteral("Toolbar1_%1_end_action").arg(pos));
    }
    // The menu item and the tool bar stay in step, however the bar is hidden
    // (also from the tool bar's own right-click menu).
    QAction* toggle = items_.value(QStringLiteral("munShowToolbar"));
    connect(toggle, &QAction::toggled, Toolbar1, &QWidget::setVisible);
    connect(Toolbar1, &QToolBar::visibilityChanged, toggle, &QAction::setChecked);
}

QString MDIfrm::toolTipFor(const QString& target) const {
    QString caption;
    QKeySequence key;
    if (QMenu* m = menus_.value(target)) {
        // "系统设置(&S)": the caption without its mnemonic, which Alt opens.
        caption = m->title();
        const qsizetype amp = caption.indexOf(QLatin1Char('&'));
        if (amp >= 0 && amp + 1 < caption.size()) {
            key = QKeySequence(QStringLiteral("Alt+") + caption.at(amp + 1));
            caption = caption.left(caption.lastIndexOf(QLatin1Char('(')));
        }
    } else if (QAction* a = items_.value(target)) {
        caption = a->text();
        key = a->shortcut();
    }
    if (key.isEmpty()) return caption;
    return caption + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + QStringLiteral(")");
}

void MDIfrm::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(bar);
        panels_[i]->setObjectName(QStringLiteral("StatusBar1_%1").arg(i + 1));
        panels_[i]->setMinimumWidth(160);
        panels_[i]->setFrameShape(QFrame::StyledPanel);
        bar->addPermanentWidget(panels_[i], i == 0 ? 1 : 0);
    }
    panels_[0]->setText(QStringLiteral("使用权归：") + app::g().gDwmc);
    panels_[1]->setText(QStringLiteral("操作员： ") + app::g().gXm);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &MDIfrm::tickClock);
    Timer1->start();
    tickClock();
    connect(items_.value(QStringLiteral("munShowStatusbar")), &QAction::toggled, bar, &QWidget::setVisible);
}

void MDIfrm::tickClock() {
    const QDateTime now = QDateTime::currentDateTime();
    panels_[2]->setText(now.toString(QStringLiteral("yyyy-M-d H:mm:ss")));
}

void MDIfrm::applyRole() {
    // The file's own upkeep, or the server's: each shows where it applies.
    const bool server = db::onServer();
    const std::pair<const char*, bool> engineItems[] = {
        {"munSJyasuo", !server}, {"munSJHY", true}, {"munSJServer", !server}, {"munSJLocal", server},
        {"munSJJL", server}, {"munSJZH", server}};
    for (const auto& [item, shown] : engineItems) {
        QAction* a = items_.value(QString::fromUtf8(item));
        a->setVisible(shown);
        a->setEnabled(shown && screens::has(QString::fromUtf8(item)));
    }
    if (!app::g().readOnly()) return;
    for (int pos : {2, 3, 4, 5, 6, 7, 8, 12, 16, 18, 19, 20}) tools_.value(pos)->setVisible(false);
    // The extra buttons go with their groups.
    for (const ToolDef& x : toolDefs()) {
        if (!x.extra) continue;
        QAction* a = Toolbar1->findChild<QAction*>(QStringLiteral("Toolbar1_") + QString::fromUtf8(x.extra) + QStringLiteral("_action"));
        a->setVisible(false);
        a->setEnabled(false);
        if (QAction* end = Toolbar1->findChild<QAction*>(QStringLiteral("Toolbar1_%1_end_action").arg(x.position)))
            end->setVisible(false);
    }
    // Hidden and disabled, so their shortcuts cannot open them either.
    for (const char* m : {"munSys", "munImport", "munPk", "munTdk", "munZb", "munCount", "munDb"}) {
        QMenu* menu = menus_.value(QString::fromUtf8(m));
        menu->menuAction()->setVisible(false);
        for (QAction* a : menu->actions()) a->setEnabled(false);
    }
    for (const char* i : {"munSetbjjslist", "munSetbjxkkeshilist", "munDLYHGL"}) {
        QAction* a = items_.value(QString::fromUtf8(i));
        a->setVisible(false);
        a->setEnabled(false);
    }
}

void MDIfrm::openScreen(const QString& name) { screens::open(name, this); }

void MDIfrm::returnToLogin() {
    // The clerk has just been told to log in again: the open screens close
    // and the login comes, without asking whether to leave the program.
    area_->closeAllSubWindows();
    emit loginAgain();
}

void MDIfrm::closeEvent(QCloseEvent* e) {
    if (!ui::askYesNo(QStringLiteral("确认要退出系统吗?"), QStringLiteral("提示"))) {
        e->ignore();
        return;
    }
    e->accept();
    ui::endProgram(0);
}

QPixmap MDIfrm::background(qreal devicePixelRatio) const {
    return static_cast<BackgroundArea*>(area_)->picture(devicePixelRatio);
}
