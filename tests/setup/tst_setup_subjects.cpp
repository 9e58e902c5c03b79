// The subject screen: the subject list and the grid of a subject's blocked
// slots.
#include "db.h"
#include "frmpksetxuke.h"
#include "setupkit.h"
#include "slotcode.h"
#include "slotgrid.h"
#include "testkit.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using ui::Answer;

namespace {

const QColor kYellow(255, 255, 128);

struct Screen {
    FrmPkSetXuke w;
    Screen() {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }
    QLineEdit* box(const char* name) { return child<QLineEdit>(&w, name); }
    QPushButton* button(const char* name) { return child<QPushButton>(&w, name); }
    QTreeWidget* list() { return child<QTreeWidget>(&w, "lvwxueke"); }
    QGroupBox* frame() { return child<QGroupBox>(&w, "frmgrkb"); }
    SlotCell* cell(int jc) { return child<SlotCell>(&w, QStringLiteral("cmdgrkb_%1").arg(jc)); }
    void pick(const QString& xk) { clickRow(list(), rowOf(list(), xk, 2)); }
    void press(int jc, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseClick(cell(jc), b); }
    void add(const QString& px, const QString& xk) {
        box("txtpx")->setText(px);
        box("txtxk")->setText(xk);
        button("cmd_save")->click();
    }
    // Slots shown as blocked; every other slot must be white and empty.
    QList<int> shown() {
        const QList<int> blocked = blockedSlots(&w);
        for (int jc : slot::all()) {
            const QColor expected = blocked.contains(jc) ? kYellow : QColor(Qt::white);
            if (cell(jc)->background() != expected || (!blocked.contains(jc) && !cell(jc)->text().isEmpty()))
                return {-jc};
        }
        return blocked;
    }
};

QStringList blockedRows() { return query("select xk, jc from tb_set_xk_hd order by xk, jc"); }

}  // namespace

class SetupSubjects : public QObject {
    Q_OBJECT
private slots:
    void gridFollowsPeriods_data();
    void gridFollowsPeriods();
    void addAndEdit();
    void pressesWriteAtOnce();
    void gridKeepsItsSubject();
    void editingAVanishedSubjectIsRefused();
    void subjectNameTrimmedAndChecked();
};

void SetupSubjects::gridFollowsPeriods_data() {
    QTest::addColumn<int>("jnall");
    QTest::newRow("6") << 6;
    QTest::newRow("7") << 7;
    QTest::newRow("8") << 8;
    QTest::newRow("9") << 9;
}

void SetupSubjects::gridFollowsPeriods() {
    QFETCH(int, jnall);
    TempSchool school(jnall);
    school.subject("数学", 2);
    school.subject("语文", 1);
    FakeUi fake;
    Screen s;
    QCOMPARE(s.w.windowTitle(), QString("学科名称及其禁止排课时间设置"));
    QCOMPARE(s.frame()->title(), QString("设置学科禁止排课时间 - 请先从左侧选择学科"));
    QCOMPARE(child<QGroupBox>(&s.w, "Frame1")->title(), QString("学科管理"));
    QCOMPARE(child<QGroupBox>(&s.w, "Frame5")->title(), QString("使用帮助"));
    QCOMPARE(s.list()->headerItem()->text(0), QString("xkID"));
    QVERIFY(s.list()->isColumnHidden(0));
    QCOMPARE(rows(s.list()), (QStringList{"1|语文", "2|数学"}));
    for (int p = 1; p <= 9; ++p) {
        QCOMPARE(child<QLabel>(&s.w, QStringLiteral("cmdgrjc_%1").arg(p))->isVisible(), p <= jnall);
        for (int d = 1; d <= 5; ++d) QCOMPARE(s.cell(d * 10 + p)->isVisible(), p <= jnall);
    }
    // The noon bar lies between the last morning and the first afternoon row.
    const int morning = jnall >= 8 ? 5 : 4;
    const int bar = child<QWidget>(&s.w, "txt_ampmbj")->mapTo(&s.w, QPoint(0, 2)).y();
    QVERIFY(s.cell(10 + morning)->mapTo(&s.w, QPoint(0, s.cell(11)->height())).y() <= bar);
    QVERIFY(bar <= s.cell(11 + morning)->mapTo(&s.w, QPoint()).y());
    QVERIFY(s.shown().isEmpty());
}

