#pragma once
#include "filteredlist.h"

#include <QDialog>

class QGroupBox;
class QLineEdit;

// 各班各学科已排课时查看: lessons placed against the quota for every class and
// subject at once, and one class's subjects in detail.
class FrmPkSetbjxkkeshiView : public QDialog {
    Q_OBJECT
public:
    // Room for the lists; the window is kept within the screen.
    QSize sizeHint() const override { return {1300, 700}; }
    explicit FrmPkSetbjxkkeshiView(QWidget* parent = nullptr);

private:
    void classPicked();

    FilteredList board_;
    QLineEdit* Text1;
    QGroupBox* frm_lvw_bjxkks;
    QTreeWidget* lvw_bjxkks;
};
