#include "imports.h"

#include "appcontext.h"
#include "db.h"
#include "names.h"
#include "pinyin.h"
#include "prompt.h"
#include "roster.h"
#include "sheetdb.h"
#include "sheettable.h"
#include "twoweek.h"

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
const QString kRefused = QStringLiteral("导入失败，数据未作任何更改。");
const QString kCancelled = QStringLiteral("已取消导入，数据未作任何更改。");
const QString kInvalid = QStringLiteral("报错,EXCEL文件不合法，请导入由Excel模板文件生成的数据！");
const QString kInvalidClasses =
    QStringLiteral("EXCEL中必须包含“Sheet1”表，且第一列必须为【年级】，第二列必须为【班级】，第三开始为【学科】");
const QString kInvalidRoster = QStringLiteral("EXCEL中必须包含“Sheet1”表，且必须包含【姓名】与【学科】两列");

// The most problems a refusal lists; the rest are counted.
constexpr int kMaxListed = 200;

// The four kinds of workbook, as the clerk knows them.
enum class Kind { Teachers, Quotas, HeadTeachers, Roster };

struct KindInfo {
    QString name;   // what the workbook is called
    QString menu;   // the menu item that imports it
    QString templ;  // its template
};

KindInfo infoOf(Kind k) {
    switch (k) {
    case Kind::Teachers:
        return {QStringLiteral("班级任课教师表"), QStringLiteral("班级任课教师导入"), kClassTeachersTemplate};
    case Kind::Quotas:
        return {QStringLiteral("学科应排课时表"), QStringLiteral("学科应排课时导入"), kQuotasTemplate};
    case Kind::HeadTeachers:
        return {QStringLiteral("班主任名单表"), QStringLiteral("班主任名单导入(可选项)"), kHeadTeachersTemplate};
    case Kind::Roster:
        break;
    }
    return {QStringLiteral("教师基础名单"), QStringLiteral("教师基础名单导入(可选项)"), kRosterTemplate};
}

// A message that ends an import: shown with the warning icon, with the list
// of every problem below it when there are several.
struct Stop {
    QString text;
    QString title;
    QStringList details;
};

[[noreturn]] void stop(const QString& text, const QString& title = kError) { throw Stop{text, title, {}}; }

// The workbook cannot be read as the imports need it.
[[noreturn]] void invalid(const QString& layout, const QString& why = {}) {
    QString text = kInvalid + kBlank + layout;
    if (!why.isEmpty()) text += kBlank + QStringLiteral("（原因：%1）").arg(why);
    stop(text, QStringLiteral("警告"));
}

// The text with every invisible control or format character shown by its
// code ("张[U+202E]三"), so that a list line says what the cell holds.
QString visible(const QString& s) {
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const qsizetype n = s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QString ch = s.mid(i, n);
        i += n - 1;
        if (!names::hasControl(ch)) {
            out += ch;
            continue;
        }
        const char32_t code = n == 2 ? QChar::surrogateToUcs4(ch[0], ch[1]) : ch[0].unicode();
        out += QStringLiteral("[U+%1]").arg(QString::number(quint32(code), 16).toUpper().rightJustified(4, u'0'));
    }
    return out;
}

// One line of a problem list: where, what the cell holds, why.
QString line(const QString& where, const QString& value, const QString& reason) {
    QString out = where;
    if (!value.isEmpty()) out += QStringLiteral(" “%1”").arg(visible(value));
    return out + QStringLiteral("：") + reason;
}

QString cellWhere(const sheet::Table& t, int i, int col) {
    return QStringLiteral("第 %1 行 %2").arg(t.sheetRow(i)).arg(t.cellName(i, col));
}

QString headerWhere(int col) { return QStringLiteral("第 1 行（表头）%1").arg(sheet::headerCellName(col)); }

// "第 2、5 行", or "第 2、5、9、11、12 行等 30 行" for many.
QString rowsText(const QList<int>& rows) {
    QStringList shown;
    for (int i = 0; i < rows.size() && i < 5; ++i) shown << QString::number(rows[i]);
    QString out = QStringLiteral("第 %1 行").arg(shown.join(QStringLiteral("、")));
    if (rows.size() > 5) out += QStringLiteral("等 %1 行").arg(rows.size());
    return out;
}