void SetupSubjects::addAndEdit() {
    TempSchool school;
    school.subject("语文", 1);
    school.subject("数学", 2);
    FakeUi fake;
    Screen s;
    s.add("", "英语");
    QCOMPARE(s.w.focusWidget(), s.box("txtpx"));
    s.add("3", "");
    QCOMPARE(s.w.focusWidget(), s.box("txtxk"));
    s.add("2", "英语");
    s.add("3", "语文");
    QCOMPARE(fake.texts(), (QStringList{"请录入序号！", "请录入学科！", "操作失败，序号重复！", "操作失败，学科重复！"}));
    QCOMPARE(fake.shown[1].title, QString("提示"));
    QCOMPARE(fake.shown[3].title, QString("警告"));
    QCOMPARE(countRows("select count(*) from tbxueke"), 2);

    fake.clear();
    s.add("3", "O'Neil外语");
    QCOMPARE(fake.texts(), QStringList{"新增成功！"});
    QVERIFY(s.box("txtpx")->text().isEmpty() && s.box("txtxk")->text().isEmpty());
    QCOMPARE(rows(s.list()), (QStringList{"1|语文", "2|数学", "3|O'Neil外语"}));

    // Editing refuses another subject's name but not its order number.
    s.pick("O'Neil外语");
    QCOMPARE(s.button("cmd_save")->text(), QString("保存修改"));
    QVERIFY(s.button("cmd_del")->isEnabled() && s.button("cmd_quxiao")->isEnabled());
    fake.clear();
    s.add("3", "数学");
    QCOMPARE(fake.texts(), QStringList{"操作失败，学科重复！"});
    s.add("1", "英语");
    QCOMPARE(fake.texts().last(), QString("修改成功！"));
    QCOMPARE(query("select px, xk from tbxueke order by ID"), (QStringList{"1|语文", "2|数学", "1|英语"}));
    QCOMPARE(s.button("cmd_save")->text(), QString("保存新增"));
    QVERIFY(!s.button("cmd_del")->isEnabled());

    // Deleting asks first.
    s.pick("数学");
    fake.clear();
    s.button("cmd_del")->click();
    QCOMPARE(fake.last().text, QString("确认要删除 数学 吗 ？\r\n "));
    QCOMPARE(fake.last().buttons, ui::Buttons::YesNo);
    QCOMPARE(countRows("select count(*) from tbxueke"), 3);
    fake.answer({Answer::Yes});
    s.button("cmd_del")->click();
    QCOMPARE(query("select xk from tbxueke order by ID"), (QStringList{"语文", "英语"}));
    QCOMPARE(s.button("cmd_save")->text(), QString("保存新增"));
}

void SetupSubjects::pressesWriteAtOnce() {
    TempSchool school;
    school.subject("语文", 1);
    school.subject("数学", 2);
    school.subjectBlocked("语文", 11);
    school.subjectBlocked("数学", 34);
    FakeUi fake;
    Screen s;
    s.press(23);
    QCOMPARE(fake.texts(), QStringList{"请先从左侧选择要限制排课时间的学科！"});
    QCOMPARE(fake.last().icon, ui::Icon::Warning);

    s.pick("语文");
    QCOMPARE(s.frame()->title(), QString("语文 - 禁止排课时间"));
    QCOMPARE(s.shown(), QList<int>{11});
    s.press(11);  // already blocked: no second row
    s.press(23);
    s.press(34, Qt::RightButton);  // free: deletes nothing (数学 keeps its slot)
    s.press(45, Qt::MiddleButton);
    QCOMPARE(blockedRows(), (QStringList{"数学|34", "语文|11", "语文|23"}));
    QCOMPARE(s.shown(), (QList<int>{11, 23}));
    s.press(11, Qt::RightButton);
    QCOMPARE(blockedRows(), (QStringList{"数学|34", "语文|23"}));
    QCOMPARE(s.shown(), QList<int>{23});
    QCOMPARE(fake.shown.size(), 1);
}

