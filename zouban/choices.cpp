/*
 * Subject lists, choice checks and combination counts for the three choice models. subjectsOf
 * fixes each model's subjects and their order. choiceProblem checks a student's list against that
 * order. combinations takes every three-subject subset of it and keeps the ones choiceProblem
 * accepts. countCombos counts students under comboName's key. comboName always walks subjectsOf's
 * order, so the same subjects given in any order produce one key, and that shared key is what lets
 * students be matched to combinations.
 */
#include "choices.h"

#include <algorithm>
#include <map>

namespace zouban {

// The order of each list sets the character order of comboName and the order of combinations. In
// 3+1+2, 物理 and 历史 come first, so names there read like 物化生 or 史政地.
QStringList subjectsOf(Model m) {
    switch (m) {
    case Model::FirstPlusTwo:
        return {QStringLiteral("物理"), QStringLiteral("历史"), QStringLiteral("化学"), QStringLiteral("生物"),
                QStringLiteral("政治"), QStringLiteral("地理")};
    case Model::ThreeOfSix:
        return {QStringLiteral("物理"), QStringLiteral("化学"), QStringLiteral("生物"), QStringLiteral("政治"),
                QStringLiteral("历史"), QStringLiteral("地理")};
    case Model::ThreeOfSeven:
        return {QStringLiteral("物理"), QStringLiteral("化学"), QStringLiteral("生物"), QStringLiteral("政治"),
                QStringLiteral("历史"), QStringLiteral("地理"), QStringLiteral("技术")};
    }
    // Reached only for a value outside the enum, such as a cast integer. The empty list makes
    // choiceProblem reject every subject.
    return {};
}

QStringList firstChoices(Model m) {
    if (m != Model::FirstPlusTwo) return {};
    return {QStringLiteral("物理"), QStringLiteral("历史")};
}

QString modelName(Model m) {
    switch (m) {
    case Model::FirstPlusTwo: return QStringLiteral("3+1+2");
    case Model::ThreeOfSix: return QStringLiteral("3+3(六选三)");
    case Model::ThreeOfSeven: return QStringLiteral("3+3(七选三)");
    }
    return {};
}

QString shortName(const QString& subject) {
    if (subject == QStringLiteral("历史")) return QStringLiteral("史");
    // Every other subject gives its first character (物理 → 物, 技术 → 技). 历史 is the one exception and
    // gives 史.
    return subject.left(1);
}

// The checks run in a fixed order: an unknown subject, then a repeat, then the count, then the
// first-choice rule. So {物理, 物理, 化学, 生物} reports the repeat, not the count. In 3+1+2, {物理, 历史, 化学}
// passes the first three checks, but two of its subjects are first choices, so it gets the 物理、历史
// message.
QString choiceProblem(Model m, const QStringList& chosen) {
    const QStringList all = subjectsOf(m);
    for (const QString& s : chosen)
        if (!all.contains(s)) return QStringLiteral("“%1”不是可选的科目").arg(s);
    // Searching from i + 1 finds a later copy, so the message names the first subject that appears
    // twice.
    for (int i = 0; i < chosen.size(); ++i)
        if (chosen.indexOf(chosen[i], i + 1) > i) return QStringLiteral("“%1”选了两次").arg(chosen[i]);
    if (chosen.size() != 3) return QStringLiteral("应选 3 科，选了 %1 科").arg(chosen.size());
    const QStringList first = firstChoices(m);
    if (!first.isEmpty()) {
        // Runs only in 3+1+2, because firstChoices is empty for both 3+3 models.
        const auto n = std::count_if(chosen.begin(), chosen.end(), [&](const QString& s) { return first.contains(s); });
        if (n != 1) return QStringLiteral("物理、历史应选且只选一科");
    }
    return {};
}

// Subjects not in the model are skipped. Under ThreeOfSix, {生物, 物理, 化学} gives "物化生".
QString comboName(Model m, const QStringList& chosen) {
    QString name;
    for (const QString& s : subjectsOf(m))
        if (chosen.contains(s)) name += shortName(s);
    return name;
}

// The indices satisfy a < b < c, so each three-subject subset is visited once, in the model's
// order. For 3+1+2 that is 20 subsets, of which the 12 holding exactly one of 物理/历史 (2 × 6)
// survive.
QList<QStringList> combinations(Model m) {
    const QStringList all = subjectsOf(m);
    QList<QStringList> out;
    const int n = int(all.size());
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            for (int c = b + 1; c < n; ++c) {
                const QStringList combo{all[a], all[b], all[c]};
                if (choiceProblem(m, combo).isEmpty()) out << combo;
            }
    return out;
}

QList<ComboCount> countCombos(Model m, const QList<Student>& students, bool bySize) {
    QList<ComboCount> out;
    // Every allowed combination starts at zero, so the result keeps the order of combinations
    // before any sorting.
    for (const QStringList& combo : combinations(m)) out.append({comboName(m, combo), combo, 0});
    for (const Student& s : students) {
        const QString name = comboName(m, s.chosen);
        // A student is matched only by the name comboName builds from her choices.
        for (ComboCount& c : out)
            if (c.combo == name) ++c.students;
    }
    // Drops combinations that no student chose.
    out.erase(std::remove_if(out.begin(), out.end(), [](const ComboCount& c) { return c.students == 0; }), out.end());
    // stable_sort keeps the combinations' own order among equal counts.
    if (bySize)
        std::stable_sort(out.begin(), out.end(), [](const ComboCount& a, const ComboCount& b) { return a.students > b.students; });
    return out;
}

}  // namespace zouban
