/*
 * Offers four whole-school printouts: the school timetable, the teachers' overview, one page per
 * class and one page per teacher. Each can go to the printer or to PDF, and the first two can also
 * go to an Excel workbook. Each button builds its document through made(), which holds a busy
 * cursor, inside run(), which wraps the work in db::guard. The grade box narrows every printout
 * through grade(), which is read when the button is clicked, and the two check boxes feed only the
 * class pages.
 */
#include "frmpkprint_quanxiao.h"

#include "appcontext.h"
#include "db.h"
#include "grade.h"
#include "inputs.h"
#include "notice.h"
#include "printouts.h"
#include "printwidgets.h"
#include "screens.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Item 0 of the grade box, for which grade() returns nullopt.
const QString kAllGrades = QStringLiteral("所有年级");

// The pages, made behind the busy cursor.
pdf::Document made(const std::function<pdf::Document()>& build) {
    // The cursor is released when build returns or throws, because the guard object is destroyed
    // either way.
    const BusyCursor busy;
    return build();
}

// A frame with a line saying what it prints and its buttons in a row.
QGroupBox* frame(QWidget* parent, const QString& name, const QString& title, const QString& note,
                 const QList<QWidget*>& widgets) {
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(name);
    auto* v = new QVBoxLayout(g);
    auto* label = new QLabel(note, g);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:#444;"));
    v->addWidget(label);
    auto* h = new QHBoxLayout;
    for (QWidget* w : widgets) h->addWidget(w);
    h->addStretch();
    v->addLayout(h);
    return g;
}

}  // namespace

// Grades are checked before construction, so no dialog is built when requireGrades fails.
FrmPkPrint_quanxiao* FrmPkPrint_quanxiao::create(QWidget* parent) {
    if (!screens::requireGrades()) return nullptr;
    return new FrmPkPrint_quanxiao(parent);
}

