#include "frmpkset_initialize.h"

#include "db.h"
#include "grade.h"
#include "inputs.h"
#include "prompt.h"
#include "screens.h"
#include "setupwidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using initialize::Source;

namespace {

const QString kChooseGrade = QStringLiteral("选择年级");
using inputs::kChooseClass;

QComboBox* picker(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromUtf8(name));
    c->setMinimumWidth(130);
    return c;
}

QString gradeClass(const QString& njmc, int bj) {
    return QStringLiteral("【%1（%2） 班】").arg(njmc).arg(bj);
}

}  // namespace

FrmPkSet_initialize::FrmPkSet_initialize(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPkSet_initialize"));
    screens::ignoreEscape(this);
    setWindowTitle(QStringLiteral("系统初始化"));

    auto frame = [this](const char* name, const QString& title) {
        auto* f = new QGroupBox(title, this);
        f->setObjectName(QString::fromUtf8(name));
        return f;
    };
    auto button = [](QWidget* p, const char* name, const QString& caption) {
        QPushButton* b = setupui::button(p, QString::fromUtf8(name), caption, 32);
        b->setMinimumWidth(180);
        return b;
    };

    QGroupBox* fAll = frame("Frame1", QStringLiteral("清空所有数据"));
    QPushButton* cmd_del_sysall = button(fAll, "cmd_del_sysall", QStringLiteral("一键清空系统中所有数据"));
    cmd_del_sysall->setStyleSheet(QStringLiteral("QPushButton{color:#b00000;font-weight:bold;}"));
    (new QHBoxLayout(fAll))->addWidget(cmd_del_sysall);

    // A frame that deletes for the school, a grade or a class: its buttons and pickers.
    struct ThreeWays {
        QGroupBox* frame;
        QPushButton *school, *grade, *klass;
        QComboBox *gradeOnly, *gradeOfClass, *classes;
    };
    auto threeWays = [&](const char* name, const QString& title, const QStringList& names, const QStringList& captions) {
        ThreeWays t;
        t.frame = frame(name, title);
        t.school = button(t.frame, names[0].toUtf8().constData(), captions[0]);
        t.gradeOnly = picker(t.frame, names[1].toUtf8().constData());
        t.grade = button(t.frame, names[2].toUtf8().constData(), captions[1]);
        t.gradeOfClass = picker(t.frame, names[3].toUtf8().constData());
        t.classes = picker(t.frame, names[4].toUtf8().constData());
        t.klass = button(t.frame, names[5].toUtf8().constData(), captions[2]);
        auto* g = new QGridLayout(t.frame);
        g->addWidget(t.school, 0, 2);
        g->addWidget(t.gradeOnly, 1, 0);
        g->addWidget(t.grade, 1, 2);
        g->addWidget(t.gradeOfClass, 2, 0);
        g->addWidget(t.classes, 2, 1);
        g->addWidget(t.klass, 2, 2);
        return t;
    };
    const ThreeWays kb = threeWays(
        "Frame2", QStringLiteral("删除课表"),
        {"cmd_del_kebiao_xx", "com_find_nj_kb", "cmd_del_kebiao_nj", "com_find_nj", "com_find_bj", "cmd_del_kebiao_bj"},
        {QStringLiteral("删除全校各班课表"), QStringLiteral("删除年级课表"), QStringLiteral("删除班级课表")});
    com_find_nj_kb = kb.gradeOnly;
    com_find_nj = kb.gradeOfClass;
    com_find_bj = kb.classes;
    const ThreeWays js = threeWays(
        "Frame3", QStringLiteral("删除班级任课教师"),
        {"cmd_del_js_xx", "com_find_nj_jsnj", "cmd_del_js_nj", "com_find_nj_js", "com_find_bj_js", "cmd_del_js_bj"},
        {QStringLiteral("删除全校各班教师"), QStringLiteral("删除年级教师"), QStringLiteral("删除班级教师")});
    com_find_nj_jsnj = js.gradeOnly;
    com_find_nj_js = js.gradeOfClass;
    com_find_bj_js = js.classes;
    QGroupBox *fKb = kb.frame, *fJs = js.frame;

    QGroupBox* fHd = frame("Frame4", QStringLiteral("清除禁止排课时间限制"));
    QPushButton* cmd_del_xk_paikexianzhi =
        button(fHd, "cmd_del_xk_paikexianzhi", QStringLiteral("清除各科禁止排课时间限制"));
    QPushButton* cmd_del_js_paikexianzhi =
        button(fHd, "cmd_del_js_paikexianzhi", QStringLiteral("清除部分教师禁止排课时间限制"));
    auto* hHd = new QHBoxLayout(fHd);
    hHd->addWidget(cmd_del_xk_paikexianzhi);
    hHd->addWidget(cmd_del_js_paikexianzhi);

    QGroupBox* fKs = frame("Frame5", QStringLiteral("删除年级各班学科应排课时设置"));
    com_find_nj_keshi = picker(fKs, "com_find_nj_keshi");
    QPushButton* cmd_del_xkkeshi = button(fKs, "cmd_del_xkkeshi", QStringLiteral("删除年级各科应排课时"));
    auto* hKs = new QHBoxLayout(fKs);
    hKs->addWidget(com_find_nj_keshi);
    hKs->addStretch();
    hKs->addWidget(cmd_del_xkkeshi);

    QGroupBox* fBzr = frame("Frame6", QStringLiteral("删除班主任"));
    com_find_nj_bzr = picker(fBzr, "com_find_nj_bzr");
    QPushButton* cmd_del_bzr = button(fBzr, "cmd_del_bzr", QStringLiteral("删除年级各班班主任"));
    auto* hBzr = new QHBoxLayout(fBzr);
    hBzr->addWidget(com_find_nj_bzr);
    hBzr->addStretch();
    hBzr->addWidget(cmd_del_bzr);

    QGroupBox* fCount = frame("Frame7", QStringLiteral("删除月课时统计结果"));
    QPushButton* cmd_del_keshicount = button(fCount, "cmd_del_keshicount", QStringLiteral("删除月课时统计结果"));
    (new QHBoxLayout(fCount))->addWidget(cmd_del_keshicount);

    QGroupBox* fMd = frame("Frame8", QStringLiteral("删除全校教师基础名单"));
    QPushButton* cmd_del_js_jichu = button(fMd, "cmd_del_js_jichu", QStringLiteral("删除全校教师基础名单"));
    (new QHBoxLayout(fMd))->addWidget(cmd_del_js_jichu);

    QLabel* Label1 = setupui::note(
        this, QStringLiteral("Label1"),
        QStringLiteral(
            "说明：\n"
            "1、删除课表、删除班级任课教师：某年级升级或任课教师变动较大时，可先删除该年级（或该班）的课表和任课教师，"
            "再重新导入教师、重新排课，以免新旧数据发生冲突；\n"
            "2、如只是个别班级的任课教师有少量变动，建议到菜单【查看与管理 / 各班任课教师名单查看与管理】中直接修改，"
            "不必在此删除；\n"
            "3、教师基础名单：用于教师的查询与修改，导入班级任课教师时会自动补充；\n"
            "4、禁止排课时间：如每周二下午语文组教研，则语文学科周二下午不排课；行政干部开会等时段，也可设为部分教师不排课；\n"
            "5、学科应排课时：用于排课时的提示，以及检查各班各学科的课时是否排够；\n"
            "6、班主任名单为可选的导入项，仅供查看和打印时参考；\n"
            "7、月课时统计结果：删除后可在菜单【月课时计算 / 月课时统计】中重新统计；\n"
            "8、一键清空系统中所有数据：除年级、学科、每天排课节数、全校固定课、登陆用户和单位信息等以外，"
            "清空系统中所有数据，以便重新开始排课。"));
    Label1->setFrameShape(QFrame::StyledPanel);
    Label1->setMargin(8);
    Label1->setStyleSheet(QStringLiteral("QLabel{color:#0b3d91;background:#f6f9ff;}"));
    // The whole note shows: the window takes the height its eight points need.
    Label1->setFixedWidth(560);
    Label1->setMinimumHeight(Label1->heightForWidth(560));

    auto* left = new QVBoxLayout;
    for (QGroupBox* f : {fAll, fKb, fJs, fHd}) left->addWidget(f);
    left->addStretch();
    auto* right = new QVBoxLayout;
    for (QGroupBox* f : {fKs, fBzr, fCount, fMd}) right->addWidget(f);
    right->addWidget(Label1, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right);

    // Grade pickers: chosen from the list only; class pickers ask for a grade first.
    for (QComboBox* c : {com_find_bj, com_find_bj_js}) c->installEventFilter(this);
    connect(com_find_nj, &QComboBox::activated, this, [this] { fillClasses(com_find_nj, com_find_bj, Source::Timetable); });
    connect(com_find_nj_js, &QComboBox::activated, this,
            [this] { fillClasses(com_find_nj_js, com_find_bj_js, Source::Teachers); });

    connect(cmd_del_sysall, &QPushButton::clicked, this, &FrmPkSet_initialize::deleteAll);
    connect(kb.school, &QPushButton::clicked, this, &FrmPkSet_initialize::timetableSchool);
    connect(kb.grade, &QPushButton::clicked, this, &FrmPkSet_initialize::timetableGrade);
    connect(kb.klass, &QPushButton::clicked, this, &FrmPkSet_initialize::timetableClass);
    connect(js.school, &QPushButton::clicked, this, &FrmPkSet_initialize::teachersSchool);
    connect(js.grade, &QPushButton::clicked, this, &FrmPkSet_initialize::teachersGrade);
    connect(js.klass, &QPushButton::clicked, this, &FrmPkSet_initialize::teachersClass);
    connect(cmd_del_xk_paikexianzhi, &QPushButton::clicked, this, [this] {
        runJob({QStringLiteral("确认要 清除各科禁止排课时间限制 吗 ？"), QStringLiteral("成功 清除各科禁止排课时间限制"),
                [] { initialize::clearSubjectBlocks(); }});
    });
    connect(cmd_del_js_paikexianzhi, &QPushButton::clicked, this, [this] {
        runJob({QStringLiteral("确认要 清除部分教师禁止排课时间限制 吗 ？"),
                QStringLiteral("成功 清除部分教师禁止排课时间限制"), [] { initialize::clearTeacherBlocks(); }});
    });
    connect(cmd_del_xkkeshi, &QPushButton::clicked, this, [this] {
        int nj = 0;
        QString njmc;
        if (!chosenGrade(com_find_nj_keshi, &nj, &njmc)) return;
        if (runJob({QStringLiteral("确认要删除 【%1 年级】 的学科应排课时设置 吗 ？").arg(njmc),
                    QStringLiteral("成功删除【%1 年级】 的学科应排课时设置").arg(njmc),
                    [nj] { initialize::clearQuotas(nj); }}))
            dropGrade(com_find_nj_keshi, nullptr, nullptr);
    });
    connect(cmd_del_bzr, &QPushButton::clicked, this, [this] {
        int nj = 0;
        QString njmc;
        if (!chosenGrade(com_find_nj_bzr, &nj, &njmc)) return;
        if (runJob({QStringLiteral("确认要删除 【%1 年级】 的班主任名单 吗 ？").arg(njmc),
                    QStringLiteral("成功删除【%1 年级】 的班主任名单").arg(njmc),
                    [nj] { initialize::clearHeadTeachers(nj); }}))
            dropGrade(com_find_nj_bzr, nullptr, nullptr);
    });
    connect(cmd_del_keshicount, &QPushButton::clicked, this, [this] {
        runJob({QStringLiteral("确认要 删除月课时统计结果 吗 ？"), QStringLiteral("成功 删除月课时统计结果"),
                [] { initialize::clearLessonCounts(); }, true});
    });
    connect(cmd_del_js_jichu, &QPushButton::clicked, this, [this] {
        runJob({QStringLiteral("确认要删除 全校教师基础名单 吗 ？"), QStringLiteral("成功删除 全校教师基础名单"),
                [] { initialize::clearRoster(); }});
    });

    fillGrades(com_find_nj_kb, Source::Timetable);
    fillGrades(com_find_nj, Source::Timetable);
    com_find_bj->addItem(kChooseClass);
    fillGrades(com_find_nj_jsnj, Source::Teachers);
    fillGrades(com_find_nj_js, Source::Teachers);
    com_find_bj_js->addItem(kChooseClass);
    fillGrades(com_find_nj_keshi, Source::Quotas);
    fillGrades(com_find_nj_bzr, Source::HeadTeachers);
    screens::fitToScreen(this);
}

