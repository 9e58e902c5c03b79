#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// 选课走班: the subjects students choose for their examinations, and each
// student with her choices.
namespace zouban {

// How the school's students choose: 3+1+2 (one of 物理/历史 first, then two
// of 化学/生物/政治/地理) or 3+3 (three of the six, or seven with 技术).
enum class Model { FirstPlusTwo = 1, ThreeOfSix = 2, ThreeOfSeven = 3 };

// Levels of a course: 选考 (the chosen subjects, examined for entrance) and
// 学考 (the others, examined for the school leaving certificate).
inline const QString kChosen = QStringLiteral("选考");
inline const QString kOther = QStringLiteral("学考");

// The subjects students choose from, in the order names and tables show them.
QStringList subjectsOf(Model m);
// 3+1+2's first choice (物理, 历史); empty in 3+3.
QStringList firstChoices(Model m);
// The model's name as the screens show it ("3+1+2").
QString modelName(Model m);
// One character per subject (物 化 生 政 史 地 技).
QString shortName(const QString& subject);

// Why the chosen subjects are not an allowed choice of the model, naming
// what is wrong; empty when they are. The order does not matter.
QString choiceProblem(Model m, const QStringList& chosen);

// The combination as heads of grade name it: the short names in the
// model's order ("物化生").
QString comboName(Model m, const QStringList& chosen);

// Every allowed combination of the model, in order (12 for 3+1+2, 20 for
// three of six, 35 for three of seven), as sorted subject lists.
QList<QStringList> combinations(Model m);

struct Student {
    QString number;    // 学号
    QString name;      // 姓名
    int classNo = 0;   // 行政班 of the grade
    QStringList chosen;               // in the model's order
    QHash<QString, QString> layer;    // subject -> A/B layer (分层), when taught in layers
};

// Students per combination, in the model's order of combinations (those of
// no student left out), largest first when bySize.
struct ComboCount {
    QString combo;
    QStringList subjects;
    int students = 0;
};
QList<ComboCount> countCombos(Model m, const QList<Student>& students, bool bySize = true);

}  // namespace zouban