FrmPkPrint_quanxiao::FrmPkPrint_quanxiao(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPkPrint_quanxiao"));
    screens::ignoreEscape(this);
    setWindowTitle(QStringLiteral("全校课表打印"));

    com_find_nj = printui::combo(this, QStringLiteral("com_find_nj"));
    inputs::noTyping(com_find_nj);
    db::guard(QStringLiteral("读取年级"), [this] { inputs::fillGrades(com_find_nj, {kAllGrades}); });
    // Index 0 selects 所有年级, so every printout starts school-wide.
    com_find_nj->setCurrentIndex(0);
    com_find_nj->setMinimumWidth(160);

    // Object names are Latin-1 text and captions are UTF-8 text from the source.
    auto b = [this](const char* name, const char* caption) {
        return printui::button(this, QString::fromLatin1(name), QString::fromUtf8(caption));
    };
    cmd_dayin_zkb = b("cmd_dayin_zkb", "打印…");
    cmd_pdf_zkb = b("cmd_pdf_zkb", "导出PDF");
    cmd_xls_zkb = b("cmd_xls_zkb", "导出Excel");
    cmd_dayin_jszkb = b("cmd_dayin_jszkb", "打印…");
    cmd_pdf_jszkb = b("cmd_pdf_jszkb", "导出PDF");
    cmd_xls_jszkb = b("cmd_xls_jszkb", "导出Excel");
    cmd_dayin_gebj = b("cmd_dayin_gebj", "打印…");
    cmd_pdf_gebj = b("cmd_pdf_gebj", "导出PDF");
    cmd_dayin_gejs = b("cmd_dayin_gejs", "打印…");
    cmd_pdf_gejs = b("cmd_pdf_gejs", "导出PDF");
    cmd_close = b("cmd_close", "关  闭");
    chk_ggk = new QCheckBox(QStringLiteral("同时打印固定课程"), this);
    chk_ggk->setObjectName(QStringLiteral("chk_ggk"));
    chk_jsmd = new QCheckBox(QStringLiteral("同时显示班级任课教师名单"), this);
    chk_jsmd->setObjectName(QStringLiteral("chk_jsmd"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("年级："), this));
    top->addWidget(com_find_nj);
    top->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(frame(this, QStringLiteral("frm_zkb"), QStringLiteral("全校总课表"),
                            QStringLiteral("每个年级一页（A3 横向）：各班 × 一周各节，格中是学科与任课教师。"),
                            {cmd_dayin_zkb, cmd_pdf_zkb, cmd_xls_zkb}));
    layout->addWidget(frame(this, QStringLiteral("frm_jszkb"), QStringLiteral("教师总课表"),
                            QStringLiteral("A3 横向，按学科排列：各位教师 × 一周各节，格中是上课的班级；"
                                           "页数按人数而定，每页重复表头。"),
                            {cmd_dayin_jszkb, cmd_pdf_jszkb, cmd_xls_jszkb}));
    layout->addWidget(frame(this, QStringLiteral("frm_gebj"), QStringLiteral("各班课表"),
                            QStringLiteral("每班一页（A4）。"), {chk_ggk, chk_jsmd, cmd_dayin_gebj, cmd_pdf_gebj}));
    layout->addWidget(frame(this, QStringLiteral("frm_gejs"), QStringLiteral("各位教师课表"),
                            QStringLiteral("每人一页（A4），选了年级时是在该年级任课的教师。"),
                            {cmd_dayin_gejs, cmd_pdf_gejs}));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmd_close);
    layout->addLayout(bottom);

    // jnall is read once and copied into every lambda, so a later change to the period count is
    // seen only by a newly built dialog.
    const int jnall = app::g().jnall();
    // grade and scope run only when a button is clicked, so each printout uses the grade box's
    // choice at that moment.
    auto grade = [this] { return this->grade(); };
    // The scope carries the chosen grade, or none for the whole school, and leaves its second part
    // empty.
    auto scope = [grade] { return printouts::Scope{grade(), {}}; };
    connect(cmd_dayin_zkb, &QPushButton::clicked, this,
            [=, this] { run([=] { printouts::print(made([=] { return printouts::school(scope(), true, jnall); }), printouts::schoolName(scope())); }); });
    connect(cmd_pdf_zkb, &QPushButton::clicked, this, [=, this] {
        run([=] { printouts::savePdf(made([=] { return printouts::school(scope(), true, jnall); }), printouts::schoolName(scope())); });
    });
    connect(cmd_xls_zkb, &QPushButton::clicked, this,
            [=, this] { run([=] { printouts::schoolWorkbook(scope(), jnall); }); });
    connect(cmd_dayin_jszkb, &QPushButton::clicked, this,
            [=, this] { run([=] { printouts::print(made([=] { return printouts::allTeachers(grade(), jnall); }), printouts::teachersName(grade())); }); });
    connect(cmd_pdf_jszkb, &QPushButton::clicked, this, [=, this] {
        run([=] {
            const pdf::Document d = made([=] { return printouts::allTeachers(grade(), jnall); });
            printouts::savePdf(d, printouts::teachersName(grade()));
        });
    });
    connect(cmd_xls_jszkb, &QPushButton::clicked, this,
            [=, this] { run([=] { printouts::teachersWorkbook(grade(), jnall); }); });
    // The check boxes are read at click time and feed only the class pages.
    auto options = [this] { return classprint::Options{chk_ggk->isChecked(), chk_jsmd->isChecked(), {}}; };
    connect(cmd_dayin_gebj, &QPushButton::clicked, this,
            [=, this] { run([=] { printouts::print(made([=] { return printouts::classes(scope(), options(), jnall); }), printouts::classesName(scope())); }); });
    connect(cmd_pdf_gebj, &QPushButton::clicked, this, [=, this] {
        run([=] {
            printouts::savePdf(made([=] { return printouts::classes(scope(), options(), jnall); }), printouts::classesName(scope()));
        });
    });
    // The teacher pages use the names from teacherRows for the chosen grade, in the order that
    // teacherRows returns them.
    auto teachers = [grade] {
        QStringList names;
        for (const printouts::TeacherRow& r : printouts::teacherRows(grade())) names << r.xm;
        return names;
    };
    // No file name is passed here, while the PDF path below names the file after the document's
    // own title.
    connect(cmd_dayin_gejs, &QPushButton::clicked, this,
            [=, this] { run([=] { printouts::print(made([=] { return printouts::teachers(teachers(), {}, jnall); })); }); });
    connect(cmd_pdf_gejs, &QPushButton::clicked, this, [=, this] {
        run([=] {
            const pdf::Document d = made([=] { return printouts::teachers(teachers(), {}, jnall); });
            printouts::savePdf(d, d.title);
        });
    });
    connect(cmd_close, &QPushButton::clicked, this, &QDialog::close);
    // The dialog keeps the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Returns nullopt for 所有年级 or an empty box, and the parsed grade number otherwise. A number that
// fails to parse becomes 0 through toInt.
std::optional<int> FrmPkPrint_quanxiao::grade() const {
    if (com_find_nj->currentIndex() <= 0) return std::nullopt;
    QString nj;
    grade::parse(com_find_nj->currentText(), &nj, nullptr);
    return nj.toInt();
}

// Every printout shares this single guard and its one error label.
void FrmPkPrint_quanxiao::run(const std::function<void()>& work) {
    db::guard(QStringLiteral("生成全校课表"), work);
}
