// The teacher blocked-times screen: the two lists, one teacher at a time and
// group mode.
#include "db.h"
#include "frmpkset_js_nopksj.h"
#include "pinyin.h"
#include "setupkit.h"
#include "slotgrid.h"
#include "testkit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using ui::Answer;

namespace {

const QString kNoTeacher = QStringLiteral("设置学科禁止排课时间 - 请先从左侧选择学科");
const QString kGroupOff = QStringLiteral("统一设置已经取消！ 您可以一个教师一个教师逐一进行禁止排课时间设置！\r\n\r\n"
                                         "（如要统一设置，请勾选后再设置）");

// Subjects 语文, 数学, 英语; 张三 teaches 语文 in two classes and 英语; 赵六
// already has blocked slots 11 and 12.
void fillSchool(TempSchool& s) {
    s.subject("语文", 1);
    s.subject("数学", 2);
    s.subject("英语", 3);
    s.grade(1, "高一", 2);
    s.assign(1, 1, "语文", "张三");
    s.assign(1, 2, "语文", "张三");
    s.assign(1, 1, "数学", "李四");
    s.assign(1, 2, "英语", "张三");
    s.assign(1, 1, "英语", "王'五");
    s.assign(1, 2, "数学", "");
    s.assign(1, 2, "数学", "赵六");
    s.teacher("赵六", "数学");
    s.teacherBlocked("赵六", 11);
    s.teacherBlocked("赵六", 12);
}

struct Screen {
    FrmPkSet_js_nopksj w;
    Screen() {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }
    QTreeWidget* available() { return child<QTreeWidget>(&w, "lvw_alljs"); }
    QTreeWidget* selected() { return child<QTreeWidget>(&w, "lvw_js_sel"); }
    QPushButton* button(const char* name) { return child<QPushButton>(&w, name); }
    QCheckBox* group() { return child<QCheckBox>(&w, "chk_tongyipk"); }
    QString title(const char* frame) { return child<QGroupBox>(&w, frame)->title(); }
    SlotCell* cell(int jc) { return child<SlotCell>(&w, QStringLiteral("cmdgrkb_%1").arg(jc)); }
    void press(int jc, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseClick(cell(jc), b); }
    // Moves a teacher (name and subject) into the selected list.
    void move(const QString& xm, const QString& xk) {
        for (int i = 0; i < available()->topLevelItemCount(); ++i)
            if (available()->topLevelItem(i)->text(1) == xm && available()->topLevelItem(i)->text(3) == xk) {
                available()->setCurrentItem(available()->topLevelItem(i));
                button("cmd_js_to")->click();
                return;
            }
        QFAIL("teacher not available");
    }
    void choose(const QString& xm) { clickRow(selected(), rowOf(selected(), xm)); }
    void search(const QString& text) { child<QLineEdit>(&w, "txt_findjs")->setText(text); }
    QList<int> blockedShown() { return blockedSlots(&w); }
};

QStringList stored() { return query("select xm, xk, py, jc from tb_set_js_hd order by xm, jc"); }

}  // namespace

class SetupTeachers : public QObject {
    Q_OBJECT
private slots:
    void listsOnLoad();
    void searchAndFilter_data();
    void searchAndFilter();
    void movedTeacherWithoutSlotsIsNotStored();
    void oneTeacherAtATime();
    void groupMode();
    void deleteSettings();
    void storedTeachersInPinyinOrder();
};

