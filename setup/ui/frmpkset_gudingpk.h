#pragma once
#include <QDialog>
#include <QMap>

class QPushButton;
class SlotGrid;

// 全校固定课设置: the school-wide fixed lesson of each slot, typed into a
// grid of boxes.
class FrmPkSet_gudingPk : public QDialog {
    Q_OBJECT
public:
    explicit FrmPkSet_gudingPk(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void save();
    QMap<int, QString> typed() const;

    SlotGrid* grid_;
    QPushButton* cmd_save;
    QMap<int, QString> saved_;  // what the boxes held when last read or saved
};
