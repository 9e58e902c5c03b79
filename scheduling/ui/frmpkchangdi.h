#pragma once
#include "schoolrules.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;

// 场地设置: rooms that hold only so many classes at once (操场, 微机室,
// 实验室) and the subjects (of every grade or of one) taught there.
class FrmPkChangdi : public QDialog {
    Q_OBJECT
public:
    explicit FrmPkChangdi(QWidget* parent = nullptr);

private:
    void fill();
    void pick();
    void addUse();
    void removeUse();
    void save();
    void del();
    void cancel();
    void showUses(const QList<scheduling::rules::RoomUse>& uses);
    QList<scheduling::rules::RoomUse> shownUses() const;

    QTreeWidget* lvw_changdi;
    QLineEdit* txt_mc;
    QSpinBox* txt_rl;
    QComboBox* com_xk;
    QComboBox* com_find_nj;
    QPushButton* cmd_add_xk;
    QPushButton* cmd_del_xk;
    QTreeWidget* lvw_xk;
    QPushButton* cmd_save;
    QPushButton* cmd_del;
    QPushButton* cmd_quxiao;

    qint64 id_ = 0;  // the room being edited (0: a new one)
};
