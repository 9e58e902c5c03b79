#include "filteredlist.h"

#include "db.h"
#include "gradefilter.h"
#include "livefollow.h"
#include "notice.h"
#include "reportlist.h"
#include "week.h"

#include <QHBoxLayout>
#include <QTreeWidget>
#include <QVBoxLayout>

FilteredList::FilteredList(QWidget* owner, const QString& listName, bool withClass) : owner_(owner) {
    Toolbar1 = new viewui::ViewToolBar(owner);
    Picture1 = new GradeFilter(Toolbar1, withClass);
    list = new QTreeWidget(owner);
    list->setObjectName(listName);
    Picture1->setList(list);
    picLOAD = new WaitNotice(owner);

    QObject::connect(Picture1, &GradeFilter::rebuild, list, [this] { rebuild(); });
    QObject::connect(Picture1, &GradeFilter::onlyRowSelected, list, [this] { pick(); });
    QObject::connect(list, &QTreeWidget::itemClicked, list, [this] { pick(); });
    reportlist::onKeyUp(list, [this] { pick(); });
    // Another clerk's change shows: the list is read again, and what the
    // screen shows of the class chosen.
    static const QSet<QString> followed =
        scheduling::Week::tables() + QSet<QString>{QStringLiteral("tb_banzhuren"), QStringLiteral("tbxueke")};
    live::follow(owner, followed, [this] {
        rebuild();
        if (shown) pick();
    }, QStringLiteral("刷新列表"));
}

void FilteredList::layOut(QWidget* side) {
    auto* body = new QHBoxLayout;
    if (side) body->addWidget(side);
    body->addWidget(list, 1);
    auto* all = new QVBoxLayout(owner_);
    all->setContentsMargins(4, 0, 4, 4);
    all->addWidget(Toolbar1);
    all->addLayout(body, 1);
}

void FilteredList::start(const QList<viewui::Column>& columns) {
    Toolbar1->stretch();
    Toolbar1->addWidget(Picture1);
    viewui::setupCentred(list, columns);
    Picture1->load();
}

void FilteredList::rebuild() {
    picLOAD->showNow();
    db::guard(QStringLiteral("读取列表"), [this] {
        viewui::fill(list, rows(Picture1->scope()));
        if (shown && !viewui::showClass(list, *shown)) {
            shown.reset();
            if (lost) lost();
        }
    });
    picLOAD->hide();
}

void FilteredList::pick() {
    if (list->topLevelItemCount() == 0 || !list->currentItem()) return;
    if (picked) picked();
}

void FilteredList::exportList(const std::function<void(const std::function<void()>&)>& run) {
    if (!Picture1->classInRange()) return;
    picLOAD->showNow();
    db::guard(QStringLiteral("导出"), [&] { run([this] { picLOAD->hide(); }); });
    picLOAD->hide();
}
