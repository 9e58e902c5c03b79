#pragma once
#include <QDate>
#include <QDialog>
#include <QList>

class DateBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// 每天排课节数设置: chooses the periods per day; a change ends the program.
// Beside it the two-week cycle (单双周): every week alike or 单周 and 双周, the
// first 单周, whether holiday weeks count, and the week each make-up day of
// the term's calendar follows.
class FrmPkSet_sys_jieshu : public QDialog {
    Q_OBJECT
public:
    explicit FrmPkSet_sys_jieshu(QWidget* parent = nullptr);

private:
    void save();
    int chosen() const;  // option 1..4, 0 when none
    QGroupBox* makeCycleFrame();
    void showCycle();
    void enableCycle();
    void saveCycle();
    // The list of what keeps the school from every week alike, as a workbook.
    void exportInTheWay(const QStringList& lines);

    QRadioButton* opt_jieshuPD[5] = {};
    QPushButton* cmd_save;
    int current_ = 0;  // periods per day read at load, 0 when unset

    QRadioButton* opt_zhouqi_1;  // 每周相同
    QRadioButton* opt_zhouqi_2;  // 单双周
    QCheckBox* chk_dzrq;
    DateBox* dt_dzrq;
    QCheckBox* chk_zt;
    QLabel* lbl_tiaoxiu;
    QTreeWidget* lvw_tiaoxiu;
    QList<std::pair<QDate, QComboBox*>> makeUpWeeks_;
    QPushButton* cmd_save_zhouqi;
};
