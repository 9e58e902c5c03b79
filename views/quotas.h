#pragma once
#include <QString>

#include <optional>

// Weekly lesson quotas of a class (tbbjxkkeshi.ks): a whole number of lessons
// from 0 (the subject is listed but not scheduled) up to a full week.
namespace views::quotas {

inline constexpr int kMax = 45;

// The quota a box holds: digits only (full-width digits count), blanks
// around them ignored, 0..kMax. Nothing otherwise.
std::optional<int> parse(const QString& text);
QString notANumberText();  // "课时必须为数字（如该科不排课则填 0 ）！"

// The quota a box holds in half lessons (twoweek::parseHalves up to kMax):
// a half ("1.5", "0.5") only in a school with 单周 and 双周 (alternating).
// Nothing otherwise, with the reason in *why.
std::optional<int> parseHalves(const QString& text, bool alternating, QString* why);

void change(qint64 id, int ks);
// Changes a quota row to a number of half lessons (the whole lessons in
// ks, the half beside it), in one transaction. Throws db::Error.
void changeHalves(qint64 id, int halves);
void remove(qint64 id);

QString removeQuestion(const QString& xk);

}  // namespace views::quotas
