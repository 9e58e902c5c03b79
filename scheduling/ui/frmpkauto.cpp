#include "frmpkauto.h"

#include "classfinder.h"
#include "db.h"
#include "grade.h"
#include "inputs.h"
#include "prompt.h"
#include "screens.h"
#include "workbench.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

using namespace autoschedule;

namespace {

bool blocking(const QList<Problem>& problems) {
    return std::any_of(problems.begin(), problems.end(), [](const Problem& p) { return p.blocking(); });
}

const QString kAllGrades = QStringLiteral("全校所有年级");
const QString kTitle = QStringLiteral("自动排课");
const int kSeed = 20261213;  // one seed: the same school gives the same timetable

const QString kHardRules = QStringLiteral(
    "硬规则（一定遵守）：每节课由该班该学科的任课教师上；各科排满应排课时；同一时间一位教师、一个班都只上一节课；"
    "不排在教师或学科的禁止排课时间、教研活动和全校固定课上，也不超出每天排课的节数；连堂课、合班、场地容量和"
    "教师每天最多节数按下面各项设置。已经排好的课保持不动。");

QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setMinimumHeight(30);
    return b;
}

}  // namespace

FrmPkAuto* FrmPkAuto::create(QWidget* parent) {
    auto* w = new FrmPkAuto(parent);
    if (w->loaded_) return w;
    delete w;
    return nullptr;
}

FrmPkAuto::FrmPkAuto(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPkAuto"));
    setWindowTitle(kTitle);
    screens::ignoreEscape(this);
    buildLayout();
    loaded_ = load();
}

FrmPkAuto::~FrmPkAuto() {
    if (worker_.joinable()) {
        progress_.stop = true;
        worker_.join();
    }
}

