// paike-importtemplates <录入模板 folder>: writes the import templates.
#include "importtemplates.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    // Exactly one argument must follow the program name: the target folder. Any other count exits
    // with 2, a failed write with 1.
    if (app.arguments().size() != 2) {
        err << "usage: paike-importtemplates <录入模板 folder>\n";
        return 2;
    }
    QString why;
    if (!importtemplates::writeAll(app.arguments().at(1), &why)) {
        err << why << "\n";
        return 1;
    }
    return 0;
}
