// 学生选科 and 教学班编排 driven as the clerk does: the grade marked as
// walking, the choices imported from a workbook (refused whole while a row is
// wrong), groups formed, a student moved, a teacher refused twice in a block,
// the groups saved and their rosters exported and read back.
#include "choiceimport.h"
#include "db.h"
#include "forming.h"
#include "prompt.h"
#include "publishkit.h"
#include "registerscreens.h"
#include "screens.h"
#include "store.h"
#include "testkit.h"
#include "uikit.h"
#include "xlsx.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace zouban;
using xlsx::Value;

class ZoubanScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerZoubanScreens(); }
    void choicesImportedWholeOrNotAtAll();
    void groupsFormedEditedAndSaved();
    void rosterPdfReadBack();
};

namespace {

void school(TempSchool& s) {
    s.grade(1, "高一", 4);
    s.subjects({"语文", "数学", "英语", "物理", "历史", "化学", "生物", "政治", "地理"});
    const QStringList walking{"物理", "历史", "化学", "生物", "政治", "地理"};
    for (int bj = 1; bj <= 4; ++bj)
        for (const QString& xk : walking) s.assign(1, bj, xk, xk + QString::number((bj + 1) / 2));
    s.shipTemplates();
}

// A workbook of the choices: 学号, 姓名, 行政班, 首选, 再选1, 再选2.
QString workbook(const QString& dir, const QList<QStringList>& rows) {
    xlsx::Workbook book = xlsx::Workbook::create();
    const QStringList headers = templateHeaders(Model::FirstPlusTwo);
    for (int c = 0; c < headers.size(); ++c) book.set(1, c + 1, Value(headers[c]));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) book.set(r + 2, c + 1, Value(rows[r][c]));
    const QString path = dir + QStringLiteral("/选科%1.xlsx").arg(rows.size());
    QFile::remove(path);
    if (!book.save(path)) qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Chooses a file and imports it in the import window that cmd_import opens.
QString importThrough(QWidget* screen, FakeUi& fake, const QString& path) {
    QString remark;
    fake.answerFiles({path});
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) return;
        QTest::mouseClick(child<QPushButton>(w, "cmd_sel_xls"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(w, "cmd_daoru"), Qt::LeftButton);
        remark = child<QPlainTextEdit>(w, "txt_remark")->toPlainText();
        w->close();
    });
    QTest::mouseClick(child<QPushButton>(screen, "cmd_import"), Qt::LeftButton);
    return remark;
}

QTreeWidgetItem* groupItem(QTreeWidget* list, const std::function<bool(QTreeWidgetItem*)>& want) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        for (int j = 0; j < list->topLevelItem(i)->childCount(); ++j)
            if (want(list->topLevelItem(i)->child(j))) return list->topLevelItem(i)->child(j);
    return nullptr;
}

void clickItem(QTreeWidget* list, QTreeWidgetItem* item) {
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

}  // namespace

