#include "sheetdb.h"

#include "db.h"

#include <QSqlDatabase>
#include <QSqlError>

#include <atomic>
#include <cmath>

namespace sheet {

namespace {
std::atomic<int> gCount{0};
}  // namespace

db::Error errorOf(const QSqlError& e, const QString& sql) {
    return db::Error(db::explain(db::codeOf(e), e.databaseText()), sql, db::codeOf(e));
}

QVariant sqlValue(const xlsx::Value& v) {
    using T = xlsx::Value::Type;
    switch (v.type()) {
    case T::Empty: return {};
    case T::Number: {
        const double n = v.number();
        if (std::floor(n) == n && std::fabs(n) < 9e15) return qint64(n);
        return n;
    }
    default: return v.text();
    }
}

Db::Db(const Table& t) : name_(QStringLiteral("paike_sheet_%1").arg(++gCount)) {
    for (const xlsx::Value& h : t.headers) headers_ << h.text();
    QSqlDatabase conn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    conn.setDatabaseName(QStringLiteral(":memory:"));
    if (!conn.open()) throw errorOf(conn.lastError(), QStringLiteral("open :memory:"));
    QStringList cols, marks;
    for (int c = 1; c <= t.columns(); ++c) {
        cols << QStringLiteral("c%1 COLLATE NOCASE").arg(c);
        marks << QStringLiteral("?");
    }
    if (cols.isEmpty()) {
        cols << QStringLiteral("c0");
        marks << QStringLiteral("?");
    }
    create(QStringLiteral("create table sheet (rowno INTEGER, %1)").arg(cols.join(QLatin1Char(','))));
    conn.transaction();
    QSqlQuery q(conn);
    const QString sql = QStringLiteral("insert into sheet values (?, %1)").arg(marks.join(QLatin1Char(',')));
    if (!q.prepare(sql)) throw errorOf(q.lastError(), sql);
    for (qsizetype i = 0; i < t.rows.size(); ++i) {
        q.addBindValue(qint64(t.sheetRow(int(i))));
        for (const xlsx::Value& v : t.rows[i]) q.addBindValue(sqlValue(v));
        if (t.columns() == 0) q.addBindValue(QVariant());
        if (!q.exec()) throw errorOf(q.lastError(), sql);
    }
    conn.commit();
}

Db::~Db() {
    {
        QSqlDatabase conn = QSqlDatabase::database(name_, false);
        conn.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

QSqlQuery Db::exec(const QString& sql, const QVariantList& args) const {
    QSqlQuery q(QSqlDatabase::database(name_, false));
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw errorOf(q.lastError(), sql);
    for (const QVariant& a : args) q.addBindValue(a);
    if (!q.exec()) throw errorOf(q.lastError(), sql);
    return q;
}

void Db::create(const QString& ddl) const { exec(ddl); }

QString Db::column(const QString& header) const {
    for (int i = 0; i < headers_.size(); ++i)
        if (headers_[i].compare(header, Qt::CaseInsensitive) == 0) return QStringLiteral("c%1").arg(i + 1);
    return {};
}

}  // namespace sheet