void FrmPkAuto::buildLayout() {
    // Scope.
    auto* frm_fw = new QGroupBox(QStringLiteral("排课范围"), this);
    frm_fw->setObjectName(QStringLiteral("frm_fw"));
    com_find_nj = new QComboBox(frm_fw);
    com_find_nj->setObjectName(QStringLiteral("com_find_nj"));
    com_find_nj->setMinimumWidth(150);
    inputs::noTyping(com_find_nj);
    com_find_bj = new QComboBox(frm_fw);
    com_find_bj->setObjectName(QStringLiteral("com_find_bj"));
    com_find_bj->setEditable(true);
    com_find_bj->setInsertPolicy(QComboBox::NoInsert);
    com_find_bj->setCompleter(nullptr);
    com_find_bj->setMinimumWidth(80);
    inputs::digitsOnly(com_find_bj);
    lbl_fw = new QLabel(frm_fw);
    lbl_fw->setObjectName(QStringLiteral("lbl_fw"));
    lbl_fw->setStyleSheet(QStringLiteral("QLabel{color:#1a4f8b;font-weight:bold;}"));
    chk_qingchu = new QCheckBox(QStringLiteral("先清除所选范围内的课表"), frm_fw);
    chk_qingchu->setObjectName(QStringLiteral("chk_qingchu"));
    auto* scope = new QGridLayout(frm_fw);
    scope->addWidget(new QLabel(QStringLiteral("年级："), frm_fw), 0, 0);
    scope->addWidget(com_find_nj, 0, 1);
    scope->addWidget(new QLabel(QStringLiteral("班级："), frm_fw), 0, 2);
    scope->addWidget(com_find_bj, 0, 3);
    scope->addWidget(new QLabel(QStringLiteral("（班级空着为整个年级）"), frm_fw), 0, 4);
    scope->setColumnStretch(5, 1);
    scope->addWidget(lbl_fw, 1, 0, 1, 6);
    scope->addWidget(chk_qingchu, 2, 0, 1, 6);

    // Rules.
    auto* frm_gz = new QGroupBox(QStringLiteral("排课规则"), this);
    frm_gz->setObjectName(QStringLiteral("frm_gz"));
    auto* hard = new QLabel(kHardRules, frm_gz);
    hard->setObjectName(QStringLiteral("lbl_yg"));
    hard->setWordWrap(true);
    auto* rules = new QGridLayout;
    auto* softHead = new QLabel(QStringLiteral("软规则（尽量遵守，可以关闭或调整权重）"), frm_gz);
    softHead->setStyleSheet(QStringLiteral("QLabel{font-weight:bold;}"));
    rules->addWidget(softHead, 0, 0);
    rules->addWidget(new QLabel(QStringLiteral("权重"), frm_gz), 0, 1, Qt::AlignCenter);
    rules->addWidget(new QLabel(QStringLiteral("违反次数"), frm_gz), 0, 2, Qt::AlignCenter);
    for (int r = 0; r < kRules; ++r) {
        chk_gz[r] = new QCheckBox(QStringLiteral("%1. %2").arg(asText(r + 1), asText(ruleText(Rule(r)))), frm_gz);
        chk_gz[r]->setObjectName(QStringLiteral("chk_gz_%1").arg(r + 1));
        txt_qz[r] = new QSpinBox(frm_gz);
        txt_qz[r]->setObjectName(QStringLiteral("txt_qz_%1").arg(r + 1));
        txt_qz[r]->setRange(1, kMaxWeight);
        txt_qz[r]->setMinimumWidth(64);
        lbl_wf[r] = new QLabel(QStringLiteral("—"), frm_gz);
        lbl_wf[r]->setObjectName(QStringLiteral("lbl_wf_%1").arg(r + 1));
        lbl_wf[r]->setAlignment(Qt::AlignCenter);
        lbl_wf[r]->setMinimumWidth(70);
        rules->addWidget(chk_gz[r], r + 1, 0);
        rules->addWidget(txt_qz[r], r + 1, 1);
        rules->addWidget(lbl_wf[r], r + 1, 2);
        connect(chk_gz[r], &QCheckBox::toggled, this, [this] { showRuleBoxes(); });
    }
    chk_yg = new QCheckBox(QStringLiteral("作为硬规则"), frm_gz);
    chk_yg->setObjectName(QStringLiteral("chk_yg_%1").arg(int(NoGap) + 1));
    chk_yg->setToolTip(QStringLiteral("勾选：一定不留空节（因禁止排课时间等排不开的除外，这时空节尽量少）；"
                                      "不勾选：按权重与其他规则一起权衡"));
    rules->addWidget(chk_yg, int(NoGap) + 1, 3);
    connect(chk_yg, &QCheckBox::toggled, this, [this] { showRuleBoxes(); });
    rules->setColumnStretch(0, 1);
    lbl_zl = new QLabel(frm_gz);
    lbl_zl->setObjectName(QStringLiteral("lbl_zl"));
    lbl_zl->setText(QStringLiteral("质量分：违反次数 × 权重 之和，越小越好"));
    txt_sj = new QSpinBox(frm_gz);
    txt_sj->setObjectName(QStringLiteral("txt_sj"));
    txt_sj->setRange(1, 600);
    txt_sj->setValue(30);
    txt_sj->setSuffix(QStringLiteral(" 秒"));
    cmd_default = button(QStringLiteral("cmd_default"), QStringLiteral("恢复默认规则"), frm_gz);
    auto* limit = new QHBoxLayout;
    limit->addWidget(new QLabel(QStringLiteral("排课时间上限："), frm_gz));
    limit->addWidget(txt_sj);
    limit->addStretch(1);
    limit->addWidget(cmd_default);
    // The school's own rules, each set in its screen.
    auto* others = new QHBoxLayout;
    others->addWidget(new QLabel(QStringLiteral("其他规则："), frm_gz));
    for (const auto& [name, item, text] : {std::tuple{"cmd_liantang", "munPkLiantang", "连堂课设置"},
                                          std::tuple{"cmd_heban", "munPkHeban", "合班设置"},
                                          std::tuple{"cmd_changdi", "munPkChangdi", "场地设置"},
                                          std::tuple{"cmd_jiaoshi", "munPkJiaoshi", "教师课时与教研活动"}}) {
        QPushButton* b = button(QString::fromLatin1(name), QString::fromUtf8(text), frm_gz);
        const QString screen = QString::fromLatin1(item);
        b->setEnabled(screens::has(screen));
        connect(b, &QPushButton::clicked, this, [this, screen] { screens::open(screen, this); });
        others->addWidget(b);
    }
    others->addStretch(1);
    auto* gz = new QVBoxLayout(frm_gz);
    gz->addWidget(hard);
    gz->addLayout(rules);
    gz->addWidget(lbl_zl);
    gz->addLayout(others);
    gz->addLayout(limit);

    // Progress and commands.
    auto* frm_jd = new QGroupBox(QStringLiteral("自动排课"), this);
    frm_jd->setObjectName(QStringLiteral("frm_jd"));
    ProgressBar1 = new QProgressBar(frm_jd);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    ProgressBar1->setFormat(QStringLiteral("%v / %m"));
    lbl_jd = new QLabel(QStringLiteral("选好范围和规则后，按“开始自动排课”。"), frm_jd);
    lbl_jd->setObjectName(QStringLiteral("lbl_jd"));
    cmd_check = button(QStringLiteral("cmd_check"), QStringLiteral("检 查"), frm_jd);
    cmd_start = button(QStringLiteral("cmd_start"), QStringLiteral("开始自动排课"), frm_jd);
    cmd_stop = button(QStringLiteral("cmd_stop"), QStringLiteral("停止"), frm_jd);
    cmd_undo = button(QStringLiteral("cmd_undo"), QStringLiteral("撤销本次自动排课"), frm_jd);
    cmd_paike = button(QStringLiteral("cmd_paike"), QStringLiteral("到排课窗口查看"), frm_jd);
    cmd_start->setStyleSheet(QStringLiteral("QPushButton{font-weight:bold;}"));
    auto* commands = new QHBoxLayout;
    for (QPushButton* b : {cmd_check, cmd_start, cmd_stop, cmd_undo, cmd_paike}) commands->addWidget(b);
    auto* jd = new QVBoxLayout(frm_jd);
    jd->addWidget(ProgressBar1);
    jd->addWidget(lbl_jd);
    jd->addLayout(commands);

    // The check's two lists.
    auto list = [this](const char* name, const QString& title, QGroupBox** frame) {
        *frame = new QGroupBox(title, this);
        (*frame)->setObjectName(QString::fromLatin1(name).replace(QStringLiteral("lst"), QStringLiteral("frm")));
        auto* l = new QListWidget(*frame);
        l->setObjectName(QString::fromLatin1(name));
        l->setWordWrap(true);
        l->setAlternatingRowColors(true);
        l->setMinimumHeight(110);
        auto* v = new QVBoxLayout(*frame);
        v->addWidget(l);
        return l;
    };
    lst_yy = list("lst_yy", QStringLiteral("无法排完的原因"), &frm_yy);
    lst_ts = list("lst_ts", QStringLiteral("提示"), &frm_ts);

    // Check and result.
    auto* frm_jg = new QGroupBox(QStringLiteral("检查与结果"), this);
    frm_jg->setObjectName(QStringLiteral("frm_jg"));
    txt_report = new QPlainTextEdit(frm_jg);
    txt_report->setObjectName(QStringLiteral("txt_report"));
    txt_report->setReadOnly(true);
    txt_report->setMinimumWidth(420);
    txt_report->setPlainText(QStringLiteral(
        "按“检查”可先看看所选范围内还要排多少节课，有哪些原因会使一些课排不下（列在“无法排完的原因”中），"
        "以及值得知道的情况（列在“提示”中，不会因此少排课）。\n\n"
        "自动排课只排各班各科还差的课，已经排好的课（例如先手工排好的课）保持不动；"
        "勾选“先清除所选范围内的课表”则整个范围重新排。\n\n"
        "排好后可以到排课窗口查看和微调；对结果不满意时，可以按“撤销本次自动排课”恢复原来的课表。"));
    auto* jg = new QVBoxLayout(frm_jg);
    jg->addWidget(txt_report);

    auto* left = new QVBoxLayout;
    left->addWidget(frm_fw);
    left->addWidget(frm_gz);
    left->addWidget(frm_jd);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(frm_yy, 2);
    right->addWidget(frm_ts, 2);
    right->addWidget(frm_jg, 3);
    auto* all = new QHBoxLayout(this);
    all->addLayout(left, 3);
    all->addLayout(right, 2);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &FrmPkAuto::poll);
    connect(com_find_nj, &QComboBox::currentIndexChanged, this, &FrmPkAuto::gradeChosen);
    connect(com_find_bj, &QComboBox::currentTextChanged, this, &FrmPkAuto::showScope);
    connect(cmd_default, &QPushButton::clicked, this, [this] { showSettings(defaultSettings()); });
    connect(cmd_check, &QPushButton::clicked, this, &FrmPkAuto::checkOnly);
    connect(cmd_start, &QPushButton::clicked, this, &FrmPkAuto::start);
    connect(cmd_stop, &QPushButton::clicked, this, &FrmPkAuto::stop);
    connect(cmd_undo, &QPushButton::clicked, this, &FrmPkAuto::undoLast);
    connect(cmd_paike, &QPushButton::clicked, this, [this] { screens::open(QStringLiteral("munPaike"), this); });
}