void SetupTeachers::listsOnLoad() {
    TempSchool school;
    fillSchool(school);
    FakeUi fake;
    Screen s;
    QCOMPARE(s.w.windowTitle(), QString("部分教师禁止排课时间设置 "));
    QCOMPARE(rows(s.available()).mid(0, 1), QStringList{"张三|ZS|语文"});
    QCOMPARE(rows(s.available()).mid(1, 1), QStringList{"李四|LS|数学"});
    QCOMPARE(rows(s.available()).size(), 4);
    QVERIFY(rows(s.available()).contains("张三|ZS|英语"));
    QCOMPARE(s.title("frm_alljs"), QString("当前 4 位可供选择的教师"));
    QCOMPARE(rows(s.selected()), QStringList{"赵六|ZL|数学"});
    QCOMPARE(s.title("frm_js_sel"), QString("当前 1 位设置了禁止排课时间的教师"));
    QCOMPARE(s.title("frmgrkb"), kNoTeacher);
    QVERIFY(s.group()->isEnabled() && !s.group()->isChecked());
    QCOMPARE(s.group()->text(), QString("将以上教师统一设置禁止排课时间"));
    auto* filter = child<QComboBox>(&s.w, "com_find_xk");
    QCOMPARE(filter->currentText(), QString("所有学科"));
    QCOMPARE(filter->count(), 4);
    QCOMPARE(filter->itemText(3), QString("英语"));
    QCOMPARE(child<QLineEdit>(&s.w, "txt_findjs")->placeholderText(), QString("拼音首字母姓名"));
    QVERIFY(s.blockedShown().isEmpty());

    // Pressing the grid before choosing anyone is refused.
    s.press(33);
    QCOMPARE(fake.texts(), QStringList{"请先从左侧选择要限制排课时间的教师！如要统一设置时间，"
                                       "则请先勾选【将以上教师统一设置禁止排课时间】按钮"});
    QCOMPARE(countRows("select count(*) from tb_set_js_hd"), 2);
}

void SetupTeachers::searchAndFilter_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("filter");  // index in the subject filter
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QString>("message");
    QTest::newRow("initials") << "z" << 0 << QStringList{"张三|语文", "张三|英语"} << "";
    QTest::newRow("part of the name") << "四" << 0 << QStringList{"李四|数学"} << "";
    QTest::newRow("quote") << "'" << 0 << QStringList{"王'五|英语"} << "";
    QTest::newRow("wildcard is a letter") << "%" << 0 << QStringList{} << "";
    QTest::newRow("subject") << "" << 3 << QStringList{"张三|英语", "王'五|英语"} << "";
    QTest::newRow("teacher with settings")
        << "zl" << 0 << QStringList{}
        << "包含关键字【zl】的教师拼音或姓名 已经存在左侧已经设置禁止排课时间的名单中。请从左侧选定此教师进行设置即可";
}

