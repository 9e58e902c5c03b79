// The shared inputs: digits-only boxes and grade pickers, driven by keys,
// pastes and an input method as a clerk would.
#include "inputs.h"
#include "testkit.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

class Inputs : public QObject {
    Q_OBJECT
private slots:
    void digitsBoxKeys_data();
    void digitsBoxKeys();
    void digitsBoxPasteAndInputMethod_data();
    void digitsBoxPasteAndInputMethod();
    void tabMovesOnFromEveryBox();
    void gradePickerRefusesOnlyTyping_data();
    void gradePickerRefusesOnlyTyping();
};

namespace {

// A form with a digits-only line edit, an editable digits-only combo box
// and a grade picker, in tab order.
struct Form {
    QWidget w;
    QLineEdit* box = new QLineEdit(&w);
    QComboBox* classes = new QComboBox(&w);
    QComboBox* grades = new QComboBox(&w);
    Form() {
        box->setObjectName("box");
        classes->setEditable(true);
        classes->addItems({"1", "2", "3"});
        grades->addItems({"选择年级", "1 . 高一", "2 . 高二"});
        auto* l = new QVBoxLayout(&w);
        for (QWidget* x : {static_cast<QWidget*>(box), static_cast<QWidget*>(classes), static_cast<QWidget*>(grades)})
            l->addWidget(x);
        inputs::digitsOnly(box);
        inputs::digitsOnly(classes);
        inputs::noTyping(grades);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
};

}  // namespace

void Inputs::digitsBoxKeys_data() {
    QTest::addColumn<QString>("start");  // text, the cursor at its end
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");   // what the key types
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("refused");
    const int none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    QTest::newRow("digit") << "12" << int(Qt::Key_3) << none << "3" << "123" << false;
    QTest::newRow("letter") << "12" << int(Qt::Key_A) << none << "a" << "12" << true;
    QTest::newRow("blank") << "12" << int(Qt::Key_Space) << none << " " << "12" << true;
    QTest::newRow("minus") << "12" << int(Qt::Key_Minus) << none << "-" << "12" << true;
    QTest::newRow("full-width digit") << "12" << 0 << none << "３" << "123" << false;
    QTest::newRow("full-width letter") << "12" << 0 << none << "Ａ" << "12" << true;
    QTest::newRow("backspace") << "12" << int(Qt::Key_Backspace) << none << "\b" << "1" << false;
    QTest::newRow("delete") << "12" << int(Qt::Key_Delete) << none << "\x7f" << "12" << false;
    QTest::newRow("escape") << "12" << int(Qt::Key_Escape) << none << "\x1b" << "12" << false;
    QTest::newRow("home") << "12" << int(Qt::Key_Home) << none << "" << "12" << false;
    QTest::newRow("enter") << "12" << int(Qt::Key_Return) << none << "\r" << "12" << false;
    QTest::newRow("ctrl+a") << "12" << int(Qt::Key_A) << ctrl << "\x01" << "12" << false;
    QTest::newRow("ctrl+x") << "12" << int(Qt::Key_X) << ctrl << "\x18" << "12" << false;
    QTest::newRow("ctrl+z") << "12" << int(Qt::Key_Z) << ctrl << "\x1a" << "12" << false;
}

void Inputs::digitsBoxKeys() {
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QString, result);
    QFETCH(bool, refused);
    FakeUi fake;
    Form f;
    for (QLineEdit* edit : {f.box, f.classes->lineEdit()}) {
        fake.clear();
        edit->setFocus();
        edit->setText(start);
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers), text);
        QApplication::sendEvent(edit, &release);
        QCOMPARE(edit->text(), result);
        QCOMPARE(fake.shown.size(), refused ? 1 : 0);
        if (refused) {
            QCOMPARE(fake.last().text, QString("只能录入数字"));
            QCOMPARE(fake.last().title, QString("警告"));
            QCOMPARE(fake.last().icon, ui::Icon::Warning);
        }
    }
    // Editing keys edit: Delete at the start removes the first digit, and
    // Ctrl+A, Ctrl+X, Ctrl+V and Ctrl+Z act as anywhere.
    f.box->setText("123");
    f.box->setCursorPosition(0);
    QTest::keyClick(f.box, Qt::Key_Delete);
    QCOMPARE(f.box->text(), QString("23"));
    QTest::keyClick(f.box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f.box, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(f.box->text(), QString());
    QTest::keyClick(f.box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(f.box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.box->text(), QString("2323"));
    QTest::keyClick(f.box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.box->text(), QString("23"));
    QCoreApplication::processEvents();
    QCOMPARE(fake.shown.size(), refused ? 1 : 0);
}

void Inputs::digitsBoxPasteAndInputMethod_data() {
    QTest::addColumn<bool>("paste");  // else the input method commits it
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("refused");
    for (bool paste : {true, false}) {
        const char* how = paste ? "paste" : "input method";
        QTest::addRow("%s digits", how) << paste << "45" << "1245" << false;
        QTest::addRow("%s full-width digits", how) << paste << "４５" << "1245" << false;
        QTest::addRow("%s letters", how) << paste << "4x" << "12" << true;
        QTest::addRow("%s chinese", how) << paste << "十二" << "12" << true;
    }
}

void Inputs::digitsBoxPasteAndInputMethod() {
    QFETCH(bool, paste);
    QFETCH(QString, text);
    QFETCH(QString, result);
    QFETCH(bool, refused);
    FakeUi fake;
    Form f;
    for (QLineEdit* edit : {f.box, f.classes->lineEdit()}) {
        fake.clear();
        edit->setFocus();
        edit->setText("12");
        if (paste) {
            QApplication::clipboard()->setText(text);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(edit, &commit);
        }
        QCOMPARE(edit->text(), result);
        QTRY_COMPARE(fake.shown.size(), refused ? 1 : 0);
        QTest::qWait(20);
        QCOMPARE(fake.shown.size(), refused ? 1 : 0);  // one message per paste
        if (refused) QCOMPARE(fake.last().text, QString("只能录入数字"));
    }
}

void Inputs::tabMovesOnFromEveryBox() {
    FakeUi fake;
    Form f;
    f.box->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(f.classes->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(f.grades->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(f.classes->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(f.box->hasFocus());
    QVERIFY(fake.shown.isEmpty());
}

void Inputs::gradePickerRefusesOnlyTyping_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");  // afterwards, starting from 1
    QTest::addColumn<bool>("refused");
    QTest::newRow("digit") << int(Qt::Key_2) << int(Qt::NoModifier) << "2" << 1 << true;
    QTest::newRow("letter") << int(Qt::Key_G) << int(Qt::NoModifier) << "g" << 1 << true;
    QTest::newRow("down") << int(Qt::Key_Down) << int(Qt::NoModifier) << "" << 2 << false;
    QTest::newRow("up") << int(Qt::Key_Up) << int(Qt::NoModifier) << "" << 0 << false;
    QTest::newRow("escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << "\x1b" << 1 << false;
    QTest::newRow("delete") << int(Qt::Key_Delete) << int(Qt::NoModifier) << "\x7f" << 1 << false;
    QTest::newRow("ctrl+c") << int(Qt::Key_C) << int(Qt::ControlModifier) << "\x03" << 1 << false;
}

void Inputs::gradePickerRefusesOnlyTyping() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(bool, refused);
    FakeUi fake;
    Form f;
    f.grades->setCurrentIndex(1);
    f.grades->setFocus();
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    QApplication::sendEvent(f.grades, &press);
    QCOMPARE(f.grades->currentIndex(), index);
    QCOMPARE(fake.shown.size(), refused ? 1 : 0);
    if (refused) {
        QCOMPARE(fake.last().text, QString("年级只能选择，不从能键盘录入"));
        QCOMPARE(fake.last().title, QString("警告"));
    }
    // An input method's text is typing too.
    fake.clear();
    QInputMethodEvent commit;
    commit.setCommitString("高三");
    QApplication::sendEvent(f.grades, &commit);
    QCOMPARE(fake.texts(), QStringList{"年级只能选择，不从能键盘录入"});
}

QTEST_MAIN(Inputs)
#include "tst_inputs.moc"