// Everything wrong with a workbook, gathered so that the clerk is told all
// of it at once. Each finding has its own message (shown when it is the only
// one) and one or more lines of the list.
class Problems {
public:
    void add(const QString& listLine, const QString& message) { group({listLine}, message); }
    void group(const QStringList& lines, const QString& message) {
        if (lines.isEmpty()) return;
        lines_ += lines;
        messages_ << message;
    }
    bool isEmpty() const { return messages_.isEmpty(); }

    // Ends the import when anything was found: one finding shows its own
    // message, several a count; the list holds every line (up to a limit).
    void stopIfAny() const {
        if (messages_.isEmpty()) return;
        const QString text =
            messages_.size() == 1
                ? messages_.first()
                : kFailed + QStringLiteral("Excel文件中共有 %1 处问题，导入无法继续！").arg(lines_.size()) + kBlank +
                      QStringLiteral("请按下面的清单逐一修改后再执行导入（清单可以复制）。");
        QStringList details;
        if (lines_.size() > 1) {
            details = lines_.mid(0, kMaxListed);
            if (lines_.size() > kMaxListed)
                details << QStringLiteral("……共 %1 处问题，以上列出了前 %2 处。").arg(lines_.size()).arg(kMaxListed);
        }
        throw Stop{text, kError, details};
    }

private:
    QStringList lines_;
    QStringList messages_;
};

sheet::Table readSheet(const QString& path, const QString& layout) {
    sheet::Read r = sheet::read(path);
    if (r.failure == sheet::Failure::Missing)
        stop(r.why + kBlank + QStringLiteral("请确认文件仍在原处、没有被其他程序独占，然后重新选择文件。"));
    if (!r.table) invalid(layout, r.why);
    if (r.table->columns() == 0) invalid(layout, QStringLiteral("“Sheet1”表是空的"));
    return std::move(*r.table);
}

// Blanks around every header and every text cell are dropped, as the one
// rule for names has it: workbooks typed by people often carry them.
void cleanNames(sheet::Table& t) {
    auto clean = [](Value& v) {
        if (v.type() != Value::Type::Text) return;
        const QString c = names::clean(v.text());
        if (c.size() != v.text().size()) v = c.isEmpty() ? Value() : Value(c);
    };
    for (Value& h : t.headers) clean(h);
    for (QList<Value>& row : t.rows)
        for (Value& v : row) clean(v);
}

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The column whose header is the name (letter case ignored), or 0.
int columnOf(const sheet::Table& t, const QString& name) {
    for (int c = 1; c <= t.columns(); ++c)
        if (same(t.header(c), name)) return c;
    return 0;
}

bool isSubject(const QString& xk) {
    return !xk.isEmpty() && db::exists(QStringLiteral("select ID from tbxueke where xk=? limit 1"), {xk});
}

