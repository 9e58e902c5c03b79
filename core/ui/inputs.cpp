#include "inputs.h"

#include "db.h"
#include "grade.h"
#include "prompt.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace inputs {

namespace {

class DigitsFilter final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return QObject::eventFilter(o, e);
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            return false;
        const QString t = k->text();
        if (t.isEmpty()) return false;  // navigation keys type nothing
        if (t.size() == 1 && t[0] >= QLatin1Char('0') && t[0] <= QLatin1Char('9')) return false;
        ui::warning(QStringLiteral("只能录入数字"), QStringLiteral("警告"));
        return true;
    }
};

class NoTypingFilter final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return QObject::eventFilter(o, e);
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->text().isEmpty()) return false;
        ui::warning(QStringLiteral("年级只能选择，不从能键盘录入"), QStringLiteral("警告"));
        return true;
    }
};

}  // namespace

void digitsOnly(QWidget* box) {
    QLineEdit* edit = qobject_cast<QLineEdit*>(box);
    if (auto* c = qobject_cast<QComboBox*>(box)) edit = c->lineEdit();
    QWidget* target = edit ? edit : box;
    target->installEventFilter(new DigitsFilter(target));
    // Pasted text that is not all digits is refused as well.
    if (edit)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

void noTyping(QComboBox* box) {
    box->installEventFilter(new NoTypingFilter(box));
    if (box->lineEdit()) box->lineEdit()->installEventFilter(new NoTypingFilter(box));
}

void fillGrades(QComboBox* box, const QStringList& leading) {
    box->clear();
    box->addItems(leading);
    QSqlQuery q = db::exec(QStringLiteral("select nj, njmc from tbnianji order by nj"));
    while (q.next()) box->addItem(grade::item(q.value(0).toInt(), q.value(1).toString()));
}

}  // namespace inputs
