#include "imports.h"

#include "appcontext.h"
#include "db.h"
#include "pinyin.h"
#include "prompt.h"
#include "roster.h"
#include "sheetdb.h"
#include "sheettable.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <cmath>
#include <optional>

namespace imports {

namespace {

using xlsx::Value;

const QString kGrade = QStringLiteral("年级");
const QString kClass = QStringLiteral("班级");
const QString kName = QStringLiteral("姓名");
const QString kSubject = QStringLiteral("学科");
const QString kError = QStringLiteral("错误");
const QString kCongratulations = QStringLiteral("恭喜");
const QString kFailed = QStringLiteral("操作失败！   ");
const QString kBlank = QStringLiteral("\r\n\r\n");

const QString kChecking = QStringLiteral("正在验证Excel文件的合法性，请稍候 ……");
const QString kWriting = QStringLiteral("验证完毕，记录合法！正在执行导入，请稍候 ……");
const QString kInvalid = QStringLiteral("报错,EXCEL文件不合法，请导入由Excel模板文件生成的数据！");
const QString kInvalidClasses =
    QStringLiteral("EXCEL中必须包含“Sheet1”表，且第一列必须为【年级】，第二列必须为【班级】，第三开始为【学科】");
const QString kInvalidRoster = QStringLiteral("EXCEL中必须包含“Sheet1”表，且必须包含【姓名】与【学科】两列");

// A message that ends an import: shown with the warning icon.
struct Stop {
    QString text;
    QString title;
};

[[noreturn]] void stop(const QString& text, const QString& title = kError) { throw Stop{text, title}; }

// The workbook cannot be read as the imports need it.
[[noreturn]] void invalid(const QString& layout, const QString& why = {}) {
    QString text = kInvalid + kBlank + layout;
    if (!why.isEmpty()) text += kBlank + QStringLiteral("（原因：%1）").arg(why);
    stop(text, QStringLiteral("警告"));
}

sheet::Table readSheet(const QString& path, const QString& layout) {
    sheet::Read r = sheet::read(path);
    if (!r.table) invalid(layout, r.why);
    if (r.table->columns() == 0) invalid(layout, QStringLiteral("“Sheet1”表是空的"));
    return std::move(*r.table);
}

QString rowText(int dataRow) { return QString::number(dataRow + 2); }

// ---- checks of the sheet's form, for the columns an import reads ----

void checkForm(const sheet::Table& t, const QList<int>& cols) {
    for (const xlsx::Range& m : t.merged)
        for (int c : cols)
            if (c >= m.col1 && c <= m.col2)
                stop(kFailed + QStringLiteral("Excel文件中有合并的单元格（%1:%2），导入无法继续！")
                                   .arg(xlsx::cellName(m.row1, m.col1), xlsx::cellName(m.row2, m.col2)) +
                     kBlank + QStringLiteral("请取消合并，在每个单元格中分别填写后再执行导入。"));
    QHash<QString, int> seen;
    for (int c : cols) {
        const QString h = t.header(c);
        if (h.isEmpty())
            stop(kFailed + QStringLiteral("Excel文件第 1 行（表头）的单元格 %1 是空的！").arg(sheet::headerCellName(c)) +
                 kBlank + QStringLiteral("表头的每一列都必须有名称，请填写或删除该列后再执行导入。"));
        if (h != h.trimmed())
            stop(kFailed + QStringLiteral("Excel文件第 1 行（表头）的单元格 %1 “%2”的前后有空格！")
                               .arg(sheet::headerCellName(c), h) +
                 kBlank + QStringLiteral("请删除空格后再执行导入。"));
        const QString key = h.toLower();
        if (seen.contains(key))
            stop(kFailed + QStringLiteral("Excel文件第 1 行（表头）中“%1”出现了两次（单元格 %2 与 %3）！")
                               .arg(h, sheet::headerCellName(seen[key]), sheet::headerCellName(c)) +
                 kBlank + QStringLiteral("表头名称不能重复，请修改后再执行导入。"));
        seen.insert(key, c);
    }
    if (t.rows.isEmpty())
        stop(kFailed + QStringLiteral("Excel文件的“Sheet1”表中只有表头，没有要导入的数据！") + kBlank +
             QStringLiteral("请先按表头填写数据再执行导入。"));
}

// A cell holds text with blanks around it, or an error value of a formula.
void checkCell(const sheet::Table& t, int i, int col) {
    const Value& v = t.at(i, col);
    if (v.type() == Value::Type::Error)
        stop(kFailed + QStringLiteral("Excel文件第 %1 行的单元格 %2 是错误值“%3”！")
                           .arg(rowText(i), sheet::cellName(i, col), v.text()) +
             kBlank + QStringLiteral("请修改后再执行导入。"));
    if (v.type() == Value::Type::Text && v.text() != v.text().trimmed())
        stop(kFailed + QStringLiteral("Excel文件第 %1 行的单元格 %2 “%3”的前后有空格！")
                           .arg(rowText(i), sheet::cellName(i, col), v.text()) +
             kBlank + QStringLiteral("请删除空格后再执行导入。"));
}

// A whole number written with the digits 0-9: a number cell, or text of
// digits alone.
std::optional<qint64> wholeNumber(const Value& v) {
    if (v.type() == Value::Type::Number) {
        const double n = v.number();
        if (std::floor(n) == n && std::fabs(n) <= 1e9) return qint64(n);
        return std::nullopt;
    }
    if (v.type() != Value::Type::Text) return std::nullopt;
    const QString s = v.text();
    if (s.isEmpty() || s.size() > 9) return std::nullopt;
    for (QChar ch : s)
        if (ch < u'0' || ch > u'9') return std::nullopt;
    return s.toLongLong();
}

// ---- classes ----

struct ClassRow {
    int row = 0;  // data row, from 0
    QString grade;
    int bj = 0;
};

// "高一（1）、（2）| 高二（5）": the rows in sheet order, the grade named
// again where it changes.
QString classList(const QList<ClassRow>& rows) {
    QString out;
    for (int i = 0; i < rows.size(); ++i) {
        const QString bj = QStringLiteral("（%1）").arg(rows[i].bj);
        if (i == 0) out = rows[i].grade + bj;
        else if (rows[i].grade == rows[i - 1].grade) out += QStringLiteral("、") + bj;
        else out += QStringLiteral("| ") + rows[i].grade + bj;
    }
    return out;
}

// The grade and class of every row: the grade filled in, the class a whole
// number from 1 (the grade's own limit is checked with the grades).
QList<ClassRow> classRows(sheet::Table& t, bool unique) {
    QList<ClassRow> out;
    QHash<QString, int> seen;  // grade (letter case ignored) and class -> data row
    for (int i = 0; i < t.rows.size(); ++i) {
        checkCell(t, i, 1);
        checkCell(t, i, 2);
        const Value& g = t.at(i, 1);
        if (g.isEmpty())
            stop(kFailed + QStringLiteral("Excel文件第 %1 行的【年级】是空的（单元格 %2）！")
                               .arg(rowText(i), sheet::cellName(i, 1)) +
                 kBlank + QStringLiteral("请填写年级，或删除该行后再执行导入。"));
        const std::optional<qint64> bj = wholeNumber(t.at(i, 2));
        if (!bj || *bj < 1)
            stop(kFailed + QStringLiteral("Excel文件第 %1 行的【班级】“%2”（单元格 %3）不是有效的班级！")
                               .arg(rowText(i), t.at(i, 2).text(), sheet::cellName(i, 2)) +
                 kBlank + QStringLiteral("班级必须用半角数字填写，是从 1 到该年级班级数之间的整数，请修改后再执行导入。"));
        t.rows[i][1] = Value(double(*bj));
        ClassRow c{i, g.text(), int(*bj)};
        if (unique) {
            const QString key = c.grade.toLower() + QChar(0) + QString::number(c.bj);
            if (const auto it = seen.constFind(key); it != seen.constEnd())
                stop(kFailed + QStringLiteral("Excel文件中【%1（%2）】班出现了两次（第 %3 行与第 %4 行）！")
                                   .arg(c.grade)
                                   .arg(c.bj)
                                   .arg(rowText(*it), rowText(i)) +
                     kBlank + QStringLiteral("每个班级只能占一行，请合并为一行后再执行导入。"));
            seen.insert(key, i);
        }
        out << c;
    }
    return out;
}

// Every header from the third column must be a subject of the school.
void checkSubjects(const sheet::Table& t) {
    for (int c = 3; c <= t.columns(); ++c) {
        const QString h = t.header(c);
        if (!db::exists(QStringLiteral("select ID from tbxueke where xk=? limit 1"), {h.trimmed()}))
            stop(kFailed + QStringLiteral("导入的学科必须在系统中存在的学科！") + kBlank +
                 QStringLiteral("因为学科：【%1】在系统中不存在，请先在系统中新增该 学科名称 再 执行导入").arg(h));
    }
}

// Every grade of the sheet must exist and have at least as many classes as
// the sheet's largest class of it.
void checkGrades(const sheet::Db& sdb) {
    if (sdb.column(kGrade) != QLatin1String("c1") || sdb.column(kClass) != QLatin1String("c2")) invalid(kInvalidClasses);
    QSqlQuery q = sdb.exec(QStringLiteral("select c1 as njmc, max(c2) as maxbj from sheet group by c1"));
    while (q.next()) {
        const QString grade = q.value(0).toString();
        const qint64 maxbj = q.value(1).toLongLong();
        QSqlQuery g = db::exec(QStringLiteral("select bjn from tbnianji where njmc=? limit 1"), {grade});
        if (!g.next())
            stop(kFailed + QStringLiteral("导入的年级必须在系统中存在的年级！") + kBlank +
                 QStringLiteral("因为年级：【%1】在系统中不存在，请先在系统中新增该 【%1】年级 再执行导入").arg(grade));
        const qint64 bjn = g.value(0).toLongLong();
        if (maxbj > bjn)
            stop(kFailed + QStringLiteral("导入年级的最大班级不得大于系统中存在的年级的最大班级！") + kBlank +
                 QStringLiteral("导入的【%1（%2）】班 超出系统中【%1】年级的最大班级数【%3】，").arg(grade).arg(maxbj).arg(bjn) +
                 kBlank + QStringLiteral("请先在系统中更改该 【%1】 年级的 最大班级数 后再执行导入").arg(grade));
    }
}

// The rows whose class has a row in the table (asked once per class).
QList<ClassRow> classesIn(const QString& table, const QList<ClassRow>& rows) {
    QList<ClassRow> found;
    QHash<QString, bool> asked;
    const QString sql = QStringLiteral("select ID from %1 where njmc=? and bj=? limit 1").arg(table);
    for (const ClassRow& c : rows) {
        const QString key = c.grade.toLower() + QChar(0) + QString::number(c.bj);
        auto it = asked.find(key);
        if (it == asked.end()) it = asked.insert(key, db::exists(sql, {c.grade, c.bj}));
        if (*it) found << c;
    }
    return found;
}

// The question before a class's data is replaced: true for Yes.
bool askReplace(const QString& title, const QString& intro, const QString& list, const QString& what) {
    const QString text = intro + kBlank + list + QStringLiteral("\r\n\r\n\r\n") +
                         QStringLiteral("*** 确认要继续导入吗 ？   （继续导入将清除Excel中所有班级在系统中原%1）").arg(what) +
                         kBlank + QStringLiteral("继续导入请按【是】，取消导入请按【否】") + kBlank + QStringLiteral(" ");
    return ui::show(text, title, ui::Icon::Information, ui::Buttons::YesNo) == ui::Answer::Yes;
}

// A prepared insert run once per row.
class Inserter {
public:
    Inserter(const QString& table, const QStringList& cols) : q_(db::connection()) {
        QStringList marks;
        for (qsizetype i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
        sql_ = QStringLiteral("insert into %1 (%2) values (%3)")
                   .arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        if (!q_.prepare(sql_)) throw sheet::errorOf(q_.lastError(), sql_);
    }
    void operator()(const QVariantList& values) {
        for (const QVariant& v : values) q_.addBindValue(v);
        if (!q_.exec()) throw sheet::errorOf(q_.lastError(), sql_);
    }

private:
    QSqlQuery q_;
    QString sql_;
};

// Fills the grade numbers (and subject order numbers) left empty in a table.
void fillCodes(const QString& table, bool subjects) {
    QSqlQuery g = db::exec(QStringLiteral("select nj, njmc from tbnianji"));
    while (g.next())
        db::exec(QStringLiteral("update %1 set nj=? where njmc=? and nj is null").arg(table), {g.value(0), g.value(1)});
    if (!subjects) return;
    QSqlQuery s = db::exec(QStringLiteral("select px, xk from tbxueke"));
    while (s.next())
        db::exec(QStringLiteral("update %1 set xkpx=? where xk=? and xkpx is null").arg(table), {s.value(0), s.value(1)});
}

void deleteClasses(const QString& table, const QList<ClassRow>& rows) {
    QSet<QString> done;
    for (const ClassRow& c : rows) {
        const QString key = c.grade.toLower() + QChar(0) + QString::number(c.bj);
        if (done.contains(key)) continue;
        done.insert(key);
        db::exec(QStringLiteral("delete from %1 where njmc=? and bj=?").arg(table), {c.grade, c.bj});
    }
}

// ---- the three imports by class ----

enum class Kind { Teachers, Quotas, HeadTeachers };

struct Target {
    QString table;
    QString title;     // of the question
    QString intro;     // its first line
    QString listed;    // its second line
    QString what;      // what the replacement clears
    QString success;   // "成功导入 n " + success
};

Target targetOf(Kind k) {
    switch (k) {
    case Kind::Teachers:
        return {QStringLiteral("tbbjjs"), QStringLiteral("警告 - （现导入的班级中有班级存在任课教师记录）"),
                QStringLiteral("警告：现导入的班级中有班级存在任课教师名单！"), QStringLiteral("下列班级已存在教师名单："),
                QStringLiteral("教师名单"), QStringLiteral(" 个班级的任课教师")};
    case Kind::Quotas:
        return {QStringLiteral("tbbjxkkeshi"), QStringLiteral("警告 - （现导入的班级中有班级存在学科课时设置）"),
                QStringLiteral("警告：现导入的班级中有班级存在学科课时设置！"),
                QStringLiteral("下列班级已存在学科课时设置："), QStringLiteral("学科课时设置"),
                QStringLiteral(" 个班级的学科课时设置")};
    case Kind::HeadTeachers:
        break;
    }
    return {QStringLiteral("tb_banzhuren"), QStringLiteral("警告 - （现导入的班级中有班级存在班主任名单）"),
            QStringLiteral("警告：现导入的班级中有如下班级存在班主任名单："), QString(), QStringLiteral("班主任名单"),
            QStringLiteral(" 个班级的班主任")};
}

// Quota cells: empty is 0, otherwise a whole number from 0 to kMaxQuota.
QList<QList<int>> quotaCells(const sheet::Table& t) {
    QList<QList<int>> out;
    for (int i = 0; i < t.rows.size(); ++i) {
        QList<int> line;
        for (int c = 3; c <= t.columns(); ++c) {
            const Value& v = t.at(i, c);
            if (v.isEmpty()) {
                line << 0;
                continue;
            }
            const std::optional<qint64> n = wholeNumber(v);
            if (!n || *n < 0 || *n > kMaxQuota)
                stop(kFailed + QStringLiteral("Excel文件第 %1 行【%2】的课时“%3”（单元格 %4）不是 0 到 %5 之间的整数！")
                                   .arg(rowText(i), t.header(c), v.text(), sheet::cellName(i, c))
                                   .arg(kMaxQuota) +
                     kBlank + QStringLiteral("课时必须用半角数字填写，为空则按 0 课时导入，请修改后再执行导入。"));
            line << int(*n);
        }
        out << line;
    }
    return out;
}

// Names of teachers given two or more subjects in the sheet, as
// "name(subject)" joined by "、", in the order they first appear.
QString teachersWithTwoSubjects(const sheet::Table& t, const sheet::Db& sdb) {
    sdb.create(QStringLiteral("create table pairs (seq INTEGER, xm TEXT COLLATE NOCASE, xk TEXT COLLATE NOCASE)"));
    sdb.exec(QStringLiteral("create index ix_pairs on pairs (xm)"));
    int seq = 0;
    sdb.exec(QStringLiteral("begin"));
    for (int i = 0; i < t.rows.size(); ++i)
        for (int c = 3; c <= t.columns(); ++c)
            if (!t.at(i, c).isEmpty())
                sdb.exec(QStringLiteral("insert into pairs values (?,?,?)"), {++seq, t.at(i, c).text(), t.header(c)});
    sdb.exec(QStringLiteral("commit"));
    QSqlQuery q = sdb.exec(QStringLiteral(
        "select xm, xk, min(seq) as first from pairs p where xm<>'' and exists "
        "(select 1 from pairs o where o.xm=p.xm and o.xk<>p.xk) group by xm, xk order by first"));
    QStringList list;
    while (q.next()) list << q.value(0).toString() + QLatin1Char('(') + q.value(1).toString() + QLatin1Char(')');
    return list.join(QStringLiteral("、"));
}

Outcome byClass(Kind kind, const QString& path, const Remark& remark) {
    const Target target = targetOf(kind);
    remark(kChecking);
    sheet::Table t = readSheet(path, kInvalidClasses);

    // The columns this import reads.
    QList<int> cols{1, 2};
    const int last = kind == Kind::HeadTeachers ? qMin(3, t.columns()) : t.columns();
    for (int c = 3; c <= last; ++c) cols << c;
    checkForm(t, cols);
    if (kind != Kind::HeadTeachers) checkSubjects(t);
    if (t.header(1).compare(kGrade, Qt::CaseInsensitive) != 0 || t.header(2).compare(kClass, Qt::CaseInsensitive) != 0)
        invalid(kInvalidClasses);
    if (kind == Kind::HeadTeachers && t.columns() < 3)
        stop(kFailed + QStringLiteral("Excel文件中没有第 3 列【班主任姓名】！") + kBlank +
             QStringLiteral("请按模板填写后再执行导入。"));

    // Every row, before anything is written.
    const QList<ClassRow> rows = classRows(t, kind != Kind::HeadTeachers);
    for (int i = 0; i < t.rows.size(); ++i)
        for (int c = 3; c <= last; ++c) checkCell(t, i, c);
    QList<QList<int>> quotas;
    if (kind == Kind::Quotas) quotas = quotaCells(t);

    const sheet::Db sdb(t);
    checkGrades(sdb);

    if (kind == Kind::Teachers) {
        const QList<ClassRow> scheduled = classesIn(QStringLiteral("tbkebiao"), rows);
        if (!scheduled.isEmpty())
            stop(QStringLiteral("操作失败，导入无法继续！ 因导入的班级中有班级存在排课记录！") + kBlank +
                 QStringLiteral("如要执行导入，请先到【系统设置/系统初始化】菜单中，找到“删除课表”栏，清除相应班级的排课 再执行导入！") +
                 kBlank + QStringLiteral("   *** 当前存在排课记录的班级如下：") + kBlank + classList(scheduled));
    }

    const QList<ClassRow> existing = classesIn(target.table, rows);
    if (!existing.isEmpty()) {
        bool yes;
        if (kind == Kind::HeadTeachers) {
            QStringList list;
            for (const ClassRow& c : existing) list << QStringLiteral("%1(%2)").arg(c.grade).arg(c.bj);
            remark(QStringLiteral("如下班级存在班主任名单：") + list.join(QStringLiteral("、")));
            yes = askReplace(target.title, target.intro, list.join(QStringLiteral("、")), target.what);
        } else {
            yes = askReplace(target.title, target.intro + kBlank + target.listed, classList(existing), target.what);
        }
        if (!yes) return {};
    }

    if (kind == Kind::Teachers) {
        const QString twice = teachersWithTwoSubjects(t, sdb);
        if (!twice.isEmpty()) {
            remark(QStringLiteral("下列教师存在一人任两个以上学科的情况：\n") + twice);
            ui::warning(QStringLiteral("导入失败") + kBlank +
                            QStringLiteral("因Excel数据中，存在重复的教师名单（一个老师不能同时任两个以上学科），导入无法继续！") +
                            kBlank + QStringLiteral("详情请见下面【导入过程描述】框"),
                        kError);
            return {false, true};
        }
    }

    remark(kWriting);
    int added = 0;
    {
        db::Transaction tr;
        if (!existing.isEmpty()) deleteClasses(target.table, rows);
        switch (kind) {
        case Kind::Teachers: {
            Inserter add(target.table, {QStringLiteral("njmc"), QStringLiteral("bj"), QStringLiteral("xm"),
                                        QStringLiteral("py"), QStringLiteral("xk")});
            for (const ClassRow& r : rows)
                for (int c = 3; c <= t.columns(); ++c) {
                    const Value& v = t.at(r.row, c);
                    if (v.isEmpty()) continue;
                    add({r.grade, r.bj, v.text(), get_pinyin_initials(v.text()), t.header(c)});
                }
            break;
        }
        case Kind::Quotas: {
            Inserter add(target.table, {QStringLiteral("njmc"), QStringLiteral("bj"), QStringLiteral("ks"),
                                        QStringLiteral("xk")});
            for (const ClassRow& r : rows)
                for (int c = 3; c <= t.columns(); ++c) add({r.grade, r.bj, quotas[r.row][c - 3], t.header(c)});
            break;
        }
        case Kind::HeadTeachers: {
            Inserter add(target.table, {QStringLiteral("njmc"), QStringLiteral("bj"), QStringLiteral("xm")});
            for (const ClassRow& r : rows) {
                const QString xm = t.at(r.row, 3).text();  // an empty cell: an empty name
                add({r.grade, r.bj, xm.isNull() ? QStringLiteral("") : xm});
            }
            break;
        }
        }
        fillCodes(target.table, kind != Kind::HeadTeachers);
        if (kind == Kind::Teachers) added = ::roster::takeFromAssignments();
        tr.commit();
    }

    const QString done = QStringLiteral("成功导入 %1").arg(t.rows.size()) + target.success;
    remark(done);
    ui::warning(done, kCongratulations);
    if (added > 0) ui::warning(QStringLiteral("并成功新增了 %1 位教师到基础教师名单中！").arg(added));
    return {true, true};
}

// What the school's database compares as equal text (letter case of A-Z ignored).
QString nocase(const QString& s) {
    QString out = s;
    for (QChar& ch : out)
        if (ch >= u'A' && ch <= u'Z') ch = QChar(ch.unicode() + 32);
    return out;
}

Outcome rosterImport(const QString& path, const Remark& remark) {
    remark(QStringLiteral("正在导入，等待验证合法性，请稍候 ……"));
    const sheet::Table t = readSheet(path, kInvalidRoster);
    const sheet::Db sdb(t);
    const QString name = sdb.column(kName), subject = sdb.column(kSubject);
    if (name.isEmpty() || subject.isEmpty()) invalid(kInvalidRoster);
    const int nameCol = name.mid(1).toInt(), subjectCol = subject.mid(1).toInt();
    QList<int> cols;  // every column named 姓名 or 学科: a second one is refused
    for (int c = 1; c <= t.columns(); ++c)
        if (t.header(c).compare(kName, Qt::CaseInsensitive) == 0 || t.header(c).compare(kSubject, Qt::CaseInsensitive) == 0)
            cols << c;
    checkForm(t, cols);

    if (sdb.exec(QStringLiteral("select rowno from sheet where %1 is null or %2 is null limit 1").arg(name, subject)).next())
        stop(kFailed + QStringLiteral("Excel文件的名单中存在姓名或学科为空的记录（特别注意不便察觉的尾空行），请先将其删除！"));
    for (int i = 0; i < t.rows.size(); ++i) {
        checkCell(t, i, nameCol);
        checkCell(t, i, subjectCol);
    }

    QStringList repeated;
    QSqlQuery q = sdb.exec(
        QStringLiteral("select %1 from sheet group by %1 having count(*)>1 order by min(rowno)").arg(name));
    while (q.next()) repeated << q.value(0).toString();
    if (!repeated.isEmpty())
        stop(kFailed + QStringLiteral("Excel文件的名单中存在重名！") + kBlank +
             QStringLiteral("如确实有教师姓名相同，则请用如“张三大”或“张三小”来区分。在排课后，导出的名单，再进行更名修正即可。") +
             kBlank + QStringLiteral("重复的姓名如下：") + kBlank + repeated.join(QStringLiteral("、")));

    QStringList missing;
    q = sdb.exec(QStringLiteral("select %1 from sheet group by %1 order by min(rowno)").arg(subject));
    while (q.next()) {
        const QString xk = q.value(0).toString();
        if (!db::exists(QStringLiteral("select ID from tbxueke where xk=? limit 1"), {xk})) missing << xk;
    }
    if (!missing.isEmpty())
        stop(kFailed + QStringLiteral("Excel文件的名单中 【学科】 在系统中不存在，请先在系统中添加EXCEL中出现的学科！") +
             kBlank + QStringLiteral("在系统中不存在的学科如下：") + kBlank + missing.join(QStringLiteral("、")));

    QStringList skipped;
    int imported = 0;
    {
        db::Transaction tr;
        QSet<QString> onRoster;
        QSqlQuery r = db::exec(QStringLiteral("select xm from tbjsmd"));
        while (r.next()) onRoster.insert(nocase(r.value(0).toString()));
        Inserter add(QStringLiteral("tbjsmd"), {QStringLiteral("xm"), QStringLiteral("xk"), QStringLiteral("py")});
        for (int i = 0; i < t.rows.size(); ++i) {
            const QString xm = t.at(i, nameCol).text();
            if (onRoster.contains(nocase(xm))) {
                skipped << xm;
                continue;
            }
            add({xm, t.at(i, subjectCol).text(), get_pinyin_initials(xm)});
            ++imported;
        }
        // Older roster rows without initials get them too.
        QSqlQuery old = db::exec(QStringLiteral("select ID, xm from tbjsmd where py is null and xm<>''"));
        while (old.next())
            db::exec(QStringLiteral("update tbjsmd set py=? where ID=?"),
                     {get_pinyin_initials(old.value(1).toString()), old.value(0)});
        tr.commit();
    }

    if (skipped.isEmpty()) {
        const QString done = QStringLiteral("操作成功！  成功导入  %1 位教师").arg(t.rows.size());
        remark(done);
        ui::warning(done);
    } else {
        remark(QStringLiteral("成功导入  %1 位教师\n但还有%2教师因姓名重复未被导入，具体名单如下：\n%3")
                   .arg(imported)
                   .arg(skipped.size())
                   .arg(skipped.join(QStringLiteral("、"))));
        ui::warning(QStringLiteral("操作成功！  成功导入  %1 位教师").arg(imported) + kBlank +
                    QStringLiteral("但还有%1教师因姓名重复未被导入，具体名单请见如下“导入过程描述”栏").arg(skipped.size()));
    }
    return {true, true};
}

// Runs an import: a Stop shows its message, a database failure is reported;
// either leaves the database as it was.
Outcome run(const QString& action, const std::function<Outcome()>& f) {
    try {
        return f();
    } catch (const Stop& s) {
        ui::warning(s.text, s.title);
    } catch (const db::Error& e) {
        db::report(e, action);
    }
    return {};
}

}  // namespace

Outcome classTeachers(const QString& path, const Remark& remark) {
    return run(QStringLiteral("导入班级任课教师"), [&] { return byClass(Kind::Teachers, path, remark); });
}

Outcome quotas(const QString& path, const Remark& remark) {
    return run(QStringLiteral("导入各班各学科应排课时"), [&] { return byClass(Kind::Quotas, path, remark); });
}

Outcome headTeachers(const QString& path, const Remark& remark) {
    return run(QStringLiteral("导入班主任名单"), [&] { return byClass(Kind::HeadTeachers, path, remark); });
}

Outcome roster(const QString& path, const Remark& remark) {
    return run(QStringLiteral("导入教师基础名单"), [&] { return rosterImport(path, remark); });
}

QString templatePath(const QString& file) {
    return QDir(app::programDir()).filePath(kTemplateFolder + QLatin1Char('/') + file);
}

}  // namespace imports