void SetupSubjects::gridKeepsItsSubject() {
    TempSchool school(6);
    school.subject("语文", 1);
    school.subject("数学", 2);
    school.subjectBlocked("语文", 11);
    school.subjectBlocked("语文", 18);  // from a longer day: kept, not shown
    FakeUi fake;
    Screen s;
    s.pick("语文");
    s.button("cmd_quxiao")->click();
    s.press(12);
    // Renaming leaves the slots under the old name, which the grid keeps.
    s.pick("语文");
    s.box("txtxk")->setText("大语文");
    s.button("cmd_save")->click();
    QCOMPARE(s.frame()->title(), QString("语文 - 禁止排课时间"));
    s.press(13);
    QCOMPARE(blockedRows(), (QStringList{"语文|11", "语文|12", "语文|13", "语文|18"}));
    s.pick("大语文");
    QVERIFY(s.shown().isEmpty());

    // After deleting a subject the grid still edits the deleted name.
    s.pick("数学");
    fake.answer({Answer::Yes});
    s.button("cmd_del")->click();
    QCOMPARE(s.frame()->title(), QString("数学 - 禁止排课时间"));
    s.press(21);
    QCOMPARE(query("select jc from tb_set_xk_hd where xk='数学'"), QStringList{"21"});
}

void SetupSubjects::editingAVanishedSubjectIsRefused() {
    TempSchool school;
    school.subject("语文", 1);
    school.subject("数学", 2);
    FakeUi fake;
    Screen s;
    s.pick("数学");
    db::exec("delete from tbxueke where xk=?", {"数学"});  // deleted meanwhile
    s.box("txtxk")->setText("数学甲");
    s.button("cmd_save")->click();
    QCOMPARE(fake.texts(), QStringList{"操作失败，该学科已不存在（可能已被删除），请重新选择！"});
    QCOMPARE(fake.last().title, QString("提示"));
    QCOMPARE(fake.last().icon, ui::Icon::Warning);
    QCOMPARE(query("select xk from tbxueke"), QStringList{"语文"});
    QCOMPARE(s.list()->topLevelItemCount(), 1);
    QCOMPARE(s.button("cmd_save")->text(), QString("保存新增"));
}

// The subject typed with blanks around is stored without them (and so is
// the same subject as the one without), blanks alone are no subject, and a
// control character is refused in its box.
void SetupSubjects::subjectNameTrimmedAndChecked() {
    TempSchool school;
    school.subject("语文", 1);
    FakeUi fake;
    Screen s;
    auto enter = [&](const QString& px, const QString& xk) {
        s.box("txtpx")->clear();
        s.box("txtxk")->clear();
        typeInto(s.box("txtpx"), px);
        typeInto(s.box("txtxk"), xk);
        QTest::mouseClick(s.button("cmd_save"), Qt::LeftButton);
    };
    enter("2", QStringLiteral("\u3000 "));
    QCOMPARE(fake.texts(), QStringList{"请录入学科！"});
    QCOMPARE(s.w.focusWidget(), s.box("txtxk"));
    enter("2", QStringLiteral("语文 "));
    QCOMPARE(fake.last().text, QStringLiteral("操作失败，学科重复！"));
    s.box("txtxk")->clear();
    pasteInto(s.box("txtxk"), QStringLiteral("数\u200b学"));
    QTest::mouseClick(s.button("cmd_save"), Qt::LeftButton);
    QCOMPARE(fake.last().text, QStringLiteral("学科名称含有看不见的控制字符（如制表符、换行或文字方向符），请删去后再录入！"));
    QCOMPARE(s.w.focusWidget(), s.box("txtxk"));
    QCOMPARE(countRows("select count(*) from tbxueke"), 1);

    fake.clear();
    enter("2", QStringLiteral("\u00a0信息 技术\u3000"));
    QCOMPARE(fake.texts(), QStringList{"新增成功！"});
    s.pick("语文");
    s.box("txtxk")->clear();
    typeInto(s.box("txtxk"), QStringLiteral(" 国文 "));
    QTest::mouseClick(s.button("cmd_save"), Qt::LeftButton);
    QCOMPARE(query("select px, xk from tbxueke order by ID"), (QStringList{"1|国文", "2|信息 技术"}));
}

QTEST_MAIN(SetupSubjects)
#include "tst_setup_subjects.moc"
