#pragma once
#include <QMap>
#include <QString>
#include <QStringList>

class QTextStream;

// The program's command line beside its window: backups, checks, exports and
// automatic completion without a display, for IT staff and cron.
//   paike [--data 文件夹]                 the window
//   paike --version | --help
//   paike [--data 文件夹] backup|check|export|auto …
namespace cli {

// Exit codes.
enum Exit : int {
    Fine = 0,
    Problems = 1,  // the check found breaches or missing lessons; lessons left unplaced
    Usage = 2,     // unknown command or option, a value missing or not acceptable
    CannotOpen = 3,  // no database, a folder that cannot be written, data held elsewhere, a failed write
};

// The arguments as given, split into the command, its operand and options.
struct Arguments {
    QString command;              // "backup", "check", "export", "auto", "--help", "--version"; empty: the window
    QString what;                 // the export's kind (班级课表 …)
    QMap<QString, QString> options;  // "--grade" → "高一"
    QStringList flags;            // "--clear"
    QString error;                // why they cannot be taken (then the usage follows)
};
Arguments parse(const QStringList& args);

// True when the command writes PDF pages (an export as pdf, asked for or by
// default): they need the fonts of the graphical application.
bool writesPages(const Arguments& a);

// The usage text (Chinese), with the data location in use.
QString usage();

// Runs a command (not the window); the exit code. Messages for the clerk go
// to err, results (paths written, breaches, the summary) to out.
int run(const Arguments& a, QTextStream& out, QTextStream& err);

}  // namespace cli

namespace cli {

// The whole command run: an application without windows, the messages of the
// program's logic written to standard error (questions answered No, nothing
// opened), the data folder of --data, the command. The exit code.
int runConsole(int argc, char* argv[], const Arguments& a);

}  // namespace cli
