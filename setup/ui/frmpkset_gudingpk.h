#pragma once
#include <QDialog>

class QPushButton;
class SlotGrid;

// 全校固定课设置: the school-wide fixed lesson of each slot, typed into a
// grid of boxes.
class FrmPkSet_gudingPk : public QDialog {
    Q_OBJECT
public:
    explicit FrmPkSet_gudingPk(QWidget* parent = nullptr);

private:
    void save();

    SlotGrid* grid_;
    QPushButton* cmd_save;
};
