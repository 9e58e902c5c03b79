#pragma once
#include "choices.h"

#include <QList>

// Realistic 走班 grades for trials, tests and benchmarks: the students of a
// grade's classes with the choices such grades make (物化生 and 物化地 the
// largest, some combinations of a handful of students).
namespace zouban {

QList<Student> sampleGrade(int students, int classes, unsigned seed, Model m = Model::FirstPlusTwo);

}  // namespace zouban
