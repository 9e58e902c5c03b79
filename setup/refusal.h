#pragma once
#include <QString>

// Why a screen refuses to save what the user typed: the message, its title and
// the object name of the box that gets the focus (empty: focus stays).
struct Refusal {
    QString text;
    QString title;
    QString focus;
    // The row being edited is gone (deleted meanwhile): the screen refills
    // its list and returns to adding.
    bool gone = false;
};
