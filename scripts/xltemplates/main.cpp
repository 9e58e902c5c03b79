// paike-xltemplates <xlt folder>: writes the export templates.
#include "xltemplates.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (app.arguments().size() != 2) {
        err << "usage: paike-xltemplates <xlt folder>\n";
        return 2;
    }
    QString why;
    if (!xltemplates::writeAll(app.arguments().at(1), &why)) {
        err << why << "\n";
        return 1;
    }
    return 0;
}
