/*
 * Builds the fixture school the view tests share and gives them ways to read written workbooks and
 * to drive combo boxes and edits as a user would. ViewSchool fills grades, subjects, teachers,
 * assignments, quotas and lessons inside one transaction, committed at the end. choose opens a
 * combo's popup, walks it with arrow keys and presses Return. retype clears the editor with Ctrl+A
 * and Delete, then sends key clicks for ASCII text and an input-method commit for anything else.
 */
#include "viewskit.h"

#include "db.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>

ViewSchool::ViewSchool(int periods) : TempSchool(periods) {
    db::Transaction t;
    grade(1, "高一", 3);
    grade(2, "高二", 12);
    subject("语文", 1);
    subject("数学", 2);
    subject("英语", 3);
    subject("物理", 4);
    // The roster includes a name with an apostrophe. 孙七 and 周九 get no subject assignment; 孙七 only
    // gets lessons, and 周九 is 高一(1)'s head teacher.
    for (auto [xm, xk] : {std::pair{"张三", "语文"}, {"赵六", "语文"}, {"孙七", "语文"}, {"O'Neil", "语文"},
                          {"李四", "数学"}, {"周九", "数学"}, {"王五", "英语"}, {"钱八", "物理"}})
        teacher(xm, xk);
    assign(1, 1, "语文", "张三");
    assign(1, 1, "数学", "李四");
    assign(1, 1, "英语", "王五");
    assign(1, 2, "语文", "赵六");
    assign(1, 2, "数学", "");
    assign(2, 7, "物理", "钱八");
    db::insert("tb_banzhuren", {{"nj", 1}, {"njmc", "高一"}, {"bj", 1}, {"xm", "周九"}});
    quota(1, 1, "语文", 5);
    quota(1, 1, "数学", 4);
    quota(1, 1, "英语", 0);
    quota(1, 2, "语文", 2);
    lesson(1, 1, "张三", "语文", 11);
    lesson(1, 1, "张三", "语文", 12);
    lesson(1, 1, "孙七", "语文", 51);
    for (int jc : {21, 22, 23, 24}) lesson(1, 1, "李四", "数学", jc);
    lesson(1, 1, "王五", "英语", 31);
    lesson(1, 2, "赵六", "语文", 13);
    lesson(2, 1, "孙七", "语文", 11);
    subjectBlocked("语文", 15);
    t.commit();
}

QStringList sheetRows(const QString& path, int firstRow, int rows, int columns) {
    QString why;
    const auto book = xlsx::read(path, &why);
    // An unreadable workbook aborts the run with the reader's reason.
    if (!book) qFatal("cannot read %s: %s", qPrintable(path), qPrintable(why));
    const xlsx::Sheet& s = book->sheets.first();
    QStringList out;
    for (int r = firstRow; r < firstRow + rows; ++r) {
        QStringList cells;
        for (int c = 1; c <= columns; ++c) cells << s.cell(r, c).text();
        out << cells.join(u'|');
    }
    return out;
}

void choose(QComboBox* box, int index) {
    box->showPopup();
    QAbstractItemView* v = box->view();
    // Home makes an item current when none is, so the arrow loops compare real rows.
    if (!v->currentIndex().isValid()) QTest::keyClick(v, Qt::Key_Home);
    while (v->currentIndex().row() < index) QTest::keyClick(v, Qt::Key_Down);
    while (v->currentIndex().row() > index) QTest::keyClick(v, Qt::Key_Up);
    // Return commits the current row, as a click in the list would.
    QTest::keyClick(v, Qt::Key_Return);
}

void choose(QComboBox* box, const QString& text) {
    const int i = box->findText(text);
    if (i < 0) qFatal("no item %s", qPrintable(text));
    choose(box, i);
}

void typeChinese(QWidget* w, const QString& text) {
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

void retype(QWidget* box, const QString& text) {
    QWidget* edit = box;
    if (auto* c = qobject_cast<QComboBox*>(box); c && c->lineEdit()) edit = c->lineEdit();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    bool ascii = true;
    // Key clicks carry ASCII text here; any other character sends the whole text as one
    // input-method commit instead.
    for (QChar ch : text) ascii = ascii && ch.unicode() < 128;
    if (ascii) QTest::keyClicks(edit, text);
    else typeChinese(edit, text);
}

void press(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

QStringList column(QTreeWidget* list, int col) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(col);
    return out;
}