// The third column of a head-teacher list.
bool isHeadTeacherHeader(const QString& h) {
    return same(h, QStringLiteral("班主任姓名")) || same(h, QStringLiteral("班主任")) || same(h, kName);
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

// A quota in half lessons written with the digits 0-9: a number cell, or
// text of digits with ".5" or ".0" after them ("1.5" is 3).
std::optional<qint64> halvesOf(const Value& v) {
    if (v.type() == Value::Type::Number) {
        const double n = v.number() * 2;
        if (std::floor(n) == n && std::fabs(n) <= 1e9) return qint64(n);
        return std::nullopt;
    }
    if (v.type() != Value::Type::Text) return std::nullopt;
    for (QChar ch : v.text())
        if ((ch < u'0' || ch > u'9') && ch != u'.') return std::nullopt;
    return twoweek::parseHalves(v.text(), kMaxQuota);
}

// Which kind of workbook this is, told by its header row and, for the two
// lists by class and subject, by what the subject cells hold (numbers are
// quotas, names are teachers); nothing when it cannot be told.
std::optional<Kind> kindOf(const sheet::Table& t, Kind asked) {
    if (!same(t.header(1), kGrade) || !same(t.header(2), kClass)) {
        if (columnOf(t, kName) && columnOf(t, kSubject)) return Kind::Roster;
        return std::nullopt;
    }
    if (isHeadTeacherHeader(t.header(3))) return Kind::HeadTeachers;
    bool subjects = false;
    int numbers = 0, texts = 0;
    for (int c = 3; c <= t.columns(); ++c) {
        if (!isSubject(t.header(c))) continue;
        subjects = true;
        for (int i = 0; i < t.rows.size(); ++i) {
            const Value& v = t.at(i, c);
            if (v.isEmpty()) continue;
            if (wholeNumber(v) || halvesOf(v)) ++numbers;
            else ++texts;
        }
    }
    if (!subjects) return std::nullopt;
    if (numbers > 0 && texts == 0) return Kind::Quotas;
    if (texts > 0 && numbers == 0) return Kind::Teachers;
    return asked == Kind::Quotas ? Kind::Quotas : Kind::Teachers;
}

// A workbook of another kind is refused by name, before anything in it is
// looked at.
void checkKind(const sheet::Table& t, Kind asked) {
    const std::optional<Kind> found = kindOf(t, asked);
    if (!found || *found == asked) return;
    const KindInfo is = infoOf(*found), want = infoOf(asked);
    stop(kFailed + QStringLiteral("这是%1，不是%2！").arg(is.name, want.name) + kBlank +
         QStringLiteral("%1请用【数据导入】菜单中的“%2”导入；本窗口导入的%3请按模板“%4”填写。")
             .arg(is.name, is.menu, want.name, want.templ));
}

// ---- checks of the sheet's form, for the columns an import reads ----

void checkForm(const sheet::Table& t, const QList<int>& cols, Problems& p) {
    QHash<QString, int> seen;
    for (int c : cols) {
        const QString h = t.header(c);
        if (h.isEmpty()) {
            p.add(line(headerWhere(c), {}, QStringLiteral("表头是空的")),
                  kFailed + QStringLiteral("Excel文件第 1 行（表头）的单元格 %1 是空的！").arg(sheet::headerCellName(c)) +
                      kBlank + QStringLiteral("表头的每一列都必须有名称，请填写或删除该列后再执行导入。"));
            continue;
        }
        if (names::hasControl(h)) {
            const QString why = names::problem(h, QStringLiteral("表头"));
            p.add(line(headerWhere(c), h, why),
                  kFailed + QStringLiteral("Excel文件第 1 行（表头）的单元格 %1 “%2”：").arg(sheet::headerCellName(c), visible(h)) + why);
            continue;
        }
        const QString key = h.toLower();
        if (seen.contains(key))
            p.add(line(headerWhere(c), h, QStringLiteral("与单元格 %1 重复").arg(sheet::headerCellName(seen[key]))),
                  kFailed + QStringLiteral("Excel文件第 1 行（表头）中“%1”出现了两次（单元格 %2 与 %3）！")
                                .arg(h, sheet::headerCellName(seen[key]), sheet::headerCellName(c)) +
                      kBlank + QStringLiteral("表头名称不能重复，请修改后再执行导入。"));
        else seen.insert(key, c);
    }
    for (const xlsx::Range& m : t.merged)
        for (int c : cols)
            if (c >= m.col1 && c <= m.col2) {
                const QString range = xlsx::cellName(m.row1, m.col1) + u':' + xlsx::cellName(m.row2, m.col2);
                p.add(line(range, {}, QStringLiteral("合并的单元格")),
                      kFailed + QStringLiteral("Excel文件中有合并的单元格（%1），导入无法继续！").arg(range) + kBlank +
                          QStringLiteral("请取消合并，在每个单元格中分别填写后再执行导入。"));
                break;
            }
}

// After the empty rows are gone, a sheet must still hold data.
void checkHasRows(const sheet::Table& t) {
    if (t.rows.isEmpty())
        stop(kFailed + QStringLiteral("Excel文件的“Sheet1”表中只有表头，没有要导入的数据！") + kBlank +
             QStringLiteral("请先按表头填写数据再执行导入。"));
}

// A cell holding an error value of a formula, or a name with a control
// character in it.
void checkCell(const sheet::Table& t, int i, int col, Problems& p, const QString& what = {}) {
    const Value& v = t.at(i, col);
    if (v.type() == Value::Type::Error) {
        p.add(line(cellWhere(t, i, col), v.text(), QStringLiteral("错误值")),
              kFailed + QStringLiteral("Excel文件第 %1 行的单元格 %2 是错误值“%3”！")
                            .arg(t.sheetRow(i))
                            .arg(t.cellName(i, col), v.text()) +
                  kBlank + QStringLiteral("请修改后再执行导入。"));
        return;
    }
    if (!what.isEmpty() && v.type() == Value::Type::Text && names::hasControl(v.text())) {
        const QString why = names::problem(v.text(), what);
        p.add(line(cellWhere(t, i, col), v.text(), why),
              kFailed + QStringLiteral("Excel文件第 %1 行的单元格 %2 “%3”：")
                            .arg(t.sheetRow(i))
                            .arg(t.cellName(i, col), visible(v.text())) +
                  why);
    }
}

// ---- classes ----

struct ClassRow {
    int row = 0;  // data row, from 0
    QString grade;
    int bj = 0;
};

// What the school's database compares as equal text (letter case of A-Z ignored).
QString nocase(const QString& s) {
    QString out = s;
    for (QChar& ch : out)
        if (ch >= u'A' && ch <= u'Z') ch = QChar(ch.unicode() + 32);
    return out;
}

QString classKey(const QString& grade, int bj) { return nocase(grade) + QChar(0) + QString::number(bj); }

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
// number from 1 (the grade's own limit is checked with the grades). Rows
// with a problem are left out of the result.
QList<ClassRow> classRows(sheet::Table& t, bool unique, Problems& p) {
    QList<ClassRow> out;
    QHash<QString, int> seen;  // grade and class -> data row
    for (int i = 0; i < t.rows.size(); ++i) {
        checkCell(t, i, 1, p, QStringLiteral("年级名称"));
        checkCell(t, i, 2, p);
        const Value& g = t.at(i, 1);
        bool ok = g.type() != Value::Type::Error && !(g.type() == Value::Type::Text && names::hasControl(g.text()));
        if (g.isEmpty()) {
            p.add(line(cellWhere(t, i, 1), {}, QStringLiteral("年级是空的")),
                  kFailed + QStringLiteral("Excel文件第 %1 行的【年级】是空的（单元格 %2）！")
                                .arg(t.sheetRow(i))
                                .arg(t.cellName(i, 1)) +
                      kBlank + QStringLiteral("请填写年级，或删除该行后再执行导入。"));
            ok = false;
        }
        const Value& b = t.at(i, 2);
        const std::optional<qint64> bj = wholeNumber(b);
        if (!bj || *bj < 1) {
            if (b.type() != Value::Type::Error)
                p.add(line(cellWhere(t, i, 2), b.text(), QStringLiteral("不是有效的班级（须为从 1 起的整数，用半角数字填写）")),
                      kFailed + QStringLiteral("Excel文件第 %1 行的【班级】“%2”（单元格 %3）不是有效的班级！")
                                    .arg(t.sheetRow(i))
                                    .arg(visible(b.text()), t.cellName(i, 2)) +
                          kBlank +
                          QStringLiteral("班级必须用半角数字填写，是从 1 到该年级班级数之间的整数，请修改后再执行导入。"));
            continue;
        }
        if (!ok) continue;
        t.rows[i][1] = Value(double(*bj));
        ClassRow c{i, g.text(), int(*bj)};
        if (unique) {
            const QString key = classKey(c.grade, c.bj);
            if (const auto it = seen.constFind(key); it != seen.constEnd()) {
                p.add(line(QStringLiteral("第 %1 行").arg(t.sheetRow(i)), QStringLiteral("%1（%2）").arg(c.grade).arg(c.bj),
                           QStringLiteral("与第 %1 行是同一个班级").arg(t.sheetRow(*it))),
                      kFailed + QStringLiteral("Excel文件中【%1（%2）】班出现了两次（第 %3 行与第 %4 行）！")
                                    .arg(c.grade)
                                    .arg(c.bj)
                                    .arg(t.sheetRow(*it))
                                    .arg(t.sheetRow(i)) +
                          kBlank + QStringLiteral("每个班级只能占一行，请合并为一行后再执行导入。"));
                continue;
            }
            seen.insert(key, i);
        }
        out << c;
    }
    return out;
}

// Every header from the third column must be a subject of the school.
void checkSubjects(const sheet::Table& t, Problems& p) {
    for (int c = 3; c <= t.columns(); ++c) {
        const QString h = t.header(c);
        if (h.isEmpty() || names::hasControl(h) || isSubject(h)) continue;  // the first two told already
        p.add(line(headerWhere(c), h, QStringLiteral("学科在系统中不存在，请先新增该学科")),
              kFailed + QStringLiteral("导入的学科必须在系统中存在的学科！") + kBlank +
                  QStringLiteral("因为学科：【%1】在系统中不存在，请先在系统中新增该 学科名称 再 执行导入").arg(h));
    }
}

// Every grade of the sheet must exist and have at least as many classes as
// the sheet's largest class of it.
void checkGrades(const sheet::Table& t, const QList<ClassRow>& rows, Problems& p) {
    struct Grade {
        QString name;
        QList<int> rows;  // sheet rows
        int largest = 0;  // data row of the largest class
        int maxbj = 0;
    };
    QList<Grade> grades;
    QHash<QString, qsizetype> index;
    for (const ClassRow& r : rows) {
        auto it = index.constFind(nocase(r.grade));
        if (it == index.constEnd()) {
            it = index.insert(nocase(r.grade), grades.size());
            grades << Grade{r.grade, {}, r.row, r.bj};
        }
        Grade& g = grades[*it];
        g.rows << t.sheetRow(r.row);
        if (r.bj > g.maxbj) {
            g.maxbj = r.bj;
            g.largest = r.row;
        }
    }
    for (const Grade& g : grades) {
        QSqlQuery q = db::exec(QStringLiteral("select bjn from tbnianji where njmc=? limit 1"), {g.name});
        if (!q.next()) {
            p.add(line(rowsText(g.rows) + QStringLiteral("（A 列）"), g.name, QStringLiteral("年级在系统中不存在，请先新增该年级")),
                  kFailed + QStringLiteral("导入的年级必须在系统中存在的年级！") + kBlank +
                      QStringLiteral("因为年级：【%1】在系统中不存在，请先在系统中新增该 【%1】年级 再执行导入").arg(g.name));
            continue;
        }
        const qint64 bjn = q.value(0).toLongLong();
        if (g.maxbj > bjn)
            p.add(line(cellWhere(t, g.largest, 2), QString::number(g.maxbj),
                       QStringLiteral("超出【%1】年级的班级数 %2").arg(g.name).arg(bjn)),
                  kFailed + QStringLiteral("导入年级的最大班级不得大于系统中存在的年级的最大班级！") + kBlank +
                      QStringLiteral("导入的【%1（%2）】班 超出系统中【%1】年级的最大班级数【%3】，")
                          .arg(g.name)
                          .arg(g.maxbj)
                          .arg(bjn) +
                      kBlank + QStringLiteral("请先在系统中更改该 【%1】 年级的 最大班级数 后再执行导入").arg(g.name));
    }
}

// The rows whose class has a row in the table (asked once per class).
QList<ClassRow> classesIn(const QString& table, const QList<ClassRow>& rows) {
    QList<ClassRow> found;
    QHash<QString, bool> asked;
    const QString sql = QStringLiteral("select ID from %1 where njmc=? and bj=? limit 1").arg(table);
    for (const ClassRow& c : rows) {
        const QString key = classKey(c.grade, c.bj);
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
        const QString key = classKey(c.grade, c.bj);
        if (done.contains(key)) continue;
        done.insert(key);
        db::exec(QStringLiteral("delete from %1 where njmc=? and bj=?").arg(table), {c.grade, c.bj});
    }
}

// ---- the three imports by class ----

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
    case Kind::Roster:
        break;
    }
    return {QStringLiteral("tb_banzhuren"), QStringLiteral("警告 - （现导入的班级中有班级存在班主任名单）"),
            QStringLiteral("警告：现导入的班级中有如下班级存在班主任名单："), QString(), QStringLiteral("班主任名单"),
            QStringLiteral(" 个班级的班主任")};
}