bool FrmPkAuto::load() {
    if (!screens::requireGrades()) return false;
    db::guard(QStringLiteral("读取年级和排课规则"), [this] {
        inputs::fillGrades(com_find_nj, {kAllGrades});
        showSettings(loadSettings());
    });
    com_find_nj->setCurrentIndex(0);
    gradeChosen();
    setRunning(false);
    screens::fitToScreen(this, 1120);
    return true;
}

// ---- scope -------------------------------------------------------------------

void FrmPkAuto::gradeChosen() {
    maxClass_ = 0;
    com_find_bj->clear();
    QString nj, njmc;
    if (com_find_nj->currentIndex() > 0 && grade::parse(com_find_nj->currentText(), &nj, &njmc)) {
        db::guard(QStringLiteral("读取年级"), [&] {
            if (const auto g = scheduling::findGrade(nj)) maxClass_ = g->bjn;
        });
        com_find_bj->addItem(QString());
        for (int bj = 1; bj <= maxClass_; ++bj) com_find_bj->addItem(QString::number(bj));
    }
    com_find_bj->setEnabled(com_find_nj->currentIndex() > 0 && !running());
    com_find_bj->setCurrentIndex(-1);
    com_find_bj->setEditText(QString());
    showScope();
}

void FrmPkAuto::showScope() {
    QString nj, njmc;
    const QString bj = com_find_bj->currentText().trimmed();
    if (com_find_nj->currentIndex() <= 0 || !grade::parse(com_find_nj->currentText(), &nj, &njmc))
        lbl_fw->setText(QStringLiteral("范围：全校各班"));
    else if (bj.isEmpty())
        lbl_fw->setText(QStringLiteral("范围：%1（共 %2 个班）").arg(asText(scopeText({nj.toInt(), njmc, 0})), asText(maxClass_)));
    else
        lbl_fw->setText(QStringLiteral("范围：%1").arg(scopeText({nj.toInt(), njmc, bj.toInt()})));
}

