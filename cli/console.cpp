#include "appcontext.h"
#include "commandline.h"
#include "db.h"
#include "platform.h"
#include "prompt.h"
#include "settings.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace cli {

namespace {

// The facades on a terminal: what a screen would show goes to standard
// error; a question takes the cautious answer; nothing is opened.
class Console final : public ui::Prompter, public ui::Launcher {
public:
    explicit Console(QTextStream& err) : err_(err) {}
    ui::Answer show(const ui::Message& m) override {
        if (m.buttons == ui::Buttons::OpenFileOrFolder) return ui::Answer::Ok;  // the paths go to standard output
        QString text = m.text;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        err_ << text.trimmed() << '\n';
        for (const QString& line : m.details) err_ << "  " << line << '\n';
        err_.flush();
        switch (m.buttons) {
        case ui::Buttons::YesNo: return ui::Answer::No;
        case ui::Buttons::YesNoCancel: return ui::Answer::Cancel;
        default: return ui::Answer::Ok;
        }
    }
    bool openFile(const QString&) override { return false; }

private:
    QTextStream& err_;
};

// Qt's own notes (a missing runtime folder, a font substitute) are no
// business of a command's reader: only its errors go on.
void quietQt(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg) QTextStream(stderr) << text << '\n';
}

}  // namespace

int runConsole(int argc, char* argv[], const Arguments& a) {
    // Pages (PDF) are laid out with the fonts, which need the graphical
    // application; without a display it draws offscreen.
    qInstallMessageHandler(quietQt);
    const bool pages = writesPages(a);
    if (pages && platform::needsOffscreen()) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app(pages ? new QGuiApplication(argc, argv) : new QCoreApplication(argc, argv));
    QCoreApplication::setApplicationName(QStringLiteral("paike"));
    QTextStream out(stdout), err(stderr);
    Console console(err);
    ui::setPrompter(&console);
    ui::setLauncher(&console);
    if (a.options.contains(QStringLiteral("--data"))) app::useDataDir(a.options.value(QStringLiteral("--data")));
    if (a.options.contains(QStringLiteral("--server")))
        settings::useServer(db::parseServer(a.options.value(QStringLiteral("--server")), nullptr));
    const int code = run(a, out, err);
    out.flush();
    err.flush();
    ui::setPrompter(nullptr);
    ui::setLauncher(nullptr);
    return code;
}

}  // namespace cli
