#include "classprint.h"

#include "appcontext.h"
#include "db.h"
#include "twoweek.h"
#include "fixedlessons.h"
#include "slotcode.h"

#include <QDir>

namespace classprint {

namespace {

QString folder() {
    return QDir(app::programDir()).filePath(QStringLiteral("xlt/课表模板/班级课表模板"));
}

// A slot the timetable has room for: a weekday and a period of the day.
bool fits(int jc, int jnall) { return slot::valid(jc) && slot::period(jc) <= jnall; }

bool saveAll(const std::vector<docx::Document>& docs, const QStringList& names, QString* error,
             QStringList* written) {
    for (size_t i = 0; i < docs.size(); ++i) {
        const QString path = docs[i].saveNew(names.value(qsizetype(i)), error);
        if (path.isEmpty()) return false;
        if (written) written->append(path);
    }
    return true;
}

}  // namespace

QString oneClassTemplate(int jnall) {
    return QDir(folder()).filePath(QStringLiteral("班级课表one%1.docx").arg(jnall));
}

QString gradeTemplate(int jnall) { return QDir(folder()).filePath(QStringLiteral("班级课表%1.docx").arg(jnall)); }

QMap<int, QString> slotTexts(int nj, int bj, int week) {
    twoweek::Cells cells(week);
    QSqlQuery q = db::exec(
        QStringLiteral("select jc, xk, ID from tbkebiao where nj=? and bj=? order by jc, gbk(xk), ID"), {nj, bj});
    while (q.next()) cells.add(q.value(0).toInt(), q.value(1).toString(), q.value(2).toLongLong());
    QMap<int, QString> m;
    for (qint64 jc : cells.keys()) m.insert(int(jc), cells.lines(jc).join(QLatin1Char('\r')));
    return m;
}

QString teacherList(int nj, int bj) {
    QStringList entries;
    QSqlQuery q = db::exec(QStringLiteral("select xm, xk from tbbjjs where nj=? and bj=? order by xkpx, ID"), {nj, bj});
    while (q.next()) entries << q.value(1).toString() + QStringLiteral("：") + q.value(0).toString();
    return entries.join(QLatin1Char(' ')).trimmed();
}

QString remarkBlock(const QString& teachers, const QString& remark) {
    const QString r = remark.isEmpty() ? QString() : QStringLiteral("备注：") + remark;
    if (teachers.isEmpty()) return r;
    return r.isEmpty() ? teachers : teachers + QLatin1Char('\r') + r;
}

int documentsFor(int classes) {
    return classes / kTablesPerDocument + (classes % kTablesPerDocument > 0 ? 1 : 0);
}

int classCount(int nj) { return db::value(QStringLiteral("select bjn from tbnianji where nj=?"), {nj}, -1).toInt(); }

std::optional<docx::Document> buildClass(int nj, const QString& njmc, int bj, const Options& o, int jnall,
                                         QString* error) {
    auto doc = docx::Document::fromTemplate(oneClassTemplate(jnall), error);
    if (!doc) return std::nullopt;
    const QString title = njmc + QStringLiteral("（") + QString::number(bj) + QStringLiteral("）班") + twoweek::titleMark(o.week) + u' ';
    if (!doc->typeAtBookmark(QStringLiteral("bjmc"), title, error)) return std::nullopt;
    const QString block = remarkBlock(o.teacherList ? teacherList(nj, bj) : QString(), o.remark);
    if (!block.isEmpty() && !doc->typeAtBookmark(QStringLiteral("bz"), block, error)) return std::nullopt;
    const QMap<int, QString> lessons = slotTexts(nj, bj, o.week);
    for (auto it = lessons.cbegin(); it != lessons.cend(); ++it) {
        if (!fits(it.key(), jnall)) continue;
        if (!doc->typeAtBookmark(QStringLiteral("b%1").arg(it.key()), it.value(), error)) return std::nullopt;
    }
    if (o.fixedLessons) {
        const QMap<int, QString> fixed = fixedlessons::slotTexts();
        for (auto it = fixed.cbegin(); it != fixed.cend(); ++it) {
            if (!fits(it.key(), jnall)) continue;
            // Below the lesson when the slot has one, on a line of its own.
            const QString text = lessons.contains(it.key()) ? QLatin1Char('\r') + it.value() : it.value();
            if (!doc->typeAtBookmark(QStringLiteral("b%1").arg(it.key()), text, error)) return std::nullopt;
        }
    }
    return doc;
}

std::vector<docx::Document> buildGrade(int nj, const QString& njmc, int classes, const Options& o, int jnall,
                                       const Progress& progress, QString* error) {
    std::vector<docx::Document> docs;
    const QMap<int, QString> fixed = o.fixedLessons ? fixedlessons::slotTexts() : QMap<int, QString>();
    const int count = documentsFor(classes);
    int j = 0;
    for (int d = 1; d <= count; ++d) {
        auto doc = docx::Document::fromTemplate(gradeTemplate(jnall), error);
        if (!doc) return {};
        int tables = kTablesPerDocument;
        const int rest = classes % kTablesPerDocument;
        if (d == count && rest > 0) {
            for (int k = kTablesPerDocument; k > rest; --k)
                if (!doc->deleteTable(k, error)) return {};
            tables = rest;
        }
        for (int k = 1; k <= tables; ++k) {
            ++j;
            if (progress) progress(j, classes);
            if (!doc->setCellText(k, 1, 1,
                                  njmc + QStringLiteral("（") + QString::number(j) + QStringLiteral("）班课表") +
                                      twoweek::titleMark(o.week),
                                  error))
                return {};
            const QString block = remarkBlock(o.teacherList ? teacherList(nj, j) : QString(), o.remark);
            if (!block.isEmpty() && !doc->setCellText(k, 12, 1, block, error)) return {};
            // A cell's content is replaced: a slot with a lesson and a
            // fixed lesson shows the fixed lesson.
            QMap<int, QString> cells = slotTexts(nj, j, o.week);
            for (auto it = fixed.cbegin(); it != fixed.cend(); ++it) cells.insert(it.key(), it.value());
            for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
                if (!fits(it.key(), jnall)) continue;
                if (!doc->setCellText(k, slot::period(it.key()) + 2, slot::day(it.key()) + 2, it.value(), error))
                    return {};
            }
        }
        docs.push_back(std::move(*doc));
    }
    return docs;
}

