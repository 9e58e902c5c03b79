#include "setupkit.h"

#include "db.h"
#include "slotcode.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>


QList<int> blockedSlots(QWidget* form) {
    QList<int> b;
    for (int jc : slot::all())
        if (child<QAbstractButton>(form, QStringLiteral("cmdgrkb_%1").arg(jc))->text() == QStringLiteral("不排课"))
            b << jc;
    return b;
}

void typeInto(QWidget* w, const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 0x80 && c.isPrint()) {
            QTest::keyClick(w, c.toLatin1());
        } else {
            QInputMethodEvent e;
            e.setCommitString(QString(c));
            QApplication::sendEvent(w, &e);
        }
    }
}

void pasteInto(QWidget* w, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
}
