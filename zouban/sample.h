#pragma once
#include "choices.h"

#include <QList>

// Realistic 走班 grades for trials, tests and benchmarks: the students of a
// grade's classes with the choices such grades make (物化生 and 物化地 the
// largest, some combinations of a handful of students).
namespace zouban {

QList<Student> sampleGrade(int students, int classes, unsigned seed, Model m = Model::FirstPlusTwo);

// Makes grade nj of the open school a 走班 grade (3+1+2, groups of up to 45,
// the 学考 subjects taught in the classes) with 50 students a class, forms its groups
// and gives them teachers and rooms. The summary lines. Throws db::Error.
QStringList plantGrade(int nj, unsigned seed = 1);

}  // namespace zouban
