// Writes the timetable templates into an xlt folder:
//   paike-doctemplates <xlt folder>
#include "doctemplates.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: paike-doctemplates <xlt folder>\n";
        return 2;
    }
    QString why;
    if (!doctemplates::writeAll(QString::fromLocal8Bit(argv[1]), &why)) {
        err << why << "\n";
        return 1;
    }
    return 0;
}
