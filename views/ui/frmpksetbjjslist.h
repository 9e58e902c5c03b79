#pragma once
#include "filteredlist.h"

#include <QWidget>

class AssignPanel;
class QComboBox;

// 各班任课教师名单查看与管理: every class's subject teachers and head teacher
// side by side, and one class's teachers changed at a time (with the
// timetable lessons that follow them).
class FrmPkSetbjjslist : public QWidget {
    Q_OBJECT
public:
    explicit FrmPkSetbjjslist(QWidget* parent = nullptr);

private:
    void rowPicked();
    void subjectForAdding();
    void add();
    void del();
    void save();
    // Both lists again after a change; the changed row stays chosen.
    void refresh(const QString& keepRow = {});

    FilteredList board_;
    AssignPanel* frm_lvw_bjjs;
    QComboBox* com_xkjsxm_add;
    QComboBox* com_xkxm;
};
