#pragma once
#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QPushButton;

// 全校课表打印: the whole school's (or one grade's) timetables at once: the
// 全校总课表 and the 教师总课表 on A3 pages, and every class's or teacher's
// timetable a page on A4; each printed with a preview, saved as PDF or (the
// two summaries) as a workbook.
class FrmPkPrint_quanxiao : public QDialog {
    Q_OBJECT
public:
    // Null when the school has no grade (the program is ended then).
    static FrmPkPrint_quanxiao* create(QWidget* parent = nullptr);

private:
    explicit FrmPkPrint_quanxiao(QWidget* parent);
    // The grade chosen, or none for 所有年级.
    std::optional<int> grade() const;
    // Builds what a button asks for behind the busy cursor, then prints it
    // or writes it.
    void run(const std::function<void()>& work);

    QComboBox* com_find_nj;
    QCheckBox *chk_ggk, *chk_jsmd;
    QPushButton *cmd_dayin_zkb, *cmd_pdf_zkb, *cmd_xls_zkb;
    QPushButton *cmd_dayin_jszkb, *cmd_pdf_jszkb, *cmd_xls_jszkb;
    QPushButton *cmd_dayin_gebj, *cmd_pdf_gebj;
    QPushButton *cmd_dayin_gejs, *cmd_pdf_gejs;
    QPushButton* cmd_close;
};