QString classFileName(const QString& njmc, int bj, int week) {
    return njmc.trimmed() + QStringLiteral("（") + QString::number(bj) + QStringLiteral("）班课表") + twoweek::titleMark(week);
}

QStringList gradeFileNames(const QString& njmc, int classes, int week) {
    const int count = documentsFor(classes);
    if (count == 1) return {njmc.trimmed() + QStringLiteral("各班课表") + twoweek::titleMark(week)};
    QStringList names;
    for (int d = 0; d < count; ++d)
        names << njmc.trimmed() + QStringLiteral("各班课表（%1-%2班）")
                                      .arg(d * kTablesPerDocument + 1)
                                      .arg(std::min(classes, (d + 1) * kTablesPerDocument)) +
                     twoweek::titleMark(week);
    return names;
}

bool printClass(int nj, const QString& njmc, int bj, const Options& o, int jnall, QString* error,
                QStringList* written) {
    auto doc = buildClass(nj, njmc, bj, o, jnall, error);
    if (!doc) return false;
    return saveAll({std::move(*doc)}, {classFileName(njmc, bj, o.week)}, error, written);
}

bool printGrade(int nj, const QString& njmc, int classes, const Options& o, int jnall, const Progress& progress,
                QString* error, QStringList* written) {
    const std::vector<docx::Document> docs = buildGrade(nj, njmc, classes, o, jnall, progress, error);
    if (docs.empty()) return false;
    return saveAll(docs, gradeFileNames(njmc, classes, o.week), error, written);
}

QMap<int, QStringList> preview(int nj, int bj, int* lessons, int week) {
    twoweek::Cells cells(week);
    QSqlQuery q = db::exec(QStringLiteral("select jc, xk, ID from tbkebiao where nj=? and bj=? order by jc, ID"), {nj, bj});
    while (q.next()) cells.add(q.value(0).toInt(), q.value(1).toString(), q.value(2).toLongLong());
    QMap<int, QStringList> m;
    for (qint64 jc : cells.keys()) m.insert(int(jc), cells.lines(jc));
    if (lessons) *lessons = cells.lessons();
    return m;
}

}  // namespace classprint
