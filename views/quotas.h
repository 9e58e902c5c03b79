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

void change(qint64 id, int ks);
void remove(qint64 id);

QString removeQuestion(const QString& xk);

}  // namespace views::quotas
