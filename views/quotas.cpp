#include "quotas.h"

#include "db.h"
#include "twoweek.h"

namespace views::quotas {

std::optional<int> parse(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 4) return std::nullopt;
    int n = 0;
    for (QChar c : t) {
        if (!c.isDigit()) return std::nullopt;  // decimal digits only (not ² or ½)
        n = n * 10 + c.digitValue();
    }
    if (n > kMax) return std::nullopt;
    return n;
}

QString notANumberText() { return QStringLiteral("课时必须为数字（如该科不排课则填 0 ）！"); }

std::optional<int> parseHalves(const QString& text, bool alternating, QString* why) {
    const std::optional<int> halves = twoweek::parseHalves(text, kMax);
    if (!halves) {
        *why = alternating ? QStringLiteral("课时必须为整数或半节（如 1.5、0.5；如该科不排课则填 0 ）！") : notANumberText();
        return std::nullopt;
    }
    if (*halves % 2 && !alternating) {
        *why = QStringLiteral("本校每周的课表相同，课时不能有半节（%1）！\r\n\r\n如单周、双周的课不同，"
                              "请先在“每天排课节数设置”中选择“单双周”。")
                   .arg(text.trimmed());
        return std::nullopt;
    }
    return halves;
}

void changeHalves(qint64 id, int halves) {
    db::Transaction t;
    change(id, halves / 2);
    twoweek::setHalf(id, halves % 2 == 1);
    t.commit();
}

void change(qint64 id, int ks) { db::exec(QStringLiteral("update tbbjxkkeshi set ks=? where ID=?"), {ks, id}); }

void remove(qint64 id) { db::exec(QStringLiteral("delete from tbbjxkkeshi where ID=?"), {id}); }

QString removeQuestion(const QString& xk) {
    return QStringLiteral("确认要删除【 ") + xk +
           QStringLiteral(" 】学科吗 ？\r\n\r\n提示：此操作建议在有多余的学科的时候使用\r\n\r\n"
                          "如仅仅是 课时 的更改，请直接使用“修改课时”按钮。\r\n ");
}

}  // namespace views::quotas
