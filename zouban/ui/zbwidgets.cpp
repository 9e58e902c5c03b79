/*
 * Shared constructors for the 走班 dialogs: named buttons, titled frames, and conversion between a
 * grade picker's text and a grade number through grade::parse.
 */
#include "zbwidgets.h"

#include "grade.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zbui {

QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

QGroupBox* frame(const QString& name, const QString& title, QWidget* inside, QWidget* parent) {
    auto* f = new QGroupBox(title, parent);
    f->setObjectName(name);
    auto* l = new QVBoxLayout(f);
    // A null inside gives an empty frame.
    if (inside) l->addWidget(inside);
    return f;
}

int gradeOf(const QComboBox* box) {
    QString nj, njmc;
    return grade::parse(box->currentText(), &nj, &njmc) ? nj.toInt() : 0;
}

void showGrade(QComboBox* box, int nj) {
    for (int i = 0; i < box->count(); ++i) {
        QString n, njmc;
        // Every matching item is selected in turn, so with duplicates the last one wins; no match
        // leaves the picker as it was.
        if (grade::parse(box->itemText(i), &n, &njmc) && n.toInt() == nj) {
            const QSignalBlocker block(box);
            box->setCurrentIndex(i);
        }
    }
}

}  // namespace zbui
