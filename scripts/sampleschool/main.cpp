// paike-sample [--large] [--rules] [--zouban] <program folder>
// Writes a sample school into <program folder>/data/pkmaindata.db (the
// database is created when missing; base data of an existing one is
// replaced). The program folder must exist, and the program must not be
// running on it.
#include "appcontext.h"
#include "db.h"
#include "folders.h"
#include "sampleschool.h"
#include "sample.h"
#include "schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

// Goes to stdout for --help, and to stderr after an argument error.
const char* const kUsage =
    "usage: paike-sample [--large] [--rules] [--zouban] <program folder>\n"
    "       paike-sample --tight N [--doubles P] [--seed S] <program folder>\n"
    "\n"
    "Writes a sample school into <program folder>/data/pkmaindata.db, creating\n"
    "the database when it is missing and replacing the base data of an existing\n"
    "one. The program folder must exist and the program must not be running on it.\n"
    "\n"
    "  --large   6 grades x 25 classes, 15 subjects, 400 teachers, full timetable\n"
    "            (default: 3 grades x 12 classes, 9 subjects, 80 teachers, half placed)\n"
    "  --rules   with scheduling rules: 语文 double periods in the first grade, two\n"
    "            classes combined, a room of one class, 数学's meeting on Thursday\n"
    "  --zouban  the first grade walks (选课走班): 50 students a class with their\n"
    "            choices (3+1+2), teaching groups formed in blocks, with teachers and rooms\n"
    "  --tight N a tight school: N classes, N teachers and N rooms, each busy in\n"
    "            every slot of a six-period week, around a planted timetable\n"
    "  --doubles P  with it: P % of the pairs of periods planted as double periods\n"
    "  --seed S  with it: another planted timetable\n"
    "  --help    this text\n";

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr), out(stdout);
    bool big = false, rules = false, zouban = false;
    sample::Tight tight;
    // A size of 0 means no tight school. Only --tight sets it, to a value from 2 to 30, and any
    // size above 0 selects sample::tight instead of the regular build.
    tight.size = 0;
    QStringList paths;
    const QStringList args = app.arguments().mid(1);
    // Options and the folder may come in any order; every argument that does not start with a dash
    // counts as a folder.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out << kUsage;
            return 0;
        }
        if (a == QLatin1String("--tight") || a == QLatin1String("--doubles") || a == QLatin1String("--seed")) {
            bool ok = false;
            // The value is the next argument, and ++i consumes it so the loop skips it. When it is
            // missing, value() gives an empty string, toInt fails and the error branch runs.
            const int v = args.value(++i).toInt(&ok);
            // Every value must be non-negative; --tight must be 2 to 30 and --doubles at most 100.
            // For example, "--tight 1" or "--doubles 150" exits with 2.
            if (!ok || v < 0 || (a == QLatin1String("--tight") && (v < 2 || v > 30)) ||
                (a == QLatin1String("--doubles") && v > 100)) {
                err << "paike-sample: " << a << " needs a number in its range\n\n" << kUsage;
                return 2;
            }
            // --doubles and --seed are stored even without --tight, but they only matter when
            // tight.size is above 0.
            if (a == QLatin1String("--tight")) tight.size = v;
            else if (a == QLatin1String("--doubles")) tight.doublesPercent = v;
            else tight.seed = unsigned(v);
            continue;
        }
        if (a == QLatin1String("--large")) big = true;
        else if (a == QLatin1String("--rules")) rules = true;
        else if (a == QLatin1String("--zouban")) zouban = true;
        else if (a.startsWith(QLatin1Char('-'))) {
            err << "paike-sample: unknown option " << a << "\n\n" << kUsage;
            return 2;
        } else paths << a;
    }
    // Exactly one folder must remain after the options; none or several print the usage.
    if (paths.size() != 1) {
        err << kUsage;
        return 2;
    }
    const QFileInfo dir(paths[0]);
    if (!dir.isDir()) {
        err << "paike-sample: no such folder: " << paths[0] << "\n";
        return 2;
    }
    // dataDir() and databasePath() are derived from the program folder, so it must be set before
    // either is used.
    app::setProgramDir(dir.absoluteFilePath());
    if (!QDir().mkpath(app::dataDir())) {
        err << "paike-sample: cannot create " << app::dataDir() << "\n";
        return 1;
    }
    // The program holds this lock while it runs on the folder.
    folders::Lock lock(app::dataDir());
    // Any state other than Held stops the run: HeldElsewhere is reported as the program running on
    // the folder, every other state as no access.
    if (lock.state() != folders::Lock::State::Held) {
        err << "paike-sample: "
            << (lock.state() == folders::Lock::State::HeldElsewhere ? "the program is running on " : "no access to ")
            << app::dataDir() << "\n";
        return 1;
    }
    const QString path = app::databasePath();
    QString why;
    // Only a missing file gets a fresh schema; an existing database is opened as it is, and its
    // base data is rewritten by the build.
    if (!QFileInfo::exists(path) && !schema::createDatabase(path, &why)) {
        err << "cannot create " << path << ": " << why << "\n";
        return 1;
    }
    if (!db::open(path, &why)) {
        err << "cannot open " << path << ": " << why << "\n";
        return 1;
    }
    try {
        if (tight.size > 0) {
            sample::tight(tight);
        } else {
            // --rules applies to either size, while --large, --rules and --zouban have no effect
            // once --tight is given.
            sample::Size size = big ? sample::large() : sample::small();
            size.rules = rules;
            sample::build(size);
            // Grade 1 gets walking classes only after the regular build has written the school,
            // and each line plantGrade returns is echoed to stdout.
            if (zouban)
                for (const QString& line : zouban::plantGrade(1)) out << line << "\n";
        }
    } catch (const db::Error& e) {
        err << "failed: " << e.message << "\n";
        return 1;
    }
    // The summary counts rows in the grade, teacher, class-teacher and timetable tables after the
    // build.
    out << path << ": " << db::count(QStringLiteral("select count(*) from tbnianji")) << " grades, "
        << db::count(QStringLiteral("select count(*) from tbjsmd")) << " teachers, "
        << db::count(QStringLiteral("select count(*) from tbbjjs")) << " class teachers, "
        << db::count(QStringLiteral("select count(*) from tbkebiao")) << " lessons\n";
    db::close();
    return 0;
}
