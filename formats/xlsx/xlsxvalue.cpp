#include "xlsx.h"

#include <charconv>
#include <cmath>

namespace xlsx {

Value::Value(const QString& text) : type_(Type::Text), text_(text) {}
Value::Value(const char* utf8) : type_(Type::Text), text_(QString::fromUtf8(utf8)) {}
Value::Value(double number) : type_(Type::Number), number_(number) {
    if (!std::isfinite(number)) {  // the format has no infinities or NaN
        type_ = Type::Error;
        text_ = QStringLiteral("#NUM!");
        number_ = 0;
    }
}
Value::Value(bool b) : type_(Type::Boolean), number_(b ? 1 : 0) {}
Value::Value(const QDate& date) : type_(date.isValid() ? Type::Date : Type::Empty), date_(date) {}
Value::Value(const QDateTime& dt) : Value(dt.date()) {
    if (type_ == Type::Date) time_ = dt.time();
}

Value Value::error(const QString& code) {
    Value v;
    v.type_ = Type::Error;
    v.text_ = code;
    return v;
}

Value Value::fromVariant(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::Bool: return Value(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: return Value(v.toDouble());
    case QMetaType::QDate: return Value(v.toDate());
    case QMetaType::QDateTime: return Value(v.toDateTime());
    default: return Value(v.toString());
    }
}

namespace {

// The shortest text that reads back as the same double.
QString numberText(double n) {
    if (n == 0) return QStringLiteral("0");
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

}  // namespace

QString Value::text() const {
    switch (type_) {
    case Type::Empty: return {};
    case Type::Text:
    case Type::Error: return text_;
    case Type::Number: return numberText(number_);
    case Type::Boolean: return number_ != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Type::Date:
        if (time_.isValid())
            return date_.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time_.toString(QStringLiteral("HH:mm:ss"));
        return date_.toString(QStringLiteral("yyyy-MM-dd"));
    }
    return {};
}

double Value::number() const { return type_ == Type::Number || type_ == Type::Boolean ? number_ : 0; }

QDateTime Value::dateTime() const {
    if (type_ != Type::Date) return {};
    return QDateTime(date_, time_.isValid() ? time_ : QTime(0, 0));
}

bool Value::operator==(const Value& o) const {
    if (type_ != o.type_) return false;
    switch (type_) {
    case Type::Empty: return true;
    case Type::Text:
    case Type::Error: return text_ == o.text_;
    case Type::Number:
    case Type::Boolean: return number_ == o.number_;
    case Type::Date: return date_ == o.date_ && time_ == o.time_;
    }
    return false;
}

// ---- dates ----

namespace {
const QDate kEpoch1900(1899, 12, 30);
const QDate kEpoch1904(1904, 1, 1);
}  // namespace

double toSerial(const QDate& d, const QTime& t, bool date1904) {
    double days = double((date1904 ? kEpoch1904 : kEpoch1900).daysTo(d));
    // The 1900 system counts a 29 February 1900 that never was: days before
    // March 1900 are one lower.
    if (!date1904 && d < QDate(1900, 3, 1)) days -= 1;
    if (t.isValid()) days += t.msecsSinceStartOfDay() / 86400000.0;
    return days;
}

Value fromSerial(double serial, bool date1904) {
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466) return Value(serial);  // beyond 9999-12-31
    double whole = std::floor(serial);
    qint64 ms = qint64(std::llround((serial - whole) * 86400000.0));
    if (ms >= 86400000) {
        whole += 1;
        ms = 0;
    }
    QDate d;
    if (date1904) d = kEpoch1904.addDays(qint64(whole));
    else if (whole < 61) d = kEpoch1900.addDays(qint64(whole) + 1);  // before the phantom 29 February
    else d = kEpoch1900.addDays(qint64(whole));
    if (ms == 0) return Value(d);
    return Value(QDateTime(d, QTime::fromMSecsSinceStartOfDay(int(ms))));
}

// ---- cell names ----

QString columnName(int col) {
    QString s;
    while (col > 0) {
        const int r = (col - 1) % 26;
        s.prepend(QChar(u'A' + r));
        col = (col - 1) / 26;
    }
    return s;
}

QString cellName(int row, int col) { return columnName(col) + QString::number(row); }

bool parseCellName(QStringView ref, int* row, int* col) {
    int i = 0;
    const int n = int(ref.size());
    if (i < n && ref[i] == u'$') ++i;
    qint64 c = 0;
    int letters = 0;
    for (; i < n; ++i) {
        const QChar ch = ref[i];
        if (ch >= u'A' && ch <= u'Z') c = c * 26 + (ch.unicode() - u'A' + 1);
        else if (ch >= u'a' && ch <= u'z') c = c * 26 + (ch.unicode() - u'a' + 1);
        else break;
        if (++letters > 3) return false;
    }
    if (letters == 0) return false;
    if (i < n && ref[i] == u'$') ++i;
    qint64 r = 0;
    int digits = 0;
    for (; i < n; ++i) {
        const QChar ch = ref[i];
        if (ch < u'0' || ch > u'9') return false;
        r = r * 10 + (ch.unicode() - u'0');
        if (++digits > 7) return false;
    }
    if (digits == 0 || r < 1 || r > kMaxRows || c < 1 || c > kMaxColumns) return false;
    if (row) *row = int(r);
    if (col) *col = int(c);
    return true;
}

}  // namespace xlsx
