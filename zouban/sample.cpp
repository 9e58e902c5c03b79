#include "sample.h"

#include <random>

namespace zouban {

QList<Student> sampleGrade(int students, int classes, unsigned seed, Model m) {
    std::mt19937 rng(seed);
    const QList<QStringList> combos = combinations(m);
    // Weights as such grades have them: the physics combinations with
    // chemistry most, the history ones with politics and geography next,
    // a few of a handful of students.
    QList<double> weights;
    for (const QStringList& c : combos) {
        double w = 1;
        if (c.contains(QStringLiteral("物理"))) w *= 2.2;
        if (c.contains(QStringLiteral("化学"))) w *= 2.0;
        if (c.contains(QStringLiteral("生物")) && c.contains(QStringLiteral("物理"))) w *= 1.8;
        if (c.contains(QStringLiteral("地理"))) w *= 1.4;
        if (c.contains(QStringLiteral("历史")) && c.contains(QStringLiteral("政治"))) w *= 2.0;
        if (c.contains(QStringLiteral("历史")) && c.contains(QStringLiteral("化学"))) w *= 0.15;
        weights << w;
    }
    std::discrete_distribution<int> pick(weights.begin(), weights.end());
    static const char16_t* family = u"王李张刘陈杨黄赵吴周徐孙马朱胡郭何林高罗";
    static const char16_t* given = u"子涵欣怡梓轩浩然雨桐思远一诺语嫣俊杰佳琪明轩诗雨宇航梦瑶";
    QList<Student> out;
    for (int i = 0; i < students; ++i) {
        Student s;
        s.classNo = 1 + i * classes / students;
        s.number = QStringLiteral("2025%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        s.name = QString(QChar(family[rng() % 20])) + QChar(given[rng() % 30]) + QChar(given[rng() % 30]);
        s.chosen = combos[pick(rng)];
        out.append(s);
    }
    return out;
}

}  // namespace zouban
