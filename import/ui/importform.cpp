#include "importform.h"

#include "appcontext.h"
#include "notice.h"
#include "package.h"
#include "settings.h"
#include "prompt.h"
#include "screens.h"
#include "setupwidgets.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kHeading = QStringLiteral("注意，导入前请仔细阅读如下规则【导入过程中也有合法性检测提示】：");
const QString kFilter = QStringLiteral("Excel文件(*.xls;*.xlsx;*.xlt;*.xltx)");
const QString kTemplateTip = QStringLiteral("点击此处下载录入模板文件");

QPushButton* button(QWidget* parent, const QString& name, const QString& caption) {
    QPushButton* b = setupui::button(parent, name, caption);
    b->setMinimumWidth(130);
    return b;
}

// A small picture of a worksheet: the template's icon.
QPixmap sheetPicture() {
    QPixmap p(56, 56);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0x1D, 0x6F, 0x42), 2));
    g.setBrush(Qt::white);
    g.drawRoundedRect(QRectF(8, 4, 44, 48), 3, 3);
    g.setPen(QPen(QColor(0x1D, 0x6F, 0x42), 1));
    for (int y = 16; y < 52; y += 9) g.drawLine(QPointF(8, y), QPointF(52, y));
    for (int x = 22; x < 52; x += 14) g.drawLine(QPointF(x, 4), QPointF(x, 52));
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0x1D, 0x6F, 0x42));
    g.drawRoundedRect(QRectF(2, 18, 24, 24), 3, 3);
    g.setPen(QPen(Qt::white, 3));
    g.drawLine(QPointF(8, 24), QPointF(20, 36));
    g.drawLine(QPointF(20, 24), QPointF(8, 36));
    return p;
}

}  // namespace

ImportForm::ImportForm(ImportScreen screen, QWidget* parent) : QDialog(parent), s_(std::move(screen)) {
    setObjectName(s_.form);
    setWindowTitle(s_.caption);
    screens::ignoreEscape(this);

    // ---- the workbook and the actions ----
    auto* Label_xls = setupui::note(this, QStringLiteral("Label_xls"), QStringLiteral("需要导入的excel地址："));
    Label_xls->setWordWrap(false);
    Label_xls->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    txt_xls = new QLineEdit(this);
    txt_xls->setObjectName(QStringLiteral("txt_xls"));
    txt_xls->setReadOnly(true);
    cmd_sel_xls = button(this, QStringLiteral("cmd_sel_xls"), QStringLiteral("选择Excel文件"));
    cmd_daoru = button(this, QStringLiteral("cmd_daoru"), QStringLiteral("执行导入"));
    cmd_Unload = button(this, QStringLiteral("cmd_Unload"), QStringLiteral("关闭窗口"));
    auto* file = new QGridLayout;
    file->addWidget(Label_xls, 0, 0);
    file->addWidget(txt_xls, 0, 1);
    file->addWidget(cmd_sel_xls, 0, 2);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(cmd_daoru);
    actions->addWidget(cmd_Unload);
    file->addLayout(actions, 1, 1, 1, 2);
    file->setColumnStretch(1, 1);

    // ---- the rules and the template ----
    auto* Label_red = setupui::note(this, QStringLiteral("Label_red"),
                            QStringLiteral("特别提醒：导入的Excel文件必须由模板文件生成，模板文件是“%1”文件夹中的“%2”。")
                                .arg(imports::kTemplateFolder, s_.templateFile));
    Label_red->setStyleSheet(QStringLiteral("color: #C00000; font-weight: bold;"));
    auto* Label_head = setupui::note(this, QStringLiteral("Label_head"), kHeading);
    Label_head->setStyleSheet(QStringLiteral("font-weight: bold;"));
    auto* rules = new QVBoxLayout;
    rules->setSpacing(6);
    rules->addWidget(Label_red);
    rules->addWidget(Label_head);
    for (int i = 0; i < s_.rules.size(); ++i)
        rules->addWidget(setupui::note(this, QStringLiteral("Label_rule_%1").arg(i + 1), s_.rules[i]));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(sheetPicture());
    Image1->setToolTip(kTemplateTip);
    Image1->setCursor(Qt::PointingHandCursor);
    lbl_downxls = new QLabel(QStringLiteral("【点击此处下载模板文件\"%1\"】").arg(s_.templateFile), this);
    lbl_downxls->setObjectName(QStringLiteral("lbl_downxls"));
    lbl_downxls->setToolTip(kTemplateTip);
    lbl_downxls->setCursor(Qt::PointingHandCursor);
    lbl_downxls->setStyleSheet(QStringLiteral("color: #0645AD; text-decoration: underline;"));
    auto* link = new QHBoxLayout;
    link->addWidget(Image1);
    link->addWidget(lbl_downxls);
    link->addStretch(1);
    rules->addLayout(link);

    // ---- what happened ----
    auto* Frame_remark = new QGroupBox(QStringLiteral("导入过程描述"), this);
    Frame_remark->setObjectName(QStringLiteral("Frame_remark"));
    txt_remark = new QPlainTextEdit(Frame_remark);
    txt_remark->setObjectName(QStringLiteral("txt_remark"));
    txt_remark->setReadOnly(true);
    txt_remark->setMinimumHeight(110);
    auto* remarkBox = new QVBoxLayout(Frame_remark);
    remarkBox->addWidget(txt_remark);

    auto* all = new QVBoxLayout(this);
    all->addLayout(file);
    all->addSpacing(6);
    all->addLayout(rules);
    all->addWidget(Frame_remark, 1);
    setMinimumWidth(760);
    resize(860, 600);

    connect(cmd_sel_xls, &QPushButton::clicked, this, &ImportForm::choose);
    connect(cmd_daoru, &QPushButton::clicked, this, &ImportForm::runImport);
    connect(cmd_Unload, &QPushButton::clicked, this, &QDialog::reject);
    Image1->installEventFilter(this);
    lbl_downxls->installEventFilter(this);
}