bool FrmPkAuto::chosenScope(Scope* scope) {
    *scope = Scope{};
    QString nj, njmc;
    if (com_find_nj->currentIndex() <= 0 || !grade::parse(com_find_nj->currentText(), &nj, &njmc)) return true;
    scope->nj = nj.toInt();
    scope->njmc = njmc;
    const QString bj = com_find_bj->currentText().trimmed();
    if (bj.isEmpty()) return true;
    bool number = false;
    const int n = bj.toInt(&number);
    if (!number || n < 1 || n > maxClass_) {
        com_find_bj->setFocus();
        ui::warning(ClassFinder::outOfRangeText(maxClass_), QStringLiteral("警告"));
        return false;
    }
    scope->bj = n;
    return true;
}

bool FrmPkAuto::confirmClearing(const Scope& scope) {
    const QString what = scope.nj == 0 ? QStringLiteral("全校各班") : scopeText(scope);
    const QString q = QStringLiteral("确认要先删除 %1 的课表，再自动排课 吗 ？").arg(what);
    int locked = 0;
    db::guard(QStringLiteral("读取锁定的课"), [&] { locked = lockedIn(scope); });
    const QString kept = locked ? QStringLiteral("\r\n\r\n锁定的 %1 节课不删除，保留在原位置。").arg(locked) : QString();
    if (!ui::askYesNo(q + kept + QStringLiteral("\r\n\r\n（删除的课可以用“撤销本次自动排课”恢复，之后再改动了课表就不能恢复了，慎重！）"
                                         "\r\n\r\n注意：如果按“是”，则将进入第二次删除确认"),
                      QStringLiteral("第一次删除确认")))
        return false;
    return ui::askYesNo(q + QStringLiteral("\r\n\r\n（本次为第二次删除确认）\r\n\r\n"
                                           "注意：如果按“是”，则将开始自动排课，排好保存时删除原有的课表！"),
                        QStringLiteral("第二次删除确认"));
}

