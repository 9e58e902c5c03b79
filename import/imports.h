#pragma once
#include <QString>

#include <functional>

// The four spreadsheet imports: class teachers (tbbjjs), weekly lesson quotas
// (tbbjxkkeshi), head teachers (tb_banzhuren) and the teacher roster
// (tbjsmd). Each reads sheet Sheet1 of a workbook (.xlsx or .xls), checks
// every row against the school before it writes anything, asks before it
// replaces a class's data, and writes everything from that replacement to
// its last row in one transaction: a refusal or a failure leaves the
// database as it was. Messages and questions go through the ui facade.
namespace imports {

// Shows the progress and result text of the screen (导入过程描述).
using Remark = std::function<void(const QString&)>;

struct Outcome {
    bool imported = false;  // the rows were written
    bool spent = false;     // the screen clears the path and disables 执行导入
};

Outcome classTeachers(const QString& path, const Remark& remark);
Outcome quotas(const QString& path, const Remark& remark);
Outcome headTeachers(const QString& path, const Remark& remark);
Outcome roster(const QString& path, const Remark& remark);

// The templates below the program's 录入模板 folder.
inline const QString kClassTeachersTemplate = QStringLiteral("各班任课教师名单录入模板.xlsx");
inline const QString kQuotasTemplate = QStringLiteral("各班各学科应排课时录入模板.xlsx");
inline const QString kHeadTeachersTemplate = QStringLiteral("各班班主任名单导入模板.xlsx");
inline const QString kRosterTemplate = QStringLiteral("教师基础名单录入模板.xlsx");
inline const QString kTemplateFolder = QStringLiteral("录入模板");
QString templatePath(const QString& file);

// The largest weekly quota a cell may hold: every slot of the week.
inline constexpr int kMaxQuota = 45;

}  // namespace imports