void ImportForm::choose() {
    txt_remark->clear();
    txt_xls->clear();
    const QString path = ui::files().openFile(QStringLiteral("选择要导入的Excel文件"), settings::outputFolder(), kFilter);
    if (path.isEmpty()) return;
    txt_xls->setText(path);
    cmd_sel_xls->setText(QStringLiteral("重新选择Excel文件"));
    cmd_daoru->setEnabled(true);
}

void ImportForm::setRemark(const QString& text) {
    txt_remark->setPlainText(text);
    txt_remark->repaint();  // seen before the work goes on
}

void ImportForm::runImport() {
    const QString path = txt_xls->text();
    if (path.isEmpty()) {
        ui::information(QStringLiteral("操作失败,请先选择要导入的文件！"));
        return;
    }
    imports::Outcome out;
    {
        const BusyCursor busy;
        out = s_.run(path, [this](const QString& t) { setRemark(t); });
    }
    if (out.spent) {
        txt_xls->clear();
        cmd_daoru->setEnabled(false);
    }
}

// The clerk fills a copy in the output folder; the shipped template stays as
// it is (and the program folder may be read-only).
void ImportForm::openTemplate() {
    QString why;
    const QString copy = opc::copyToOutput(imports::templatePath(s_.templateFile), &why);
    if (copy.isEmpty()) {
        ui::warning(why, QStringLiteral("提示"));
        return;
    }
    const QString where = QDir::toNativeSeparators(copy);
    if (!ui::launcher().openFile(copy)) {
        ui::warning(QStringLiteral("模板已复制到：\n%1\n\n但系统无法用关联的程序打开它。").arg(where), QStringLiteral("提示"));
        return;
    }
    ui::information(QStringLiteral("已把录入模板复制到：\n%1\n\n请在这个副本中填写，填好后再导入。").arg(where),
                    QStringLiteral("提示"));
}

