#include "rosterpanel.h"

#include "db.h"
#include "inputs.h"
#include "livefollow.h"
#include "reportlist.h"
#include "workbench.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <algorithm>

namespace {
const QString kNoSubject = QStringLiteral("选择学科");
}  // namespace

RosterPanel::RosterPanel(QWidget* parent, std::function<QString(int)> title, const QString& hint)
    : QGroupBox(QStringLiteral("全校教师"), parent), title_(std::move(title)), hint_(hint) {
    setObjectName(QStringLiteral("frm_lvw_alljs"));
    com_find_xk = new QComboBox(this);
    com_find_xk->setObjectName(QStringLiteral("com_find_xk"));
    txt_findjs = new QLineEdit(hint_, this);
    txt_findjs->setToolTip(QStringLiteral("查找关键词：") + hint_);
    txt_findjs->setObjectName(QStringLiteral("txt_findjs"));
    cmd_findjs = new QPushButton(QStringLiteral("重置查找"), this);
    cmd_findjs->setObjectName(QStringLiteral("cmd_findjs"));
    cmd_findjs->setAutoDefault(false);
    lvw_alljs = new QTreeWidget(this);
    lvw_alljs->setObjectName(QStringLiteral("lvw_alljs"));
    reportlist::setup(lvw_alljs, {QStringLiteral("xm_ID"), QStringLiteral("教师"), QStringLiteral("拼音"),
                                  QStringLiteral("学科")});
    for (auto [c, w] : {std::pair{1, 72}, {2, 56}, {3, 56}}) lvw_alljs->setColumnWidth(c, w);

    auto* l = new QGridLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    l->addWidget(com_find_xk, 0, 0);
    l->addWidget(cmd_findjs, 0, 1);
    l->addWidget(txt_findjs, 1, 0, 1, 2);
    l->addWidget(lvw_alljs, 2, 0, 1, 2);

    com_find_xk->installEventFilter(this);
    txt_findjs->installEventFilter(this);
    reportlist::onKeyUp(lvw_alljs, [this] { emit teacherPicked(); });
    connect(lvw_alljs, &QTreeWidget::itemClicked, this, &RosterPanel::teacherPicked);
    connect(com_find_xk, &QComboBox::activated, this, [this] { subjectFilter(); });
    connect(txt_findjs, &QLineEdit::textChanged, this, [this](const QString& t) { searchChanged(t); });
    connect(cmd_findjs, &QPushButton::clicked, this, [this] { reset(); });
    live::follow(this, {QStringLiteral("tbjsmd"), QStringLiteral("tbxueke")}, [this] { followOthers(); },
                 QStringLiteral("查找教师"));
}

void RosterPanel::load() {
    {
        const QSignalBlocker b(com_find_xk);
        com_find_xk->clear();
        com_find_xk->addItem(kNoSubject);
        com_find_xk->addItems(scheduling::subjects());
        com_find_xk->setCurrentIndex(0);
    }
    list(roster::all());
}

void RosterPanel::list(const QList<roster::Teacher>& rows) {
    fill(rows);
    emit listed();
}

void RosterPanel::fill(const QList<roster::Teacher>& rows) {
    lvw_alljs->clear();
    for (const roster::Teacher& r : rows) reportlist::add(lvw_alljs, r.id, {r.xm, r.py, r.xk});
    setTitle(title_(int(rows.size())));
}

void RosterPanel::followOthers() {
    const qint64 current = reportlist::currentId(lvw_alljs);
    const QString subject = com_find_xk->currentIndex() > 0 ? com_find_xk->currentText() : QString();
    {
        const QSignalBlocker b(com_find_xk);
        com_find_xk->clear();
        com_find_xk->addItem(kNoSubject);
        com_find_xk->addItems(scheduling::subjects());
        com_find_xk->setCurrentIndex(subject.isEmpty() ? 0 : std::max(0, com_find_xk->findText(subject)));
    }
    const QString t = txt_findjs->text();
    if (com_find_xk->currentIndex() > 0) fill(roster::ofSubject(com_find_xk->currentText()));
    else if (!t.isEmpty() && t != hint_) fill(roster::search(t));
    else fill(roster::all());
    reportlist::selectId(lvw_alljs, current);
}

void RosterPanel::showSubject(const QString& xk) {
    {
        const QSignalBlocker b(com_find_xk);
        com_find_xk->setCurrentIndex(std::max(0, com_find_xk->findText(xk)));
    }
    list(roster::ofSubject(xk));
    txt_findjs->clear();
}

bool RosterPanel::filtered() const {
    const QString t = txt_findjs->text();
    return com_find_xk->currentIndex() > 0 || (!t.isEmpty() && t != hint_);
}

void RosterPanel::resetToHint() {
    db::guard(QStringLiteral("查找教师"), [this] {
        {
            const QSignalBlocker b(txt_findjs);
            txt_findjs->setText(hint_);
        }
        selectNoSubject();
        list(roster::all());
    });
}

void RosterPanel::setHint(const QString& hint) {
    hint_ = hint;
    const QSignalBlocker b(txt_findjs);
    txt_findjs->setText(hint);
    txt_findjs->setToolTip(QStringLiteral("查找关键词：") + hint_);
}

void RosterPanel::selectNoSubject() {
    const QSignalBlocker b(com_find_xk);
    com_find_xk->setCurrentIndex(0);
}

void RosterPanel::subjectFilter() {
    db::guard(QStringLiteral("按学科查找教师"), [this] {
        if (com_find_xk->currentIndex() > 0) {
            txt_findjs->clear();
            list(roster::ofSubject(com_find_xk->currentText()));
        } else {
            list(roster::all());
        }
    });
}

void RosterPanel::searchChanged(const QString& text) {
    if (text.isEmpty()) return;
    db::guard(QStringLiteral("查找教师"), [&] {
        selectNoSubject();
        const QList<roster::Teacher> rows = roster::search(text);
        list(rows);
        if (rows.size() == 1) {
            lvw_alljs->setCurrentItem(lvw_alljs->topLevelItem(0));
            lvw_alljs->setFocus();
        }
    });
}

void RosterPanel::reset() {
    db::guard(QStringLiteral("查找教师"), [this] {
        txt_findjs->clear();
        selectNoSubject();
        list(roster::all());
    });
}

bool RosterPanel::eventFilter(QObject* watched, QEvent* event) {
    // Coming back to the window (after a message box or another program)
    // leaves the search as it is; entering a box starts afresh.
    if (!inputs::enteredByUser(event)) return QGroupBox::eventFilter(watched, event);
    if (watched == com_find_xk && com_find_xk->currentIndex() == 0) {
        db::guard(QStringLiteral("查找教师"), [this] {
            txt_findjs->clear();
            list(roster::all());
        });
    } else if (watched == txt_findjs) {
        db::guard(QStringLiteral("查找教师"), [this] {
            const bool subjectShown = com_find_xk->currentIndex() != 0;
            const bool hint = txt_findjs->text() == hint_;
            selectNoSubject();
            txt_findjs->clear();
            if (!hint || subjectShown) list(roster::all());
        });
    }
    return QGroupBox::eventFilter(watched, event);
}
