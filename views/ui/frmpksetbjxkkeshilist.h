#pragma once
#include <optional>
#include "filteredlist.h"

#include <QDialog>

class AssignPanel;
class QLineEdit;

// 各班学科应排课时管理与导入: every class's weekly quota of every subject,
// and one class's quotas added, changed or removed at a time.
class FrmPkSetbjxkkeshilist : public QDialog {
    Q_OBJECT
public:
    // Room for the lists; the window is kept within the screen.
    QSize sizeHint() const override { return {1300, 700}; }
    explicit FrmPkSetbjxkkeshilist(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rowPicked();
    void add();
    void del();
    void save();
    void refresh();
    // The quota typed in half lessons; nothing (told) when it cannot be one.
    std::optional<int> typedHalves(const QString& text);

    FilteredList board_;
    AssignPanel* frm_lvw_bjxkks;
    QLineEdit* txt_addxkks;
    QLineEdit* txt_xkks;
};
