#pragma once
#include <QString>

// The class stepping buttons beside a class box ("首班", "上一班", "下一班",
// "末班"): the class box text they lead to.
namespace classstep {

enum class Step { First, Previous, Next, Last };

// text is the class box's text and classes the number of classes of the
// grade. A placeholder first item (such as "选择班级") counts as before the
// first class; an empty box steps to class 1. Previous stops at class 1 and
// Next at the last class: the text comes back unchanged then.
QString step(Step s, const QString& text, int classes, const QString& placeholder = {});

}  // namespace classstep
