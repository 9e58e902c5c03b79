#pragma once

// What start-up does to the application before its first window: the style,
// the program's name, Qt's own Chinese texts and the real facades.
void prepareApplication();

// Loads Qt's Chinese translations (file dialogs, text boxes' context menus,
// standard buttons, date pickers) from Qt's translations folder. False when
// they are not installed: Qt's own texts then stay English, which is no error.
bool loadQtTranslations();
