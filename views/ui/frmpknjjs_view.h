#pragma once
#include "filteredlist.h"

#include <QDialog>

// 年级教师简表: who teaches each subject in each grade.
class FrmPknjjs_view : public QDialog {
    Q_OBJECT
public:
    // Room for the lists; the window is kept within the screen.
    QSize sizeHint() const override { return {1100, 640}; }
    explicit FrmPknjjs_view(QWidget* parent = nullptr);

private:
    FilteredList board_;
};