// ---- rules -------------------------------------------------------------------

Settings FrmPkAuto::shownSettings() const {
    Settings s;
    for (int r = 0; r < kRules; ++r) s[r] = {chk_gz[r]->isChecked(), txt_qz[r]->value(), r == NoGap && chk_yg->isChecked()};
    return s;
}

void FrmPkAuto::showSettings(const Settings& s) {
    for (int r = 0; r < kRules; ++r) {
        chk_gz[r]->setChecked(s[r].on);
        txt_qz[r]->setValue(s[r].weight);
    }
    chk_yg->setChecked(s[NoGap].hard);
    showRuleBoxes();
}

void FrmPkAuto::showRuleBoxes() {
    const bool idle = !running();
    for (int r = 0; r < kRules; ++r) {
        chk_gz[r]->setEnabled(idle);
        txt_qz[r]->setEnabled(idle && chk_gz[r]->isChecked() && !(r == NoGap && chk_yg->isChecked()));
    }
    chk_yg->setEnabled(idle && chk_gz[NoGap]->isChecked());
}

void FrmPkAuto::showBroken(const Quality* q) {
    for (int r = 0; r < kRules; ++r)
        lbl_wf[r]->setText(!q ? QStringLiteral("—") : !settings_[r].on ? QStringLiteral("未启用")
                                                                        : QString::number(q->broken[r]));
    lbl_wf[NoGap]->setToolTip(q ? QStringLiteral("空节 %1 个，在 %2 个班级的天里").arg(q->broken[NoGap]).arg(q->gapDays) : QString());
    lbl_zl->setText(!q ? QStringLiteral("质量分：违反次数 × 权重 之和，越小越好")
                       : QStringLiteral("质量分：%1（违反次数 × 权重 之和，越小越好）").arg(q->score));
}

// ---- the check ---------------------------------------------------------------

QString FrmPkAuto::problemsText(const QList<Problem>& problems) const {
    QStringList t;
    int n = 0;
    for (const Problem& p : problems)
        if (p.blocking()) t << QStringLiteral("%1. %2").arg(asText(++n), asText(p.text));
    return t.join(u'\n');
}

void FrmPkAuto::showProblems(const QList<Problem>& problems) {
    lst_yy->clear();
    lst_ts->clear();
    for (const Problem& p : problems) (p.blocking() ? lst_yy : lst_ts)->addItem(p.text);
    frm_yy->setTitle(QStringLiteral("无法排完的原因（%1）").arg(lst_yy->count()));
    frm_ts->setTitle(QStringLiteral("提示（%1）").arg(lst_ts->count()));
}

void FrmPkAuto::checkOnly() {
    Scope scope;
    if (!chosenScope(&scope)) return;
    settings_ = shownSettings();
    db::guard(QStringLiteral("检查"), [&] {
        const Input in = read(scope, chk_qingchu->isChecked());
        const QList<Problem> problems = check(in, settings_);
        showProblems(problems);
        // The rules' figures of the timetable as it stands (nothing added yet).
        Solution none;
        none.lessonEvent.assign(size_t(needed(in)), 0);
        none.where.assign(none.lessonEvent.size(), -1);
        const Quality q = evaluate(in.model, none, weightsOf(settings_));
        showBroken(&q);
        const int blocking = lst_yy->count();
        ProgressBar1->setRange(0, std::max(1, needed(in)));
        ProgressBar1->setValue(0);
        lbl_jd->setText(QStringLiteral("检查完毕：还要排 %1 节课。").arg(needed(in)));
        QString t = QStringLiteral("检查结果：%1，%2还要排 %3 节课。\n\n")
                        .arg(asText(scopeText(scope)), asText(in.clearFirst ? QStringLiteral("清除原有的课表后") : QString()), asText(needed(in)));
        t += blocking ? QStringLiteral("发现 %1 个使课排不下的原因，见“无法排完的原因”。").arg(blocking)
                      : QStringLiteral("没有发现使课排不下的原因。");
        if (lst_ts->count()) t += QStringLiteral("\n另有 %1 条提示，见“提示”（不会因此少排课）。").arg(lst_ts->count());
        t += QStringLiteral("\n\n各条规则的违反次数为目前课表（不含还要排的课）的情况。");
        txt_report->setPlainText(t);
    });
}

