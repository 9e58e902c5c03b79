#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include "version.h"

// The help that ships beside the program (HTML pages in the folder help),
// the steps of the short work-flow screen and the about box's texts.
namespace helpdocs {

// One step of preparing a timetable: its button caption and the menu items
// whose screens it opens (two when it asks which one first).
struct Step {
    int index = 0;
    QString caption;
    QStringList items;   // menu item names, screens::open opens them
    QString question;    // asked first when there are two items: Yes opens the first
    bool modeless = false;  // opened beside the step screen, not modally
    QString title;       // short, for the flow picture ("自动排课")
    QString where;       // the menu it is under, for the flow picture
    bool optional = false;
    bool scheduling = false;  // one of the three steps of making the timetable
};
const QList<Step>& steps();

// The folder help beside the program and its front page (index.html).
QString folder();
QString frontPage();
// The page of a main menu ("munSys" → help/munSys.html).
QString pageOf(const QString& menu);
// The main menus that have a page, in menu order.
const QStringList& menuPages();

// Opens a help page (a file) or a web address with the desktop's browser. A
// missing file, or no browser, is told in a message box; false then.
bool openInBrowser(const QString& target);

// The about box.
inline const QString kWelcome = QStringLiteral("欢迎前来定制各类软件及网站，松石工作室将竭诚为您服务！");
inline const QString kProduct = QStringLiteral(" " PAIKE_PRODUCT " ");
// The developer line with the web site's address (a local page, the help,
// is named as such).
QString developerLine(const QString& site);

}  // namespace helpdocs
