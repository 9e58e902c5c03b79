#include "xlsxexport.h"

#include "prompt.h"

#include <QDir>
#include <QFileInfo>

namespace xlsx {

TemplateExport::TemplateExport(std::function<void()> beforeMessage) : beforeMessage_(std::move(beforeMessage)) {}

void TemplateExport::tell(const QString& text) {
    if (beforeMessage_) beforeMessage_();
    ui::warning(text, QStringLiteral("提示"));
}

bool TemplateExport::open(const QString& templatePath) {
    book_.reset();
    const QString path = QDir::toNativeSeparators(templatePath);
    base_ = QFileInfo(path).completeBaseName();
    if (!QFileInfo::exists(path)) {
        tell(QStringLiteral("找不到导出模板文件：\r\n") + path);
        return false;
    }
    QString why;
    book_ = Workbook::open(path, &why);
    if (!book_) {
        tell(QStringLiteral("无法读取导出模板文件：\r\n") + path + QStringLiteral("\r\n\r\n原因：") + why);
        return false;
    }
    return true;
}

void TemplateExport::cell(int row, int col, const Value& v) {
    if (book_) book_->set(row, col, v);
}

void TemplateExport::cells(int row, int col, const QList<Value>& values) {
    for (const Value& v : values) cell(row, col++, v);
}

bool TemplateExport::renameSheet(const QString& name) {
    if (!book_) return false;
    QString why;
    if (book_->renameSheet(name, &why)) return true;
    tell(QStringLiteral("工作表不能命名为“%1”：\r\n").arg(name) + why);
    return false;
}

QString TemplateExport::finish(const QString& name) {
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

}  // namespace xlsx
