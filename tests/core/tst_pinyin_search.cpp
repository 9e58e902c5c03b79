// Finding a teacher by the initials of a name beyond GB2312's first level,
// typed into the workbench's search box.
#include "appcontext.h"
#include "db.h"
#include "frmpaike.h"
#include "startup.h"
#include "testkit.h"
#include "uikit.h"

#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

class PinyinSearch : public QObject {
    Q_OBJECT
private slots:
    void findsByInitials_data();
    void findsByInitials();
};

void PinyinSearch::findsByInitials_data() {
    QTest::addColumn<bool>("olderDatabase");
    QTest::newRow("new database") << false;
    QTest::newRow("initials stored the old way") << true;
}

void PinyinSearch::findsByInitials() {
    QFETCH(bool, olderDatabase);
    FakeUi fake;
    TempSchool school;
    school.grade(1, "高一", 2);
    school.subject("语文", 1);
    school.subject("数学", 2);
    for (auto [xm, xk] : {std::pair{"张琪", "语文"}, {"张三", "数学"}, {"李婷", "数学"}, {"赵奇", "语文"}})
        school.teacher(xm, xk);
    school.assign(1, 1, "语文", "张琪");
    std::unique_ptr<startup::Instance> instance;
    if (olderDatabase) {
        // As an earlier version stored them; opening the database mends them.
        db::exec("update tbjsmd set py='ZZ' where xm='张琪'");
        db::exec("update tbjsmd set py='LZ' where xm='李婷'");
        setSchemaVersion(0);
        db::close();
        instance = startup::run();
        QVERIFY(instance);
    }
    std::unique_ptr<FrmPaike> w(FrmPaike::create());
    QVERIFY(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto* find = child<QLineEdit>(w.get(), "txt_findjs");
    auto* list = child<QTreeWidget>(w.get(), "lvw_alljs");
    auto names = [&] {
        QStringList n;
        for (int i = 0; i < list->topLevelItemCount(); ++i) n << list->topLevelItem(i)->text(1);
        return n;
    };
    QTest::mouseClick(find, Qt::LeftButton);
    QTest::keyClicks(find, "zq");
    QCOMPARE(names(), (QStringList{"张琪", "赵奇"}));
    find->selectAll();
    QTest::keyClicks(find, "LT");
    QCOMPARE(names(), QStringList{"李婷"});
    QVERIFY(fake.shown.isEmpty());
}

QTEST_MAIN(PinyinSearch)
#include "tst_pinyin_search.moc"