// Quota cells in half lessons: empty is 0, otherwise a whole number from 0
// to kMaxQuota, or with half a lesson ("1.5") in a school of 单周 and 双周.
QList<QList<int>> quotaCells(const sheet::Table& t, Problems& p) {
    const bool alternating = twoweek::alternating();
    QList<QList<int>> out;
    for (int i = 0; i < t.rows.size(); ++i) {
        QList<int> cells;
        for (int c = 3; c <= t.columns(); ++c) {
            const Value& v = t.at(i, c);
            if (v.isEmpty()) {
                cells << 0;
                continue;
            }
            const std::optional<qint64> n = halvesOf(v);
            const bool half = n && *n % 2 == 1;
            if (!n || *n < 0 || *n > 2 * kMaxQuota || (half && !alternating)) {
                if (v.type() != Value::Type::Error) {  // told already
                    // What the cell should hold, what is wrong with it, and what to do.
                    const QString range = QStringLiteral("0 到 %1 之间的整数").arg(kMaxQuota) +
                                          (alternating ? QStringLiteral("或半节（如 1.5）") : QString());
                    const QString brief = half ? QStringLiteral("是半节，本校每周的课表相同") : QStringLiteral("须为 ") + range;
                    const QString wrong = half ? QStringLiteral("是半节课，而本校每周的课表相同！") : QStringLiteral("不是 ") + range + u'！';
                    const QString fix =
                        half ? QStringLiteral("如单周、双周的课不同，请先在“每天排课节数设置”中选择“单双周”，否则请改成整数后再执行导入。")
                             : QStringLiteral("课时必须用半角数字填写，") +
                                   (alternating ? QStringLiteral("半节写作 .5（如 1.5、0.5），") : QString()) +
                                   QStringLiteral("为空则按 0 课时导入，请修改后再执行导入。");
                    p.add(line(cellWhere(t, i, c), v.text(), QStringLiteral("【%1】的课时").arg(t.header(c)) + brief),
                          kFailed + QStringLiteral("Excel文件第 %1 行【%2】的课时“%3”（单元格 %4）")
                                        .arg(t.sheetRow(i))
                                        .arg(t.header(c), visible(v.text()), t.cellName(i, c)) +
                              wrong + kBlank + fix);
                }
                cells << 0;
                continue;
            }
            cells << int(*n);
        }
        out << cells;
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

// Why the first two headers are not 年级 and 班级 ("" when they are).
QString classHeadersWrong(const sheet::Table& t) {
    QStringList why;
    for (const auto& [col, want] : {std::pair{1, kGrade}, std::pair{2, kClass}}) {
        const QString h = t.header(col);
        if (same(h, want)) continue;
        why << (h.isEmpty() ? QStringLiteral("单元格 %1 是空的，应为“%2”").arg(sheet::headerCellName(col), want)
                            : QStringLiteral("单元格 %1 是“%2”，应为“%3”").arg(sheet::headerCellName(col), visible(h), want));
    }
    return why.join(QStringLiteral("；"));
}

Outcome byClass(Kind kind, const QString& path, const Remark& remark) {
    const Target target = targetOf(kind);
    remark(kChecking);
    sheet::Table t = readSheet(path, kInvalidClasses);
    cleanNames(t);

    // The header row first: the kind of workbook, then its columns.
    checkKind(t, kind);
    if (const QString why = classHeadersWrong(t); !why.isEmpty()) invalid(kInvalidClasses, why);
    if (kind == Kind::HeadTeachers && t.columns() < 3)
        stop(kFailed + QStringLiteral("Excel文件中没有第 3 列【班主任姓名】！") + kBlank +
             QStringLiteral("请按模板填写后再执行导入。"));
    QList<int> cols{1, 2};  // the columns this import reads
    const int last = kind == Kind::HeadTeachers ? 3 : t.columns();
    for (int c = 3; c <= last; ++c) cols << c;
    Problems problems;
    checkForm(t, cols, problems);
    if (kind != Kind::HeadTeachers) {
        checkSubjects(t, problems);
    } else if (const QString h = t.header(3); !h.isEmpty() && !names::hasControl(h) && !isHeadTeacherHeader(h)) {
        problems.add(line(headerWhere(3), h, QStringLiteral("第 3 列应为“班主任姓名”")),
                     kFailed + QStringLiteral("Excel文件第 1 行（表头）第 3 列是“%1”，应为“班主任姓名”！").arg(h) + kBlank +
                         QStringLiteral("请按模板填写后再执行导入。"));
    }
    problems.stopIfAny();

    // Every row, before anything is written: all that is wrong is told at once.
    t.dropEmptyRows(cols);
    checkHasRows(t);
    const QList<ClassRow> rows = classRows(t, kind != Kind::HeadTeachers, problems);
    const QString person = kind == Kind::HeadTeachers ? QStringLiteral("班主任姓名")
                           : kind == Kind::Teachers   ? QStringLiteral("教师姓名")
                                                      : QString();
    for (int i = 0; i < t.rows.size(); ++i)
        for (int c = 3; c <= last; ++c) checkCell(t, i, c, problems, person);
    QList<QList<int>> quotas;
    if (kind == Kind::Quotas) quotas = quotaCells(t, problems);
    checkGrades(t, rows, problems);
    problems.stopIfAny();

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
            const QString listed = QStringLiteral("如下班级存在班主任名单：") + list.join(QStringLiteral("、"));
            remark(listed);
            yes = askReplace(target.title, target.intro, list.join(QStringLiteral("、")), target.what);
            if (!yes) remark(listed + QStringLiteral("\n\n") + kCancelled);
        } else {
            yes = askReplace(target.title, target.intro + kBlank + target.listed, classList(existing), target.what);
            if (!yes) remark(kCancelled);
        }
        if (!yes) return {};
    }

    if (kind == Kind::Teachers) {
        const sheet::Db sdb(t);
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
            // The whole lessons in ks; a half lesson beside the row written.
            Inserter add(target.table, {QStringLiteral("njmc"), QStringLiteral("bj"), QStringLiteral("ks"),
                                        QStringLiteral("xk")});
            for (const ClassRow& r : rows)
                for (int c = 3; c <= t.columns(); ++c) {
                    const int halves = quotas[r.row][c - 3];
                    add({r.grade, r.bj, halves / 2, t.header(c)});
                    if (halves % 2)
                        twoweek::setHalf(db::value(QStringLiteral("select max(ID) from tbbjxkkeshi where njmc=? and bj=? and xk=?"),
                                                   {r.grade, r.bj, t.header(c)})
                                             .toLongLong(),
                                         true);
                }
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

// The distinct values of a column (letter case ignored), each with the sheet
// rows that hold it, in the order they first appear.
QList<std::pair<QString, QList<int>>> valuesOf(const sheet::Table& t, int col) {
    QList<std::pair<QString, QList<int>>> out;
    QHash<QString, qsizetype> index;
    for (int i = 0; i < t.rows.size(); ++i) {
        const Value& v = t.at(i, col);
        if (v.isEmpty() || v.type() == Value::Type::Error) continue;
        auto it = index.constFind(nocase(v.text()));
        if (it == index.constEnd()) {
            it = index.insert(nocase(v.text()), out.size());
            out.append({v.text(), {}});
        }
        out[*it].second << t.sheetRow(i);
    }
    return out;
}

Outcome rosterImport(const QString& path, const Remark& remark) {
    remark(QStringLiteral("正在导入，等待验证合法性，请稍候 ……"));
    sheet::Table t = readSheet(path, kInvalidRoster);
    cleanNames(t);

    // The header row first: the kind of workbook, then its two columns.
    checkKind(t, Kind::Roster);
    const int nameCol = columnOf(t, kName), subjectCol = columnOf(t, kSubject);
    if (!nameCol || !subjectCol) {
        QStringList why;
        for (const auto& [col, want] : {std::pair{nameCol, kName}, std::pair{subjectCol, kSubject}})
            if (!col) why << QStringLiteral("第 1 行（表头）中没有“%1”列").arg(want);
        invalid(kInvalidRoster, why.join(QStringLiteral("；")));
    }
    QList<int> cols;  // every column named 姓名 or 学科: a second one is refused
    for (int c = 1; c <= t.columns(); ++c)
        if (same(t.header(c), kName) || same(t.header(c), kSubject)) cols << c;
    Problems problems;
    checkForm(t, cols, problems);
    problems.stopIfAny();

    // Every row, before anything is written: all that is wrong is told at once.
    t.dropEmptyRows({nameCol, subjectCol});
    checkHasRows(t);
    QStringList halfEmpty;
    for (int i = 0; i < t.rows.size(); ++i)
        for (const auto& [col, what] : {std::pair{nameCol, kName}, std::pair{subjectCol, kSubject}})
            if (t.at(i, col).isEmpty()) halfEmpty << line(cellWhere(t, i, col), {}, QStringLiteral("%1是空的").arg(what));
    problems.group(halfEmpty, kFailed + QStringLiteral("Excel文件的名单中存在姓名或学科为空的记录（特别注意不便察觉的尾空行），请先将其删除！"));
    for (int i = 0; i < t.rows.size(); ++i) {
        checkCell(t, i, nameCol, problems, QStringLiteral("教师姓名"));
        checkCell(t, i, subjectCol, problems, QStringLiteral("学科名称"));
    }

    const QString nameColumn = QStringLiteral("（%1 列）").arg(xlsx::columnName(nameCol));
    QStringList repeated, lines;
    for (const auto& [xm, at] : valuesOf(t, nameCol))
        if (at.size() > 1) {
            repeated << xm;
            lines << line(rowsText(at) + nameColumn, xm, QStringLiteral("姓名重复"));
        }
    problems.group(lines, kFailed + QStringLiteral("Excel文件的名单中存在重名！") + kBlank +
                              QStringLiteral("如确实有教师姓名相同，则请用如“张三大”或“张三小”来区分。在排课后，导出的名单，再进行更名修正即可。") +
                              kBlank + QStringLiteral("重复的姓名如下：") + kBlank + repeated.join(QStringLiteral("、")));

    const QString subjectColumn = QStringLiteral("（%1 列）").arg(xlsx::columnName(subjectCol));
    QStringList missing;
    lines.clear();
    for (const auto& [xk, at] : valuesOf(t, subjectCol))
        if (!names::hasControl(xk) && !isSubject(xk)) {
            missing << xk;
            lines << line(rowsText(at) + subjectColumn, xk, QStringLiteral("学科在系统中不存在，请先新增该学科"));
        }
    problems.group(lines, kFailed + QStringLiteral("Excel文件的名单中 【学科】 在系统中不存在，请先在系统中添加EXCEL中出现的学科！") +
                              kBlank + QStringLiteral("在系统中不存在的学科如下：") + kBlank + missing.join(QStringLiteral("、")));
    problems.stopIfAny();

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
// either leaves the database as it was, and the description box says so.
Outcome run(const QString& action, const Remark& remark, const std::function<Outcome()>& f) {
    try {
        return f();
    } catch (const Stop& s) {
        const QString why = s.details.isEmpty() ? QString(s.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                                : s.details.join(u'\n');
        remark(kRefused + QStringLiteral("\n\n") + why);
        ui::warning(s.text, s.title, s.details);
    } catch (const db::Error& e) {
        remark(kRefused + QStringLiteral("\n\n") + QStringLiteral("数据库出错：") + e.message);
        db::report(e, action);
    }
    return {};
}

}  // namespace

Outcome classTeachers(const QString& path, const Remark& remark) {
    return run(QStringLiteral("导入班级任课教师"), remark, [&] { return byClass(Kind::Teachers, path, remark); });
}

Outcome quotas(const QString& path, const Remark& remark) {
    return run(QStringLiteral("导入各班各学科应排课时"), remark, [&] { return byClass(Kind::Quotas, path, remark); });
}

Outcome headTeachers(const QString& path, const Remark& remark) {
    return run(QStringLiteral("导入班主任名单"), remark, [&] { return byClass(Kind::HeadTeachers, path, remark); });
}

Outcome roster(const QString& path, const Remark& remark) {
    return run(QStringLiteral("导入教师基础名单"), remark, [&] { return rosterImport(path, remark); });
}

QString templatePath(const QString& file) {
    return QDir(app::programDir()).filePath(kTemplateFolder + QLatin1Char('/') + file);
}

}  // namespace imports
