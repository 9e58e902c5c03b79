#pragma once
#include "teacherblocks.h"

#include <QDialog>

#include <optional>

class BlockGrid;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// 部分教师禁止排课时间设置: slots in which chosen teachers stay free, set
// teacher by teacher or for the whole selected list at once (group mode).
class FrmPkSet_js_nopksj : public QDialog {
    Q_OBJECT
public:
    explicit FrmPkSet_js_nopksj(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    using Teacher = teacherblocks::Teacher;

    void fillAvailable();
    void resetSearch();
    void recaption();
    void updateGroupBox();
    void moveOne();
    void moveAll();
    void pickSelected();
    void removeOne();
    void removeAll();
    void groupToggled(bool on);
    void noTeacher();
    bool gridReady();
    bool write(int jc, bool block);

    QList<Teacher> listed() const;
    bool isListed(const Teacher& t) const;
    static bool holds(const QTreeWidget* list, const Teacher& t);
    static Teacher teacherOf(const QTreeWidgetItem* item);
    static void addRow(QTreeWidget* list, const Teacher& t);
    static QTreeWidgetItem* chosen(QTreeWidget* list);

    QGroupBox *frm_alljs, *frm_js_sel;
    QLineEdit* txt_findjs;
    QComboBox* com_find_xk;
    QTreeWidget *lvw_alljs, *lvw_js_sel;
    QPushButton *cmd_js_to, *cmd_js_to_all, *cmd_js_out, *cmd_js_del;
    QCheckBox* chk_tongyipk;
    QLabel* lbl_tongyipk;
    BlockGrid* frmgrkb;
    std::optional<Teacher> current_;  // the teacher the grid shows
};