bool FrmPkSet_initialize::eventFilter(QObject* o, QEvent* e) {
    // A class picker opened (mouse, or the keys that open a drop-down)
    // before its grade was chosen.
    bool opening = e->type() == QEvent::MouseButtonPress;
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        opening = k->key() == Qt::Key_F4 || k->key() == Qt::Key_Space ||
                  ((k->modifiers() & Qt::AltModifier) && (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up));
    }
    if (opening) {
        QComboBox* grade = o == com_find_bj ? com_find_nj : o == com_find_bj_js ? com_find_nj_js : nullptr;
        if (grade && grade->currentIndex() <= 0) {
            ui::warning(QStringLiteral("选择或录入班级之前，请先选择年级"), QStringLiteral("警告"));
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void FrmPkSet_initialize::fillGrades(QComboBox* picker, Source source) {
    picker->clear();
    picker->addItem(kChooseGrade);
    QList<initialize::Grade> list;
    db::guard(QStringLiteral("读取年级"), [&] { list = initialize::grades(source); });
    for (const initialize::Grade& g : list) picker->addItem(grade::item(g.nj, g.njmc));
    picker->setCurrentIndex(0);
}

void FrmPkSet_initialize::fillClasses(QComboBox* gradePicker, QComboBox* classes, Source source) {
    classes->clear();
    classes->addItem(kChooseClass);
    QString nj, njmc;
    if (gradePicker->currentIndex() > 0 && grade::parse(gradePicker->currentText(), &nj, &njmc)) {
        QList<int> list;
        db::guard(QStringLiteral("读取班级"), [&] { list = initialize::classes(source, nj.toInt()); });
        for (int bj : list) classes->addItem(QString::number(bj));
    }
    classes->setCurrentIndex(-1);  // nothing chosen until the user picks a class
}

bool FrmPkSet_initialize::chosenGrade(QComboBox* picker, int* nj, QString* njmc) {
    QString number;
    if (picker->currentIndex() <= 0 || !grade::parse(picker->currentText(), &number, njmc)) {
        picker->setFocus();
        ui::warning(QStringLiteral("请选择年级！"), QStringLiteral("提示"));
        return false;
    }
    *nj = number.toInt();
    return true;
}

bool FrmPkSet_initialize::chosenClass(QComboBox* picker, int* bj) {
    const QString text = picker->currentText();
    bool ok = false;
    *bj = text.toInt(&ok);
    if (text.isEmpty() || text == kChooseClass || !ok) {
        picker->setFocus();
        ui::warning(QStringLiteral("请选择班级！"), QStringLiteral("提示"));
        return false;
    }
    return true;
}

bool FrmPkSet_initialize::confirmTwice(const QString& question, bool counts) {
    const QString warning = counts ? QStringLiteral("（清空后不能恢复，慎重！）") : QStringLiteral("（删除后不能恢复，慎重！）");
    if (!ui::askYesNo(question + QStringLiteral("\r\n\r\n") + warning +
                          QStringLiteral("\r\n\r\n注意：如果按“是”，则将进入第二次删除确认"),
                      QStringLiteral("第一次删除确认")))
        return false;
    return ui::askYesNo(question + QStringLiteral("\r\n\r\n（本次为第二次删除确认）\r\n\r\n"
                                                  "注意：如果按“是”，则将会立即执行删除操作！"),
                        QStringLiteral("第二次删除确认"));
}

bool FrmPkSet_initialize::runJob(const Job& job) {
    if (!confirmTwice(job.question, job.counts)) return false;
    if (!db::guard(QStringLiteral("删除数据"), job.clear)) return false;
    ui::warning(job.done, QStringLiteral("提示"));
    return true;
}

void FrmPkSet_initialize::dropCurrent(QComboBox* picker) {
    const int at = picker->currentIndex();
    if (at < 0) return;
    picker->removeItem(at);
    picker->setCurrentIndex(at < picker->count() ? at : at - 1);
}

void FrmPkSet_initialize::resetFrame(QComboBox* grade1, QComboBox* grade2, QComboBox* classes) {
    for (QComboBox* c : {grade1, grade2}) {
        c->clear();
        c->addItem(kChooseGrade);
    }
    classes->clear();
    classes->addItem(kChooseClass);
}

void FrmPkSet_initialize::dropGrade(QComboBox* used, QComboBox* other, QComboBox* classes) {
    const int at = used->currentIndex();
    dropCurrent(used);
    if (other) {
        if (at < other->count()) other->removeItem(at);
        other->setCurrentIndex(0);
    }
    if (classes) {
        classes->clear();
        classes->addItem(kChooseClass);
    }
}

void FrmPkSet_initialize::timetableSchool() {
    if (runJob({QStringLiteral("确认要删除 全校各班课表 吗 ？"), QStringLiteral("成功删除全校各班的课表"),
                [] { initialize::clearTimetable(); }}))
        resetFrame(com_find_nj_kb, com_find_nj, com_find_bj);
}

void FrmPkSet_initialize::timetableGrade() {
    int nj = 0;
    QString njmc;
    if (!chosenGrade(com_find_nj_kb, &nj, &njmc)) return;
    if (runJob({QStringLiteral("确认要删除 【%1 年级】 的课表 吗 ？").arg(njmc),
                QStringLiteral("成功删除【%1 年级】 的课表").arg(njmc), [nj] { initialize::clearTimetable(nj); }}))
        dropGrade(com_find_nj_kb, com_find_nj, com_find_bj);
}

void FrmPkSet_initialize::timetableClass() {
    int nj = 0, bj = 0;
    QString njmc;
    if (!chosenGrade(com_find_nj, &nj, &njmc) || !chosenClass(com_find_bj, &bj)) return;
    if (runJob({QStringLiteral("确认要删除 %1 的课表 吗 ？").arg(gradeClass(njmc, bj)),
                QStringLiteral("成功删除%1 的课表").arg(gradeClass(njmc, bj)),
                [nj, bj] { initialize::clearTimetable(nj, bj); }}))
        dropCurrent(com_find_bj);
}

void FrmPkSet_initialize::teachersSchool() {
    if (runJob({QStringLiteral("确认要删除 全校各班教师 吗 ？"),
                QStringLiteral("成功删除全校各班的教师\r\n\r\n"
                               "提示：为了不使课表与姓名脱节，建议再同步删除全校课表，再执行教师重导，课表重排"),
                [] { initialize::clearTeachers(); }}))
        resetFrame(com_find_nj_jsnj, com_find_nj_js, com_find_bj_js);
}

void FrmPkSet_initialize::teachersGrade() {
    int nj = 0;
    QString njmc;
    if (!chosenGrade(com_find_nj_jsnj, &nj, &njmc)) return;
    if (runJob({QStringLiteral("确认要删除 【%1 年级】 的教师 吗 ？").arg(njmc),
                QStringLiteral("成功删除【%1 年级】 的教师\r\n\r\n"
                               "提示：为了不使课表与姓名脱节，建议再同步删除该年级课表，再执行教师重导，课表重排")
                    .arg(njmc),
                [nj] { initialize::clearTeachers(nj); }}))
        dropGrade(com_find_nj_jsnj, com_find_nj_js, com_find_bj_js);
}

void FrmPkSet_initialize::teachersClass() {
    int nj = 0, bj = 0;
    QString njmc;
    if (!chosenGrade(com_find_nj_js, &nj, &njmc) || !chosenClass(com_find_bj_js, &bj)) return;
    if (!runJob({QStringLiteral("确认要删除 %1 的教师 吗 ？").arg(gradeClass(njmc, bj)),
                 QStringLiteral("成功删除%1 的教师\r\n\r\n"
                                "提示：为了不使课表与姓名脱节，建议再同步删除该班课表，再执行教师重导，课表重排")
                     .arg(gradeClass(njmc, bj)),
                 [nj, bj] { initialize::clearTeachers(nj, bj); }}))
        return;
    dropCurrent(com_find_bj_js);
    offerLessons(nj, njmc, bj);
}

void FrmPkSet_initialize::offerLessons(int nj, const QString& njmc, int bj) {
    int k = 0;
    if (!db::guard(QStringLiteral("读取课表"), [&] { k = initialize::lessons(nj, bj); }) || k <= 0) return;
    const QString rest = QStringLiteral("  %1 存在【%2 条】排课记录。\r\n\r\n"
                                        "为了避免教师名单与班级课表产生冲突，建议同步删除该班的课表，\r\n\r\n"
                                        "按“是”，则将会立即执行同步删除课表操作！")
                             .arg(gradeClass(njmc, bj))
                             .arg(k);
    if (!ui::askYesNo(QStringLiteral("警告：") + rest, QStringLiteral("删除确认"))) return;
    if (!ui::askYesNo(QStringLiteral("同步删除课表第二次确认：") + rest, QStringLiteral("同步删除课表第二次确认")))
        return;
    if (!db::guard(QStringLiteral("删除课表"), [&] { initialize::clearTimetable(nj, bj); })) return;
    ui::warning(QStringLiteral("成功同步删除课表！"), QStringLiteral("提示"));
}

void FrmPkSet_initialize::deleteAll() {
    const QString q = QStringLiteral("确认要 清空系统中所有数据 吗 ？");
    if (!ui::askYesNo(q + QStringLiteral("\r\n\r\n申明：如需要预览本软件功能，请务执行原始数据的清除操作！（清空后不能恢复，慎重！）"
                                         "\r\n\r\n注意：如果按“是”，则将进入第二次清空确认"),
                      QStringLiteral("第一次清空确认")))
        return;
    if (!ui::askYesNo(q + QStringLiteral("\r\n\r\n（本次为第二次清空确认）\r\n\r\n注意：如果按“是”，则将进入第三次清空确认！"),
                      QStringLiteral("第二次清空确认")))
        return;
    if (!ui::askYesNo(q + QStringLiteral("\r\n\r\n（本次为第三次清空确认，也是最后一次确认）\r\n\r\n"
                                         "注意：如果按“是”，则将会立即执行清空操作！"),
                      QStringLiteral("第三次清空确认")))
        return;
    if (!db::guard(QStringLiteral("清空系统中所有数据"), [] { initialize::clearAll(); })) return;
    ui::warning(QStringLiteral("成功 清空系统中所有数据，  您不必再点击本窗口中的其他删除按钮了，请关闭本窗口进行排课流程"),
                QStringLiteral("提示"));
}
