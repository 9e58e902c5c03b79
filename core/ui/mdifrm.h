#pragma once
#include <QHash>
#include <QMainWindow>

class QAction;
class QLabel;
class QMenu;
class QMdiArea;
class QTimer;
class QToolBar;
class QToolButton;

// The main window: menus, tool bar, status bar and the area for child screens.
class MDIfrm : public QMainWindow {
    Q_OBJECT
public:
    explicit MDIfrm(QWidget* parent = nullptr);
    ~MDIfrm() override;

    QAction* item(const QString& name) const { return items_.value(name); }
    QMenu* menu(const QString& name) const { return menus_.value(name); }
    // Tool bar button at a position 1..24 (its action in the tool bar).
    QAction* toolButton(int position) const { return tools_.value(position); }
    QMdiArea* area() const { return area_; }
    // The background picture as drawn on a screen of this pixel density.
    QPixmap background(qreal devicePixelRatio) const;
    // Refreshes the clock panel (also done every second).
    void tickClock();
    // Ends the user's session (after a restore or a move to the server): the
    // open screens close and loginAgain() asks for the login window above
    // the main window; nothing is asked.
    void returnToLogin();

signals:
    void loginAgain();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void applyRole();
    void openScreen(const QString& name);
    // A tool bar button's tooltip: its menu item's caption and shortcut.
    QString toolTipFor(const QString& target) const;

    QMdiArea* area_;
    QToolBar* Toolbar1 = nullptr;
    QLabel* panels_[3] = {nullptr, nullptr, nullptr};
    QTimer* Timer1 = nullptr;
    QHash<QString, QAction*> items_;
    QHash<QString, QMenu*> menus_;
    QHash<int, QAction*> tools_;
};