void SetupTeachers::searchAndFilter() {
    QFETCH(QString, search);
    QFETCH(int, filter);
    QFETCH(QStringList, found);
    QFETCH(QString, message);
    TempSchool school;
    fillSchool(school);
    FakeUi fake;
    Screen s;
    auto* combo = child<QComboBox>(&s.w, "com_find_xk");
    if (filter) {
        combo->setCurrentIndex(filter);
        emit combo->activated(filter);
    }
    s.search(search);
    QStringList names;
    for (int i = 0; i < s.available()->topLevelItemCount(); ++i)
        names << s.available()->topLevelItem(i)->text(1) + "|" + s.available()->topLevelItem(i)->text(3);
    names.sort();
    found.sort();
    QCOMPARE(names, found);
    QCOMPARE(s.title("frm_alljs"), QStringLiteral("当前 %1 位可供选择的教师").arg(found.size()));
    QCOMPARE(fake.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    if (!message.isEmpty()) QCOMPARE(fake.last().title, QString("警告"));

    // Choosing a subject, or entering the search box, starts afresh.
    fake.clear();
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    QLineEdit* box = child<QLineEdit>(&s.w, "txt_findjs");
    QCOMPARE(box->text(), QString());
    QCOMPARE(s.available()->topLevelItemCount(), 4);
    combo->setCurrentIndex(3);
    emit combo->activated(3);
    s.search("z");
    QCOMPARE(s.available()->topLevelItemCount(), 1);
    QVERIFY(QTest::qWaitForWindowActive(&s.w));
    s.available()->setFocus(Qt::TabFocusReason);
    box->setFocus(Qt::TabFocusReason);
    QCOMPARE(combo->currentText(), QString("所有学科"));
    QCOMPARE(box->text(), QString());
    QCOMPARE(s.available()->topLevelItemCount(), 4);
    QVERIFY(fake.shown.isEmpty());
}

void SetupTeachers::movedTeacherWithoutSlotsIsNotStored() {
    TempSchool school;
    fillSchool(school);
    FakeUi fake;
    {
        Screen s;
        s.move("李四", "数学");
        QCOMPARE(rows(s.selected()), (QStringList{"赵六|ZL|数学", "李四|LS|数学"}));
        QCOMPARE(rowOf(s.available(), "李四"), -1);
        QCOMPARE(s.title("frm_alljs"), QString("当前 3 位可供选择的教师"));
        QCOMPARE(s.title("frm_js_sel"), QString("有 2 位设置了禁止排课时间的教师"));
        QCOMPARE(countRows("select count(*) from tb_set_js_hd where xm='李四'"), 0);
        // Refilling the list brings the teacher back; moving again is refused.
        s.search("l");
        s.move("李四", "数学");
        QCOMPARE(fake.texts(), QStringList{"【李四数学】 已在右侧选定列表中！"});
        QCOMPARE(fake.last().title, QString("提示，添加失败"));
        QCOMPARE(fake.last().buttons, ui::Buttons::Ok);
        QCOMPARE(s.selected()->topLevelItemCount(), 2);
    }
    Screen again;
    QCOMPARE(rows(again.selected()), QStringList{"赵六|ZL|数学"});
    QVERIFY(rowOf(again.available(), "李四") >= 0);

    // Moving all skips who is listed already.
    again.move("李四", "数学");
    again.search("");
    again.button("cmd_js_to_all")->click();
    QCOMPARE(again.available()->topLevelItemCount(), 0);
    QCOMPARE(again.selected()->topLevelItemCount(), 5);
    QCOMPARE(again.title("frm_js_sel"), QString("有 5 位设置了禁止排课时间的教师"));
    QCOMPARE(countRows("select count(*) from tb_set_js_hd"), 2);
}

void SetupTeachers::oneTeacherAtATime() {
    TempSchool school;
    fillSchool(school);
    FakeUi fake;
    Screen s;
    s.choose("赵六");
    QCOMPARE(s.title("frmgrkb"), QString("赵六 - 教师的禁止排课时间"));
    QCOMPARE(s.blockedShown(), (QList<int>{11, 12}));
    s.press(11);                    // blocked already: no second row
    s.press(33, Qt::RightButton);  // free: nothing to delete
    s.press(25);
    s.press(12, Qt::RightButton);
    QCOMPARE(stored(), (QStringList{"赵六|数学|ZL|11", "赵六|数学|ZL|25"}));
    QCOMPARE(s.blockedShown(), (QList<int>{11, 25}));

    s.move("王'五", "英语");
    s.choose("王'五");
    QVERIFY(s.blockedShown().isEmpty());
    s.press(44);
    QCOMPARE(query("select xm, xk, py, jc from tb_set_js_hd where xm=?", {"王'五"}),
             QStringList{"王'五|英语|" + get_pinyin_initials("王'五") + "|44"});
    s.choose("赵六");
    QCOMPARE(s.blockedShown(), (QList<int>{11, 25}));
    QVERIFY(fake.shown.isEmpty());
}

void SetupTeachers::groupMode() {
    TempSchool school;
    fillSchool(school);
    FakeUi fake;
    Screen s;
    s.move("李四", "数学");
    // No keeps the settings and leaves group mode.
    s.group()->click();
    QCOMPARE(fake.shown.size(), 2);
    QCOMPARE(fake.shown[0].text, QString("确认要统一设置以上 2 位教师的禁止排课时间吗 ？\r\n\r\n"
                                         "注意：如果统一设置，可以提高设置效率，但是也将会删除以上教师原来的禁止排课时间设置"
                                         "（如原来有设置），请慎重！"));
    QCOMPARE(fake.shown[0].icon, ui::Icon::Information);
    QCOMPARE(fake.shown[0].buttons, ui::Buttons::YesNo);
    QCOMPARE(fake.shown[1].text, kGroupOff);
    QVERIFY(!s.group()->isChecked());
    QCOMPARE(countRows("select count(*) from tb_set_js_hd where xm='赵六'"), 2);

    // Yes deletes the group's settings before any press.
    fake.clear();
    fake.answer({Answer::Yes});
    s.group()->click();
    QVERIFY(s.group()->isChecked());
    QCOMPARE(countRows("select count(*) from tb_set_js_hd"), 0);
    QCOMPARE(s.title("frmgrkb"), QString("统一设置 2 位教师的禁止排课时间"));
    QVERIFY(s.blockedShown().isEmpty());
    QCOMPARE(s.cell(11)->background(), QColor(Qt::white));

    s.press(34);
    s.press(35);
    s.press(35, Qt::RightButton);
    QCOMPARE(stored(), (QStringList{"李四|数学|LS|34", "赵六|数学|ZL|34"}));
    s.move("张三", "语文");
    QCOMPARE(s.title("frmgrkb"), QString("统一设置 3 位教师的禁止排课时间"));
    s.press(51);
    QCOMPARE(countRows("select count(*) from tb_set_js_hd where jc=51"), 3);
    QCOMPARE(fake.shown.size(), 1);

    // Choosing one teacher leaves group mode and forgets the teacher.
    s.choose("赵六");
    QVERIFY(!s.group()->isChecked());
    QCOMPARE(fake.last().text, kGroupOff);
    QCOMPARE(s.title("frmgrkb"), kNoTeacher);
    QVERIFY(s.blockedShown().isEmpty());
    s.press(22);
    QVERIFY(fake.last().text.startsWith("请先从左侧选择要限制排课时间的教师！"));
    s.choose("赵六");
    QCOMPARE(s.blockedShown(), (QList<int>{34, 51}));
}

void SetupTeachers::deleteSettings() {
    TempSchool school;
    fillSchool(school);
    FakeUi fake;
    Screen s;
    s.choose("赵六");
    s.button("cmd_js_out")->click();
    QCOMPARE(fake.texts(), QStringList{"确认要删除 赵六 教师的“禁止排课时间设置”吗 ？"});
    QCOMPARE(fake.last().buttons, ui::Buttons::YesNo);
    QCOMPARE(countRows("select count(*) from tb_set_js_hd"), 2);

    fake.answer({Answer::Yes});
    s.button("cmd_js_out")->click();
    QCOMPARE(countRows("select count(*) from tb_set_js_hd"), 0);
    QCOMPARE(s.selected()->topLevelItemCount(), 0);
    QVERIFY(rowOf(s.available(), "赵六") >= 0);
    QVERIFY(!s.group()->isEnabled());
    QCOMPARE(s.title("frmgrkb"), kNoTeacher);
    QCOMPARE(s.title("frm_js_sel"), QString("有 0 位设置了禁止排课时间的教师"));

    // Deleting all asks once and puts everyone back.
    s.move("李四", "数学");
    s.move("张三", "英语");
    s.choose("张三");
    s.press(15);
    fake.clear();
    fake.answer({Answer::Yes});
    s.button("cmd_js_del")->click();
    QCOMPARE(fake.texts(), QStringList{"确认要删除本栏 2 位教师的“禁止排课时间设置”吗 ？"});
    QCOMPARE(countRows("select count(*) from tb_set_js_hd"), 0);
    QCOMPARE(s.selected()->topLevelItemCount(), 0);
    QCOMPARE(s.available()->topLevelItemCount(), 5);
    QCOMPARE(s.title("frm_alljs"), QString("当前 5 位可供选择的教师"));
}

void SetupTeachers::storedTeachersInPinyinOrder() {
    TempSchool school;
    fillSchool(school);
    school.teacher("张三", "语文");
    school.teacher("李四", "数学");
    school.teacherBlocked("张三", 21);
    school.teacherBlocked("李四", 22);
    FakeUi fake;
    Screen s;
    // 李 sorts before 张 in pinyin, though not by character code.
    QCOMPARE(rows(s.selected()), (QStringList{"李四|LS|数学", "张三|ZS|语文", "赵六|ZL|数学"}));
}

QTEST_MAIN(SetupTeachers)
#include "tst_setup_teachers.moc"