void ZoubanScreens::choicesImportedWholeOrNotAtAll() {
    TempSchool s;
    school(s);
    FakeUi fake;
    std::unique_ptr<QWidget> w(screens::make(QStringLiteral("munZb_xuanke"), nullptr));
    w->show();
    chooseItem(child<QComboBox>(w.get(), "com_nj"), "1 . 高一");
    QVERIFY(!child<QPushButton>(w.get(), "cmd_import")->isEnabled());
    QTest::mouseClick(child<QCheckBox>(w.get(), "chk_zb"), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(countRows("select count(*) from tb_zb_nj where nj=1"), 1);
    QVERIFY(child<QPushButton>(w.get(), "cmd_import")->isEnabled());

    // One wrong row among good ones: every problem listed, nothing written.
    QList<QStringList> rows;
    for (int i = 0; i < 40; ++i) {
        static const QStringList combos[] = {{"物理", "化学", "生物"}, {"物理", "化学", "地理"}, {"历史", "政治", "地理"}};
        rows << QStringList{QString::number(1000 + i), QStringLiteral("学生%1").arg(i), QString::number(1 + i % 4)} + combos[i % 3];
    }
    QList<QStringList> bad = rows;
    bad[5][2] = "9";        // no class 9
    bad[7][4] = "历史";     // 物理 and 历史
    QString remark = importThrough(w.get(), fake, workbook(s.dir(), bad));
    QVERIFY2(remark.contains("导入失败") && remark.contains("C7：") && remark.contains("D9："), qPrintable(remark));
    QCOMPARE(countRows("select count(*) from tb_zb_xs"), 0);

    remark = importThrough(w.get(), fake, workbook(s.dir(), rows));
    QVERIFY2(remark.contains("40 名学生"), qPrintable(remark));
    QCOMPARE(countRows("select count(*) from tb_zb_xs where nj=1"), 40);
    QCOMPARE(countRows("select count(*) from tb_zb_xk"), 120);
    // The count per combination, largest first.
    auto* combos = child<QTreeWidget>(w.get(), "lvw_zh");
    QCOMPARE(combos->topLevelItemCount(), 3);
    QCOMPARE(combos->topLevelItem(0)->text(3), QString("14"));
    QCOMPARE(child<QTreeWidget>(w.get(), "lvw_xs")->topLevelItemCount(), 40);
}

void ZoubanScreens::groupsFormedEditedAndSaved() {
    TempSchool s;
    school(s);
    Settings o;
    o.capacity = 20;
    o.otherWalks = false;
    store::saveGradeSettings(1, o);
    QList<Student> students;
    for (int i = 0; i < 120; ++i) {
        static const QStringList combos[] = {{"物理", "化学", "生物"}, {"物理", "化学", "地理"}, {"历史", "政治", "地理"}, {"物理", "生物", "政治"}};
        students.append({QString::number(2000 + i), QStringLiteral("学生%1").arg(i), 1 + i % 4, combos[i % 4], {}});
    }
    store::replaceStudents(1, students);

    FakeUi fake;
    std::unique_ptr<QWidget> w(screens::make(QStringLiteral("munZb_bianpai"), nullptr));
    w->show();
    QCOMPARE(child<QComboBox>(w.get(), "com_nj")->currentText(), QString("1 . 高一"));
    QTest::mouseClick(child<QPushButton>(w.get(), "cmd_form"), Qt::LeftButton);
    auto* groups = child<QTreeWidget>(w.get(), "lvw_jxb");
    QVERIFY(groups->topLevelItemCount() >= 3);
    QVERIFY(child<QPlainTextEdit>(w.get(), "txt_report")->toPlainText().contains("个时段"));

    // 物理 has 90 students in groups of at most 20: some block holds two of its groups.
    QTreeWidgetItem* physics = nullptr;
    for (int i = 0; i < groups->topLevelItemCount() && !physics; ++i) {
        QTreeWidgetItem* block = groups->topLevelItem(i);
        int n = 0;
        for (int j = 0; j < block->childCount(); ++j) n += block->child(j)->text(0).startsWith("物理") ? 1 : 0;
        for (int j = 0; j < block->childCount() && n >= 2; ++j)
            if (block->child(j)->text(0).startsWith("物理")) physics = block->child(j);
    }
    QVERIFY(physics);
    const int before = physics->text(1).toInt();
    const QString name = physics->text(0);
    clickItem(groups, physics);
    auto* members = child<QTreeWidget>(w.get(), "lvw_xs");
    QCOMPARE(members->topLevelItemCount(), before);
    QTest::mouseClick(members->viewport(), Qt::LeftButton, {}, members->visualItemRect(members->topLevelItem(0)).center());
    auto* to = child<QComboBox>(w.get(), "com_to");
    QVERIFY(to->count() >= 1);
    const int shown = int(fake.shown.size());
    QTest::mouseClick(child<QPushButton>(w.get(), "cmd_move"), Qt::LeftButton);
    const int moved = int(fake.shown.size()) > shown ? -1 : 1;  // refused only when the other group is full
    QTreeWidgetItem* again = groupItem(groups, [&](QTreeWidgetItem* i) { return i->text(0) == name; });
    QVERIFY(again);
    if (moved > 0) QCOMPARE(again->text(1).toInt(), before - 1);

    // Its teacher also for another group of the same block: refused, named.
    clickItem(groups, again);
    const QString teacher = again->text(2);
    QVERIFY(!teacher.isEmpty());
    QTreeWidgetItem* other = nullptr;
    for (int j = 0; j < again->parent()->childCount(); ++j)
        if (again->parent()->child(j) != again) other = again->parent()->child(j);
    clickItem(groups, other);
    chooseItem(child<QComboBox>(w.get(), "com_js"), "");
    auto* teachers = child<QComboBox>(w.get(), "com_js");
    teachers->addItem(teacher);  // as if the grade had them teach it too
    chooseItem(teachers, teacher);
    QTest::mouseClick(child<QPushButton>(w.get(), "cmd_setjs"), Qt::LeftButton);
    QVERIFY2(fake.last().text.contains("同一时段不能再教"), qPrintable(fake.last().text));

    // Saved, then the rosters exported and read back.
    QTest::mouseClick(child<QPushButton>(w.get(), "cmd_save"), Qt::LeftButton);
    const QList<Group> saved = store::groups(1);
    QVERIFY(!saved.isEmpty());
    QVERIFY(audit(students, o, saved).isEmpty());
    fake.answerSaved({ui::Answer::Ok});
    QTest::mouseClick(child<QPushButton>(w.get(), "cmd_roster"), Qt::LeftButton);
    QDir out(s.outputDir());
    const QStringList files = out.entryList({"教学班名单*.xlsx"});
    QCOMPARE(files.size(), 1);
    const auto book = xlsx::read(out.filePath(files.first()));
    QVERIFY(book);
    const xlsx::Sheet& sheet = book->sheets.first();
    int rowsRead = 0;
    for (int r = 3; sheet.cell(r, 6).type() != Value::Type::Empty; ++r) {
        const QString number = sheet.cell(r, 6).text();
        const QString group = sheet.cell(r, 1).text();
        bool found = false;
        for (const Group& g : saved)
            if (g.name() == group && g.members.contains(number)) found = true;
        QVERIFY2(found, qPrintable(group + " " + number));
        ++rowsRead;
    }
    int members2 = 0;
    for (const Group& g : saved) members2 += int(g.members.size());
    QCOMPARE(rowsRead, members2);
}

void ZoubanScreens::rosterPdfReadBack() {
    NEEDS_LINUX_TOOLS();
    TempSchool s;
    school(s);
    Settings o;
    o.capacity = 25;
    o.otherWalks = false;
    store::saveGradeSettings(1, o);
    QList<Student> students;
    for (int i = 0; i < 60; ++i)
        students.append({QString::number(3000 + i), QStringLiteral("同学%1").arg(i), 1 + i % 4,
                         i % 2 ? QStringList{"物理", "化学", "生物"} : QStringList{"历史", "政治", "地理"}, {}});
    store::replaceStudents(1, students);
    Formed f = form(students, o);
    f.groups[0].teacher = "物理1";
    f.groups[0].room = "高一(1)班";
    store::saveGroups(1, f.groups);

    FakeUi fake;
    std::unique_ptr<QWidget> w(screens::make(QStringLiteral("munZb_bianpai"), nullptr));
    w->show();
    fake.answerSaved({ui::Answer::Ok});
    QTest::mouseClick(child<QPushButton>(w.get(), "cmd_rosterpdf"), Qt::LeftButton);
    const QStringList files = QDir(s.outputDir()).entryList({"*教学班名单*.pdf"});
    QCOMPARE(files.size(), 1);
    const QString text = runTool("pdftotext", {"-layout", QDir(s.outputDir()).filePath(files.first()), "-"});
    // A page a group, each listing its students with their 行政班.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), f.groups.size());
    const QList<Group> saved = store::groups(1);
    for (int i = 0; i < saved.size(); ++i) {
        QVERIFY2(pages[i].contains(saved[i].name()), qPrintable(saved[i].name()));
        for (const QString& m : saved[i].members) QVERIFY2(pages[i].contains(m), qPrintable(m));
    }
    QVERIFY(text.contains("教师：物理1") && text.contains("高一(1)班"));
}

QTEST_MAIN(ZoubanScreens)
#include "tst_zouban_screens.moc"
