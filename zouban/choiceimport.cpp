#include "choiceimport.h"

#include "db.h"
#include "names.h"
#include "prompt.h"
#include "sheettable.h"
#include "store.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

namespace zouban {

namespace {

QString cellText(const xlsx::Value& v) { return names::clean(v.text()); }

int columnNamed(const sheet::Table& t, const QStringList& headers) {
    for (int c = 1; c <= t.columns(); ++c) {
        QString h = t.header(c);
        h.remove(QRegularExpression(QStringLiteral("\\s")));
        if (headers.contains(h)) return c;
    }
    return 0;
}

// The subject a cell names, by its full or short name, and its layer.
bool subjectOf(const QString& text, Model m, QString* subject, QString* layer) {
    QString s = cleanNumber(text);
    s.remove(QRegularExpression(QStringLiteral("[()（）\\s]")));
    layer->clear();
    if (s.size() > 1 && (s.endsWith(u'A') || s.endsWith(u'B'))) {
        *layer = s.right(1);
        s.chop(1);
    }
    for (const QString& name : subjectsOf(m))
        if (s == name || s == shortName(name)) {
            *subject = name;
            return true;
        }
    return false;
}

// The class number of a 行政班 cell: "3", "3班", "(3)", "高一(3)", "高一3班".
int classOf(const QString& text, const QString& gradeName) {
    QString s = cleanNumber(text);
    if (!gradeName.isEmpty() && s.startsWith(gradeName)) s = s.mid(gradeName.size());
    s.remove(QRegularExpression(QStringLiteral("[()（）]")));
    if (s.endsWith(u'班')) s.chop(1);
    bool ok = false;
    const int n = s.toInt(&ok);
    return ok ? n : 0;
}

}  // namespace

QString cleanNumber(const QString& text) {
    QString out = names::clean(text);
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E) c = QChar(char16_t(u - 0xFEE0));
    }
    return out;
}

QStringList templateHeaders(Model m) {
    if (m == Model::FirstPlusTwo)
        return {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("行政班"), QStringLiteral("首选科目"),
                QStringLiteral("再选科目1"), QStringLiteral("再选科目2")};
    return {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("行政班"), QStringLiteral("选科1"),
            QStringLiteral("选科2"), QStringLiteral("选科3")};
}

ChoiceSheet readChoices(const sheet::Table& t, Model m, int classes, const QString& gradeName) {
    ChoiceSheet out;
    const int number = columnNamed(t, {QStringLiteral("学号")});
    const int name = columnNamed(t, {QStringLiteral("姓名"), QStringLiteral("学生姓名")});
    const int klass = columnNamed(t, {QStringLiteral("行政班"), QStringLiteral("班级"), QStringLiteral("班")});
    const int combo = columnNamed(t, {QStringLiteral("选科组合"), QStringLiteral("组合")});
    QList<int> subjects;
    const QList<QStringList> names3 = {
        {QStringLiteral("首选科目"), QStringLiteral("首选"), QStringLiteral("选科1"), QStringLiteral("科目1")},
        {QStringLiteral("再选科目1"), QStringLiteral("再选1"), QStringLiteral("选科2"), QStringLiteral("科目2")},
        {QStringLiteral("再选科目2"), QStringLiteral("再选2"), QStringLiteral("选科3"), QStringLiteral("科目3")}};
    for (const QStringList& n : names3)
        if (const int c = columnNamed(t, n)) subjects << c;

    QStringList missing;
    if (!number) missing << QStringLiteral("学号");
    if (!name) missing << QStringLiteral("姓名");
    if (!klass) missing << QStringLiteral("行政班");
    if (!combo && subjects.size() < 3) missing << templateHeaders(m).mid(3).join(u'、');
    if (!missing.isEmpty()) {
        out.problems << QStringLiteral("第 1 行（表头）缺少：%1").arg(missing.join(QStringLiteral("，")));
        return out;
    }
    for (const xlsx::Range& r : t.merged)
        if (r.row1 <= 1)
            out.problems << QStringLiteral("%1:%2：表头中有合并的单元格，请取消合并")
                                .arg(xlsx::cellName(r.row1, r.col1), xlsx::cellName(r.row2, r.col2));

    QHash<QString, int> seen;  // 学号 -> sheet row
    for (int i = 0; i < t.rows.size(); ++i) {
        Student s;
        s.number = cleanNumber(t.at(i, number).text());
        s.name = cellText(t.at(i, name));
        const QString klassText = cellText(t.at(i, klass));
        bool blank = s.number.isEmpty() && s.name.isEmpty() && klassText.isEmpty();
        QStringList texts;
        QList<int> cols;  // the column of each text
        if (combo) {
            const QString c = cleanNumber(t.at(i, combo).text());
            // "物化生" or "物理,化学,生物"
            const QStringList parts = c.split(QRegularExpression(QStringLiteral("[,，、/\\s]+")), Qt::SkipEmptyParts);
            if (parts.size() > 1) texts = parts;
            else
                for (QChar ch : c) texts << QString(ch);
            cols = QList<int>(texts.size(), combo);
            blank = blank && c.isEmpty();
        } else {
            for (int col : subjects) {
                const QString text = cellText(t.at(i, col));
                blank = blank && text.isEmpty();
                if (!text.isEmpty()) texts << text, cols << col;
            }
        }
        if (blank) continue;
        auto where = [&](int col) { return t.cellName(i, col) + QStringLiteral("："); };
        bool ok = true;
        if (s.number.isEmpty()) {
            out.problems << where(number) + QStringLiteral("学号是空的");
            ok = false;
        } else if (seen.contains(s.number)) {
            out.problems << where(number) + QStringLiteral("学号 %1 与第 %2 行重复").arg(s.number).arg(seen[s.number]);
            ok = false;
        } else {
            seen.insert(s.number, t.sheetRow(i));
        }
        if (const QString why = names::problem(s.name, QStringLiteral("学生姓名"), 20); !why.isEmpty()) {
            out.problems << where(name) + why;
            ok = false;
        }
        s.classNo = classOf(klassText, gradeName);
        if (s.classNo < 1 || s.classNo > classes) {
            out.problems << where(klass) + QStringLiteral("“%1”不是本年级的班级（1～%2 班）").arg(klassText).arg(classes);
            ok = false;
        }
        const int subjectCol = combo ? combo : subjects.value(0);
        for (int k = 0; k < texts.size(); ++k) {
            const QString& text = texts[k];
            QString subject, layer;
            if (!subjectOf(text, m, &subject, &layer)) {
                out.problems << where(cols[k]) + QStringLiteral("“%1”不是%2的选考科目").arg(text, modelName(m));
                ok = false;
                continue;
            }
            s.chosen << subject;
            if (!layer.isEmpty()) s.layer.insert(subject, layer);
        }
        if (ok) {
            if (const QString why = choiceProblem(m, s.chosen); !why.isEmpty()) {
                out.problems << where(subjectCol) + QStringLiteral("%1（%2）").arg(why, comboName(m, s.chosen));
                ok = false;
            }
        }
        if (!ok) continue;
        // The model's order, whatever the sheet's.
        QStringList ordered;
        for (const QString& subject : subjectsOf(m))
            if (s.chosen.contains(subject)) ordered << subject;
        s.chosen = ordered;
        out.students.append(s);
    }
    if (out.students.isEmpty() && out.problems.isEmpty()) out.problems << QStringLiteral("表中没有学生");
    if (!out.problems.isEmpty()) out.students.clear();
    return out;
}


