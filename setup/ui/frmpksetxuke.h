#pragma once
#include <QDialog>

class BlockGrid;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// 学科名称及其禁止排课时间设置: subjects and the slots each must stay free.
class FrmPkSetXuke : public QDialog {
    Q_OBJECT
public:
    explicit FrmPkSetXuke(QWidget* parent = nullptr);

private:
    void fill();
    void pick();
    void save();
    void del();
    void cancel();
    bool gridReady();
    bool write(int jc, bool block);

    QLineEdit *txtpx, *txtxk;
    QPushButton *cmd_save, *cmd_del, *cmd_quxiao;
    QTreeWidget* lvwxueke;
    BlockGrid* frmgrkb;
    qint64 id_ = 0;        // selected subject; 0 while adding
    QString name_;         // its name, for the delete question
    QString gridSubject_;  // whose blocked slots the grid shows
};
