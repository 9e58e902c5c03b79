#include "screens.h"

#include "db.h"
#include "notice.h"
#include "prompt.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QRadioButton>
#include <QHash>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>

namespace screens {

namespace {
struct Entry {
    Mode mode;
    Factory factory;
};
QHash<QString, Entry>& registry() {
    static QHash<QString, Entry> r;
    return r;
}
QPointer<QMdiArea> gArea;

// The button Enter presses in a box (a child of the box, so it goes with it).
class EnterLink final : public QObject {
public:
    EnterLink(QWidget* box, QAbstractButton* target) : QObject(box), button(target) { setObjectName(kName); }
    static inline const QString kName = QStringLiteral("paike_enterLink");
    QPointer<QAbstractButton> button;
};

bool press(QAbstractButton* b) {
    if (!b || !b->isEnabled() || !b->isVisibleTo(b->window())) return false;
    b->click();
    return true;
}

// Enter that the focused widget left alone (a button that is not the
// dialog's default, a text box) comes to the dialog.
bool enterPressed(QDialog* dialog) {
    QWidget* focus = dialog->focusWidget();
    auto* button = qobject_cast<QAbstractButton*>(focus);
    if (button && !qobject_cast<QCheckBox*>(button) && !qobject_cast<QRadioButton*>(button)) {
        press(button);
        return true;
    }
    for (QWidget* w = focus; w && w != dialog; w = w->parentWidget())
        if (auto* link = w->findChild<QObject*>(EnterLink::kName, Qt::FindDirectChildrenOnly))
            return press(static_cast<EnterLink*>(link)->button);
    return false;
}

class KeyFilter final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return QObject::eventFilter(o, e);
        const auto* k = static_cast<QKeyEvent*>(e);
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
        if (k->key() == Qt::Key_Escape && mods == Qt::NoModifier) return true;
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && mods == Qt::NoModifier)
            if (auto* dialog = qobject_cast<QDialog*>(o); dialog && enterPressed(dialog)) return true;
        return QObject::eventFilter(o, e);
    }
};
}  // namespace

void enterPresses(std::initializer_list<QWidget*> boxes, QAbstractButton* button) {
    for (QWidget* box : boxes)
        if (box) new EnterLink(box, button);
}

void ignoreEscape(QDialog* dialog) {
    if (!dialog || dialog->property("paike_ignoreEscape").toBool()) return;
    dialog->setProperty("paike_ignoreEscape", true);
    dialog->installEventFilter(new KeyFilter(dialog));
}

void add(const QString& name, Mode mode, Factory factory) { registry().insert(name, Entry{mode, std::move(factory)}); }

bool has(const QString& name) { return registry().contains(name); }

QWidget* make(const QString& name, QWidget* parent) {
    const auto it = registry().constFind(name);
    return it == registry().constEnd() ? nullptr : it->factory(parent);
}

QStringList names() {
    QStringList n = registry().keys();
    n.sort();
    return n;
}

bool requireGrades() {
    bool any = false;
    db::guard(QStringLiteral("读取年级"), [&] { any = db::exists(QStringLiteral("select ID from tbnianji limit 1")); });
    if (any) return true;
    ui::show(QStringLiteral("报错，当前没有设置年级\r\n\r\n注：软件将自动关闭，关闭后，请再次打开本软件，先到 "
                            "“系统设置/年级设置” 菜单中 设置好年级"),
             QStringLiteral("警告"), ui::Icon::Warning);
    ui::endProgram();
    return false;
}

void fitToScreen(QWidget* w, int minWidth) {
    // The size the window asks for (adjustSize() would cap it at two thirds
    // of the screen, which leaves the lists of the larger screens short).
    w->ensurePolished();
    QSize want = w->sizeHint().expandedTo(QSize(minWidth, 0));
    if (const QScreen* sc = w->screen()) want = want.boundedTo(sc->availableGeometry().size() - QSize(16, 40));
    w->resize(want.expandedTo(w->minimumSizeHint()));
}

void setMdiArea(QMdiArea* area) { gArea = area; }
QMdiArea* mdiArea() { return gArea; }

bool open(const QString& name, QWidget* parent) {
    const auto it = registry().constFind(name);
    if (it == registry().constEnd()) return false;
    const Entry e = *it;
    const bool loading = e.mode == Mode::ModalLoading || e.mode == Mode::ChildLoading;
    if (e.mode == Mode::ChildLoading && gArea && gArea->activeSubWindow()) gArea->activeSubWindow()->close();

    LoadingNotice* notice = nullptr;
    if (loading) {
        notice = new LoadingNotice(parent ? parent->window() : nullptr);
        notice->showNow();
    }
    QWidget* w = e.factory(parent);
    delete notice;
    if (!w) return true;
    ignoreEscape(qobject_cast<QDialog*>(w));

    switch (e.mode) {
    case Mode::Command:
        break;
    case Mode::ChildLoading:
        if (gArea) {
            w->setAttribute(Qt::WA_DeleteOnClose);
            QMdiSubWindow* sub = gArea->addSubWindow(w);
            sub->setAttribute(Qt::WA_DeleteOnClose);
            sub->showMaximized();
            break;
        }
        [[fallthrough]];
    case Mode::Modeless:
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        break;
    case Mode::Modal:
    case Mode::ModalLoading:
        if (auto* d = qobject_cast<QDialog*>(w)) {
            d->exec();
            delete d;
        } else {
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->setWindowModality(Qt::ApplicationModal);
            w->show();
        }
        break;
    }
    return true;
}

}  // namespace screens