imports::Outcome importChoices(const QString& path, int nj, const imports::Remark& remark) {
    const QString refused = QStringLiteral("导入失败，数据未作任何更改。");
    remark(QStringLiteral("正在导入，等待验证合法性，请稍候 ……"));
    imports::Outcome out;
    db::guard(QStringLiteral("导入学生选科"), [&] {
        const std::optional<Settings> o = store::gradeSettings(nj);
        QSqlQuery g = db::exec(QStringLiteral("select njmc, bjn from tbnianji where nj=?"), {nj});
        if (!o || !g.next()) {
            remark(refused);
            ui::warning(QStringLiteral("请先在“学生选科”中把这个年级设为走班年级并选择选科模式！"));
            return;
        }
        const QString gradeName = g.value(0).toString();
        const int classes = g.value(1).toInt();
        const sheet::Read r = sheet::read(path);
        if (!r.table) {
            remark(refused + QStringLiteral("\n\n") + r.why);
            ui::warning(r.why, QStringLiteral("错误"));
            return;
        }
        sheet::Table t = *r.table;
        ChoiceSheet sheet = readChoices(t, o->model, classes, gradeName);
        // A 学号 is the student's across the school.
        QHash<QString, QString> elsewhere;
        QSqlQuery q = db::exec(QStringLiteral("select s.xh, n.njmc from tb_zb_xs s left join tbnianji n on n.nj=s.nj where s.nj<>?"), {nj});
        while (q.next()) elsewhere.insert(q.value(0).toString(), q.value(1).toString());
        for (const Student& s : sheet.students)
            if (elsewhere.contains(s.number))
                sheet.problems << QStringLiteral("学号 %1 已是%2的学生").arg(s.number, elsewhere.value(s.number));
        if (!sheet.problems.isEmpty()) {
            remark(refused + QStringLiteral("\n\n") + QStringLiteral("共 %1 处问题：\n").arg(sheet.problems.size()) +
                   sheet.problems.join(u'\n'));
            ui::warning(QStringLiteral("Excel文件中有 %1 处问题，导入无法继续！请按“导入过程描述”栏中列出的问题修改后再导入。")
                            .arg(sheet.problems.size()),
                        QStringLiteral("错误"), sheet.problems.mid(0, 20));
            return;
        }
        const QStringList leaving = store::leavingMembers(nj, sheet.students);
        if (!leaving.isEmpty() &&
            !ui::askYesNo(QStringLiteral("%1 名已分入教学班的学生不在这份名单中（如学号 %2），导入后将从教学班中移出。\n\n继续导入吗？")
                              .arg(leaving.size())
                              .arg(leaving.first()))) {
            remark(refused);
            return;
        }
        store::replaceStudents(nj, sheet.students);
        QStringList lines{QStringLiteral("操作成功！  %1%2 名学生的选科已导入。").arg(gradeName).arg(sheet.students.size()),
                          QString(), QStringLiteral("各选科组合人数：")};
        for (const ComboCount& c : countCombos(o->model, sheet.students))
            lines << QStringLiteral("%1  %2 人").arg(c.combo).arg(c.students);
        if (!leaving.isEmpty()) lines << QString() << QStringLiteral("已从教学班中移出 %1 名学生。").arg(leaving.size());
        remark(lines.join(u'\n'));
        ui::information(lines.first());
        out = {true, true};
    });
    return out;
}

}  // namespace zouban
