// paike-sample [--large] <program folder>
// Writes a sample school into <program folder>/data/pkmaindata.db (created
// when missing; base data of an existing one is replaced).
#include "appcontext.h"
#include "db.h"
#include "sampleschool.h"
#include "schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool big = args.removeAll(QStringLiteral("--large")) > 0;
    QTextStream err(stderr);
    if (args.size() != 1) {
        err << "usage: paike-sample [--large] <program folder>\n";
        return 2;
    }
    app::setProgramDir(QDir(args[0]).absolutePath());
    const QString path = app::databasePath();
    QString why;
    if (!QFileInfo::exists(path) && !schema::createDatabase(path, &why)) {
        err << "cannot create " << path << ": " << why << "\n";
        return 1;
    }
    if (!db::open(path, &why)) {
        err << "cannot open " << path << ": " << why << "\n";
        return 1;
    }
    try {
        sample::build(big ? sample::large() : sample::small());
    } catch (const db::Error& e) {
        err << "failed: " << e.message << "\n";
        return 1;
    }
    QTextStream out(stdout);
    out << path << ": " << db::count(QStringLiteral("select count(*) from tbnianji")) << " grades, "
        << db::count(QStringLiteral("select count(*) from tbjsmd")) << " teachers, "
        << db::count(QStringLiteral("select count(*) from tbbjjs")) << " class teachers, "
        << db::count(QStringLiteral("select count(*) from tbkebiao")) << " lessons\n";
    db::close();
    return 0;
}
