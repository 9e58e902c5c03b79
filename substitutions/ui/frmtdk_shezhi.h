#pragma once
#include "tdkoptions.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;

// 代课设置: the caps of cover per week and term (the school's and some
// teachers' own), the staff never asked and those asked first, who is on
// duty each weekday, and whether 一键安排 proposes swaps.
class FrmTdk_shezhi : public QDialog {
    Q_OBJECT
public:
    explicit FrmTdk_shezhi(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // A list of names with a box to add one and a button to remove the
    // chosen one.
    struct NameList {
        QTreeWidget* list;
        QComboBox* box;
        QPushButton* add;
        QPushButton* remove;
        QStringList names;
    };
    QWidget* nameList(NameList& l, const QString& key, const QString& title);
    void listNames(NameList& l);
    void addName(NameList& l);
    void listCaps();
    void addCap();
    void removeCap();
    tdk::Options current() const;
    bool save();

    tdk::Options options_;
    QSpinBox* spin_zsx;   // per week
    QSpinBox* spin_xqsx;  // per term
    QTreeWidget* lvw_sx;
    QComboBox* com_sxjs;
    QSpinBox* spin_jszsx;
    QSpinBox* spin_jsxqsx;
    QPushButton* cmd_sxadd;
    QPushButton* cmd_sxdel;
    NameList never_;
    NameList preferred_;
    std::array<QLineEdit*, 5> txt_zb{};
    QCheckBox* chk_tk;
    QPushButton* cmd_save;
    QPushButton* cmd_close;
    bool dirty_ = false;
};
