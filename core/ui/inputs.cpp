#include "inputs.h"

#include "db.h"
#include "grade.h"
#include "prompt.h"

#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QValidator>

namespace inputs {

namespace {

const QString kDigitsOnly = QStringLiteral("只能录入数字");
const QString kChooseGrade = QStringLiteral("年级只能选择，不从能键盘录入");

// The text a key press types: empty for navigation, editing and shortcut
// keys (Tab, Delete, Esc, Ctrl+C ...), whose text is a control character
// or which carry Ctrl, Alt or Meta.
QString typedText(const QKeyEvent* k) {
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return {};
    const QString t = k->text();
    for (QChar c : t)
        if (!c.isPrint()) return {};
    return t;
}

// The text with full-width digits (as a Chinese input method types them)
// turned into ASCII digits; null when it holds anything but digits.
QString asDigits(const QString& text) {
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') out[i] = QChar(c);
        else if (c >= 0xFF10 && c <= 0xFF19) out[i] = QChar(char16_t(u'0' + (c - 0xFF10)));
        else return {};
    }
    return out.isNull() ? QStringLiteral("") : out;
}

// One refusal message however many times a paste is validated.
void refuseLater(QObject* owner, const QString& text) {
    if (owner->property("paike_refusing").toBool()) return;
    owner->setProperty("paike_refusing", true);
    QPointer<QObject> guard(owner);
    QTimer::singleShot(0, owner, [guard, text] {
        if (!guard) return;
        guard->setProperty("paike_refusing", false);
        ui::warning(text, QStringLiteral("警告"));
    });
}

// Text that arrives other than by a typed key (a paste, a drop, an input
// method's commit) passes the validator: full-width digits become digits,
// anything else is refused with the same message as a typed key.
class DigitsValidator final : public QValidator {
public:
    DigitsValidator(QObject* parent, const QString& placeholder) : QValidator(parent), placeholder_(placeholder) {}
    State validate(QString& input, int& pos) const override {
        if (!placeholder_.isEmpty() && input == placeholder_) return Acceptable;
        // Typed or pasted into the placeholder: what came in replaces it.
        const qsizetype added = input.size() - placeholder_.size();
        if (!placeholder_.isEmpty() && added > 0 && pos >= added && pos <= input.size() &&
            QString(input).remove(pos - added, added) == placeholder_) {
            const QString digits = asDigits(input.mid(pos - added, added));
            if (!digits.isNull()) {
                input = digits;
                pos = int(digits.size());
                return Acceptable;
            }
        }
        const QString digits = asDigits(input);
        if (!digits.isNull()) {
            input = digits;
            return Acceptable;
        }
        refuseLater(parent(), kDigitsOnly);
        return Invalid;
    }

private:
    QString placeholder_;
};

class DigitsFilter final : public QObject {
public:
    explicit DigitsFilter(QLineEdit* edit) : QObject(edit), edit_(edit) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return QObject::eventFilter(o, e);
        const QString t = typedText(static_cast<QKeyEvent*>(e));
        if (t.isEmpty()) return false;
        const QString digits = asDigits(t);
        if (digits.isNull()) {
            ui::warning(kDigitsOnly, QStringLiteral("警告"));
            return true;
        }
        if (digits == t) return false;
        edit_->insert(digits);  // full-width digits typed as digits
        return true;
    }

private:
    QLineEdit* edit_;
};

class NoTypingFilter final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        bool refuse = false;
        if (e->type() == QEvent::KeyPress) refuse = !typedText(static_cast<QKeyEvent*>(e)).isEmpty();
        else if (e->type() == QEvent::InputMethod)
            refuse = !static_cast<QInputMethodEvent*>(e)->commitString().isEmpty();
        if (!refuse) return QObject::eventFilter(o, e);
        ui::warning(kChooseGrade, QStringLiteral("警告"));
        return true;
    }
};

}  // namespace

void digitsOnly(QWidget* box, const QString& placeholder) {
    QLineEdit* edit = qobject_cast<QLineEdit*>(box);
    if (auto* c = qobject_cast<QComboBox*>(box)) edit = c->lineEdit();
    if (!edit) return;
    edit->installEventFilter(new DigitsFilter(edit));
    edit->setValidator(new DigitsValidator(edit, placeholder));
}

void noTyping(QComboBox* box) {
    box->installEventFilter(new NoTypingFilter(box));
    if (box->lineEdit()) box->lineEdit()->installEventFilter(new NoTypingFilter(box));
}

bool enteredByUser(const QEvent* e) {
    if (e->type() != QEvent::FocusIn) return false;
    const Qt::FocusReason r = static_cast<const QFocusEvent*>(e)->reason();
    return r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason;
}

void fillGrades(QComboBox* box, const QStringList& leading) {
    box->clear();
    box->addItems(leading);
    QSqlQuery q = db::exec(QStringLiteral("select nj, njmc from tbnianji order by nj"));
    while (q.next()) box->addItem(grade::item(q.value(0).toInt(), q.value(1).toString()));
}

}  // namespace inputs