// ---- the run -----------------------------------------------------------------

void FrmPkAuto::start() {
    if (running()) return;
    Scope scope;
    if (!chosenScope(&scope)) return;
    const bool clearing = chk_qingchu->isChecked();
    if (clearing && !confirmClearing(scope)) return;
    settings_ = shownSettings();
    if (!db::guard(QStringLiteral("保存排课规则"), [this] { saveSettings(settings_); })) return;
    auto in = std::make_unique<Input>();
    if (!db::guard(QStringLiteral("读取课表"), [&] { *in = read(scope, clearing); })) return;
    problems_ = check(*in, settings_);
    showProblems(problems_);
    const int need = needed(*in);
    QString head = QStringLiteral("%1：还要排 %2 节课。").arg(asText(scopeText(scope)), asText(need));
    const int blocking = lst_yy->count();
    if (blocking) head += QStringLiteral("\n\n检查发现 %1 个使课排不下的原因：\n").arg(blocking) + problemsText(problems_);
    txt_report->setPlainText(head);
    if (need == 0) {
        ui::warning(QStringLiteral("所选范围内的课已经排满，没有需要自动排的课。"), QStringLiteral("提示"));
        return;
    }
    if (blocking) {
        QStringList first;
        for (const Problem& p : problems_)
            if (p.blocking() && first.size() < 5) first << p.text;
        if (blocking > 5) first << QStringLiteral("……（共 %1 个，详见“无法排完的原因”）").arg(blocking);
        if (!ui::askYesNo(QStringLiteral("检查发现以下问题，有些课可能排不下：\r\n\r\n") + first.join(QStringLiteral("\r\n")) +
                              QStringLiteral("\r\n\r\n是否继续，先排能排的课？"),
                          kTitle))
            return;
    }

    input_ = std::move(in);
    Options o = optionsOf(settings_);
    o.seed = kSeed;
    o.seconds = txt_sj->value();
    progress_.stop = false;
    progress_.needed = need;
    progress_.placed = 0;
    progress_.score = -1;
    done_ = false;
    stopAsked_ = false;
    showBroken(nullptr);
    ProgressBar1->setRange(0, need);
    ProgressBar1->setValue(0);
    lbl_jd->setText(progressText(0, need, -1));
    setRunning(true);
    clock_.start();
    worker_ = std::thread([this, o] {
        result_ = solve(input_->model, o, &progress_);
        settleHalves(*input_, result_);
        done_ = true;
    });
    Timer1->start();
}

void FrmPkAuto::stop() {
    if (!running()) return;
    stopAsked_ = true;
    progress_.stop = true;
    cmd_stop->setEnabled(false);
    lbl_jd->setText(lbl_jd->text() + QStringLiteral("　正在停止……"));
}

QString FrmPkAuto::progressText(int placed, int needed, int score) const {
    return QStringLiteral("已排 %1 / %2 节课　　质量分：%3　　用时 %4 秒")
        .arg(asText(placed), asText(needed), asText(score < 0 ? QStringLiteral("—") : QString::number(score)), asText(QString::number(clock_.isValid() ? clock_.elapsed() / 1000.0 : 0.0, 'f', 1)));
}

void FrmPkAuto::poll() {
    const int placed = progress_.placed, needed = progress_.needed;
    ProgressBar1->setValue(std::min(placed, needed));
    if (!stopAsked_) lbl_jd->setText(progressText(placed, needed, progress_.score));
    if (done_) finish();
}