bool ImportForm::eventFilter(QObject* o, QEvent* e) {
    if ((o == Image1 || o == lbl_downxls) && e->type() == QEvent::MouseButtonRelease) {
        openTemplate();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void ImportForm::done(int r) {
    QDialog::done(r);
    if (closed_ || s_.next.isEmpty() || !screens::has(s_.next)) return;
    closed_ = true;
    // The list screen opens once this window has gone.
    QPointer<QWidget> parent = parentWidget();
    const QString next = s_.next;
    QTimer::singleShot(0, qApp, [parent, next] { screens::open(next, parent); });
}

// ---- the four screens ----

namespace {

const QString kRuleGrades = QStringLiteral(
    "（2）、Excel文件的中的“年级与班级”必须是在系统中存在的年级与班级，与不存在，须先在系统中定义好");
const QString kRuleLayout = QStringLiteral(
    "（1）、Excel文件的第1行为表头，第1行第1列为“年级”，第2列为“班级”，从第3列开始为“学科”名称，"
    "学科的顺序与个数不限，但学科名称必须是系统中已经存在的学科。");
const QString kClassTeacherList = QStringLiteral("munSetbjjslist");
const QString kQuotaList = QStringLiteral("munSetbjxkkeshilist");

}  // namespace

QDialog* makeClassTeachersImport(QWidget* parent) {
    return new ImportForm(
        {QStringLiteral("frmPkSetbjjslist_xls_in"), QStringLiteral("Excel班级任课教师导入"),
         imports::kClassTeachersTemplate,
         {kRuleLayout, kRuleGrades,
          QStringLiteral("（3）、Excel文件的中的“班级”中，只要有一个班有一条以上排课记录，则禁止导入全部。须在相应菜单中删除该班排课记录。"),
          QStringLiteral("（4）、Excel文件的中的“班级”中，如有当前已经存在教师名单的班级，则会提醒，如强行导入，则会删除相应班级之前所有的教师名单。"),
          QStringLiteral("（5）、建议一次性按年级导入整个年级的名单，也可导入单个班级的名单。"),
          QStringLiteral("（6）、如果某些学科名单不确定，请留空白，导入后可通过“各班教师浏览”窗口修改或新增")},
         imports::classTeachers, kClassTeacherList},
        parent);
}

QDialog* makeQuotasImport(QWidget* parent) {
    return new ImportForm(
        {QStringLiteral("frmPkSetbjxkkeshilist_xls_in"), QStringLiteral("Excel各班各学科应排课时导入"),
         imports::kQuotasTemplate,
         {kRuleLayout, kRuleGrades, QStringLiteral("（3）、Excel文件的中的“课时”如果为空，则默认为 0 课时。"),
          QStringLiteral("（4）、Excel文件的中的“班级”中，如有当前已经存在课时设置，则会提醒，如强行导入，则会删除相应班级之前所有的课时设置。"),
          QStringLiteral("（5）、建议一次性按年级导入整个年级各学科的课时设置，也可导入单个班级的课时设置。"),
          QStringLiteral("（6）、如果某些学科课时不确定，请留空白，导入后可通过“各班学科课时浏览”窗口修改或新增")},
         imports::quotas, kQuotaList},
        parent);
}

QDialog* makeHeadTeachersImport(QWidget* parent) {
    return new ImportForm(
        {QStringLiteral("frmPkSetbjjs_banzhuren_xls_in"), QStringLiteral("Excel各班班主任名单导入"),
         imports::kHeadTeachersTemplate,
         {QStringLiteral("（1）、Excel文件的第1行为表头，第1行第1列为“年级”，第2列为“班级”，从第3列为“班主任姓名”"),
          kRuleGrades,
          QStringLiteral("（4）、Excel文件的中的“班级”中，如有当前已经存在班主任名单的班级，则会提醒，如强行导入，则会替换班主任名单。"),
          QStringLiteral("（5）、建议一次性按年级导入整个年级的名单，也可导入单个班级的名单。")},
         imports::headTeachers, kClassTeacherList},
        parent);
}

QDialog* makeRosterImport(QWidget* parent) {
    return new ImportForm(
        {QStringLiteral("frmPkSet_jsmd_xls_in"), QStringLiteral("Excel基础教师名单导入"), imports::kRosterTemplate,
         {QStringLiteral("（1）、Excel文件的第1行为表头，须包含“姓名”、“学科” 两列，两列顺序不限。"),
          QStringLiteral("（2）、Excel文件的中不必包含姓名拼音首字母，因拼音首字母在导入时会自动生成"),
          QStringLiteral("（3）、Excel文件的中的“姓名”不得重复，即使不同学科也不能姓名重复，如重复则全体姓名都无法导入。"),
          QStringLiteral("（4）、如果有重名，请用如“张三小”，“张三大”的方式区分，生成课表后在课表中修改。")},
         imports::roster, QString()},
        parent);
}
