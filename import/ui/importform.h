#pragma once
#include "imports.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// What sets one import screen apart from the others.
struct ImportScreen {
    QString form;          // the form's object name
    QString caption;
    QString templateFile;  // below 录入模板
    QStringList rules;     // the numbered rules, each a standing label
    std::function<imports::Outcome(const QString&, const imports::Remark&)> run;
    QString next;          // the screen shown after closing; empty: none
};

// The screen every import shares: choose a workbook, run the import, read
// what happened in 导入过程描述, open the template to fill it in.
class ImportForm : public QDialog {
    Q_OBJECT
public:
    ImportForm(ImportScreen screen, QWidget* parent = nullptr);

    void done(int r) override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void choose();
    void runImport();
    void openTemplate();
    void setRemark(const QString& text);

    ImportScreen s_;
    QLineEdit* txt_xls;
    QPushButton *cmd_sel_xls, *cmd_daoru, *cmd_Unload;
    QPlainTextEdit* txt_remark;
    QLabel *lbl_downxls, *Image1;
    bool closed_ = false;
};

// The four import screens.
QDialog* makeClassTeachersImport(QWidget* parent);
QDialog* makeQuotasImport(QWidget* parent);
QDialog* makeHeadTeachersImport(QWidget* parent);
QDialog* makeRosterImport(QWidget* parent);