void FrmPkAuto::finish() {
    Timer1->stop();
    worker_.join();
    setRunning(false);
    const Solution s = std::move(result_);
    const Input& in = *input_;
    const int need = needed(in);
    ProgressBar1->setValue(s.placed);
    lbl_jd->setText(progressText(s.placed, need, progress_.score));
    const Quality q = evaluate(in.model, s, weightsOf(settings_));
    if (stopAsked_ &&
        !ui::askYesNo(QStringLiteral("已停止自动排课。\r\n\r\n目前最好的结果：已排 %1 / %2 节课，质量分 %3。\r\n\r\n"
                                     "按“是”保存这个结果，按“否”放弃（课表不变）。")
                          .arg(asText(s.placed), asText(need), asText(q.score)),
                      QStringLiteral("停止自动排课"))) {
        txt_report->appendPlainText(QStringLiteral("\n已放弃本次自动排课的结果，课表没有改变。"));
        input_.reset();
        return;
    }
    Run run;
    QString why;
    bool written = false;
    if (!db::guard(QStringLiteral("保存自动排课的结果"), [&] { written = write(in, s, &run, &why); })) {
        txt_report->appendPlainText(QStringLiteral("\n保存失败，课表没有改变。"));
        input_.reset();
        return;
    }
    if (!written) {
        txt_report->appendPlainText(QStringLiteral("\n") + why);
        ui::warning(why, QStringLiteral("提示"));
        input_.reset();
        return;
    }
    lastRun() = run;
    QString text = QStringLiteral("自动排课完成%1。\n").arg(s.stopped ? QStringLiteral("（按“停止”结束）")
                                                              : s.timedOut ? QStringLiteral("（到了时间上限）")
                                                                           : QString()) +
                   summary(in, s, q, settings_, unplaced(in, s, problems_));
    QStringList broken;
    db::guard(QStringLiteral("检查课表"), [&] { broken = breachLines(in.scope); });
    text += broken.isEmpty()
                ? QStringLiteral("\n\n硬规则检查：所选范围内的课表没有违反硬规则。")
                : QStringLiteral("\n\n硬规则检查：所选范围内的课表有 %1 处不符合硬规则（多是原有的课）：\n  ").arg(broken.size()) +
                      broken.join(QStringLiteral("\n  "));
    if (blocking(problems_)) text += QStringLiteral("\n\n排课前检查发现的使课排不下的原因：\n") + problemsText(problems_);
    txt_report->setPlainText(text);
    showBroken(&q);
    cmd_undo->setEnabled(true);
    input_.reset();
    ui::warning(QStringLiteral("自动排课完成！\r\n\r\n已排 %1 节课，未排 %2 节。").arg(asText(s.placed), asText(need - s.placed)),
                QStringLiteral("提示"));
}

void FrmPkAuto::undoLast() {
    if (running()) return;
    QString refusal;
    if (!db::guard(QStringLiteral("撤销自动排课"), [&] { refusal = undoRefusal(lastRun()); })) return;
    if (!refusal.isEmpty()) {
        ui::warning(refusal, QStringLiteral("提示"));
        return;
    }
    const Run& run = lastRun();
    QString q = QStringLiteral("确认要撤销本次自动排课吗？\r\n\r\n将删除本次自动排的 %1 节课").arg(run.inserted.size());
    if (!run.cleared.isEmpty()) q += QStringLiteral("，并恢复排课前清除的 %1 节课").arg(run.cleared.size());
    if (!ui::askYesNo(q + QStringLiteral("。"), QStringLiteral("提示"))) return;
    QString why;
    bool undone = false;
    if (!db::guard(QStringLiteral("撤销自动排课"), [&] { undone = undo(lastRun(), &why); })) return;
    if (!undone) {
        ui::warning(why, QStringLiteral("提示"));
        return;
    }
    cmd_undo->setEnabled(false);
    showBroken(nullptr);
    txt_report->appendPlainText(QStringLiteral("\n已撤销本次自动排课，课表恢复到自动排课之前。"));
    ui::warning(QStringLiteral("已撤销本次自动排课。"), QStringLiteral("提示"));
}

void FrmPkAuto::setRunning(bool on) {
    running_ = on;
    showRuleBoxes();
    for (QWidget* w : std::initializer_list<QWidget*>{com_find_nj, chk_qingchu, txt_sj, cmd_default, cmd_check,
                                                      cmd_start, cmd_paike})
        w->setEnabled(!on);
    com_find_bj->setEnabled(!on && com_find_nj->currentIndex() > 0);
    cmd_stop->setEnabled(on);
    cmd_undo->setEnabled(!on && !lastRun().empty());
}

void FrmPkAuto::closeEvent(QCloseEvent* e) {
    if (running()) {
        if (!ui::askYesNo(QStringLiteral("正在自动排课，确认要停止并放弃本次的结果吗？"), QStringLiteral("提示"))) {
            e->ignore();
            return;
        }
        Timer1->stop();
        progress_.stop = true;
        worker_.join();
        setRunning(false);
        input_.reset();
    }
    QDialog::closeEvent(e);
}
