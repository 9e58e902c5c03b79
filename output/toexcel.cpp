#include "toexcel.h"

#include "appcontext.h"
#include "prompt.h"

#include <QDir>
#include <QFileInfo>

namespace toExcel {

QString classSummary(int periods) {
    return QStringLiteral("导出模板/各班课表汇总表/各班课表汇总表%1.xltx").arg(periods);
}

QStringList allTemplates() {
    QStringList all{kReport, kClassTeachers, kClassQuotas, kPlacedAgainstRequired, kGradeTeachers, kMonthlyCount,
                     kCountRecords, kClashes};
    for (int p = 6; p <= 9; ++p) all << classSummary(p);
    return all;
}

QString templatePath(const QString& templ) {
    QString t = templ;
    t.replace(u'\\', u'/');
    return QDir(app::programDir()).filePath(QStringLiteral("xlt/") + t);
}

Export::Export(std::function<void()> beforeMessage) : beforeMessage_(std::move(beforeMessage)) {}

void Export::tell(const QString& text) {
    if (beforeMessage_) beforeMessage_();
    ui::warning(text, QStringLiteral("提示"));
}

bool Export::xlt_open(const QString& templ) {
    book_.reset();
    const QString path = QDir::toNativeSeparators(templatePath(templ));
    base_ = QFileInfo(path).completeBaseName();
    if (!QFileInfo::exists(path)) {
        tell(QStringLiteral("找不到导出模板文件：\r\n") + path);
        return false;
    }
    QString why;
    book_ = xlsx::Workbook::open(path, &why);
    if (!book_) {
        tell(QStringLiteral("无法读取导出模板文件：\r\n") + path + QStringLiteral("\r\n\r\n原因：") + why);
        return false;
    }
    return true;
}

void Export::cell(int row, int col, const xlsx::Value& v) {
    if (book_) book_->set(row, col, v);
}

void Export::cells(int row, int col, const QList<xlsx::Value>& values) {
    for (const xlsx::Value& v : values) cell(row, col++, v);
}

bool Export::renameSheet(const QString& name) {
    if (!book_) return false;
    QString why;
    if (book_->renameSheet(name, &why)) return true;
    tell(QStringLiteral("工作表不能命名为“%1”：\r\n").arg(name) + why);
    return false;
}

QString Export::xlt_show(const QString& name) {
    if (!book_) return {};
    QString why;
    const QString path = book_->saveNew(name.isEmpty() ? base_ : name, &why);
    if (path.isEmpty()) {
        tell(QStringLiteral("导出失败，没有生成文件。\r\n\r\n原因：") + why);
        return {};
    }
    if (beforeMessage_) beforeMessage_();
    ui::tellSaved({path});
    return path;
}

}  // namespace toExcel
