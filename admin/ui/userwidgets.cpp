#include "userwidgets.h"

#include "prompt.h"
#include "users.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace userui {

QLineEdit* box(QWidget* parent, const char* name) {
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setMinimumWidth(170);
    return b;
}

QLabel* note(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("QLabel{color:#707070;}"));
    return l;
}

void line(QGridLayout* form, int* row, const QString& label, QLineEdit* box, const QString& noteText) {
    QWidget* parent = form->parentWidget();
    form->addWidget(new QLabel(label, parent), *row, 0);
    form->addWidget(box, *row, 1);
    if (!noteText.isEmpty()) form->addWidget(note(parent, noteText), *row, 2);
    ++*row;
}

void checkEmailOnLeave(QLineEdit* email, const QEvent* focusOut) {
    const Qt::FocusReason why = static_cast<const QFocusEvent*>(focusOut)->reason();
    if (why == Qt::ActiveWindowFocusReason || why == Qt::PopupFocusReason) return;
    if (email->text().isEmpty() || users::isValidEmail(email->text())) return;
    email->clear();
    ui::warning(users::kBadEmail, QStringLiteral("提示"));
}

}  // namespace userui
