/*
 * Holds one installed implementation of each user-interface service (messages, file dialogs,
 * opening files, ending the program, a wait indicator, printing) behind free functions, so core
 * code can ask and tell without a window toolkit. Until something is installed, and whenever null
 * is installed, quiet defaults answer: messages go to the log with the cautious answer, dialogs
 * return empty names, and opening and printing fail. Messages go through ask, which counts those
 * open so that prompting() can tell whether one is showing. tellSaved and print build on these
 * services to report results in Chinese.
 */
#include "prompt.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace ui {

namespace {

// Used when nothing was installed: logs and takes the cautious answer.
class LoggingPrompter final : public Prompter {
public:
    // Logs title, text and details, then gives the answer that changes nothing: No for yes/no,
    // Cancel for yes/no/cancel, and Ok rather than an open request for OpenFileOrFolder.
    Answer show(const Message& m) override {
        qWarning().noquote() << "[message]" << m.title << ":" << m.text;
        for (const QString& line : m.details) qWarning().noquote() << "  " << line;
        switch (m.buttons) {
        case Buttons::Ok: return Answer::Ok;
        case Buttons::YesNo: return Answer::No;
        case Buttons::YesNoCancel: return Answer::Cancel;
        case Buttons::OpenFileOrFolder: return Answer::Ok;
        }
        // Reached only for a value outside the enumeration.
        return Answer::Ok;
    }
};

class NoFiles final : public FileDialogs {
public:
    // Every dialog returns an empty name, as if nothing were chosen.
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString existingDirectory(const QString&, const QString&) override { return {}; }
};

class NoLauncher final : public Launcher {
public:
    bool openFile(const QString&) override { return false; }
};

class NoTerminator final : public Terminator {
public:
    // Only logs the code; the program keeps running.
    void endProgram(int code) override { qWarning() << "[end program]" << code; }
};

class NoIndicator final : public WaitIndicator {
public:
    void begin() override {}
    void end() override {}
};

class NoPrinting final : public Printing {
public:
    // Always fails with the reason "no printer available", which print() then shows in its
    // warning.
    PrintResult print(const PrintJob&, QString* error) override {
        if (error) *error = QStringLiteral("没有可用的打印机");
        return PrintResult::Failed;
    }
};

LoggingPrompter gLogging;
NoFiles gNoFiles;
NoLauncher gNoLauncher;
NoTerminator gNoTerminator;
// The defaults are static objects; the setters never take ownership, so an installed object must
// outlive its use.
Prompter* gPrompter = &gLogging;
FileDialogs* gFiles = &gNoFiles;
Launcher* gLauncher = &gNoLauncher;
Terminator* gTerminator = &gNoTerminator;
NoIndicator gNoIndicator;
WaitIndicator* gIndicator = &gNoIndicator;
NoPrinting gNoPrinting;
Printing* gPrinting = &gNoPrinting;

}  // namespace

// Null restores the default, so these pointers are never null and the accessors below dereference
// them without checks.
void setPrompter(Prompter* p) { gPrompter = p ? p : &gLogging; }
void setFileDialogs(FileDialogs* f) { gFiles = f ? f : &gNoFiles; }
void setLauncher(Launcher* l) { gLauncher = l ? l : &gNoLauncher; }
void setTerminator(Terminator* t) { gTerminator = t ? t : &gNoTerminator; }
void setWaitIndicator(WaitIndicator* w) { gIndicator = w ? w : &gNoIndicator; }
void setPrinting(Printing* p) { gPrinting = p ? p : &gNoPrinting; }
FileDialogs& files() { return *gFiles; }
WaitIndicator& waitIndicator() { return *gIndicator; }
Launcher& launcher() { return *gLauncher; }

namespace {
// Nested messages add up: one shown while another is open makes it 2.
int gOpen = 0;  // messages open now

// Shows a message through the installed prompter, counted while it is open.
Answer ask(const Message& m) {
    ++gOpen;
    // The destructor lowers the count however show leaves, an exception included.
    struct Closed {
        ~Closed() { --gOpen; }
    } closed;
    return gPrompter->show(m);
}
}  // namespace

bool prompting() { return gOpen > 0; }

Answer show(const QString& text, const QString& title, Icon icon, Buttons buttons) {
    return ask(Message{text, title, icon, buttons});
}

void warning(const QString& text, const QString& title) { show(text, title, Icon::Warning); }

void warning(const QString& text, const QString& title, const QStringList& details) {
    ask(Message{text, title, Icon::Warning, Buttons::Ok, details});
}

bool askAboutList(const QString& text, const QString& title, const QStringList& details) {
    return ask(Message{text, title, Icon::Warning, Buttons::YesNo, details}) == Answer::Yes;
}

std::optional<QString> askPassword(const QString& text, const QString& title) {
    ++gOpen;
    struct Closed {
        ~Closed() { --gOpen; }
    } closed;
    // Counted exactly as ask counts, but through the prompter's askSecret.
    return gPrompter->askSecret(Message{text, title, Icon::Information, Buttons::Ok});
}

void information(const QString& text, const QString& title) { show(text, title, Icon::Information); }

bool askYesNo(const QString& text, const QString& title) {
    return show(text, title, Icon::Information, Buttons::YesNo) == Answer::Yes;
}

// The folder is taken from the first path. With three files the text gives the count 3, the three
// names one per line, and that folder.
void tellSaved(const QStringList& paths) {
    if (paths.isEmpty()) return;
    const QString folder = QDir::toNativeSeparators(QFileInfo(paths.first()).absolutePath());
    QString text;
    if (paths.size() == 1) {
        text = QStringLiteral("文件已保存：\n%1\n\n所在文件夹：\n%2")
                   .arg(QFileInfo(paths.first()).fileName(), folder);
    } else {
        QStringList names;
        for (const QString& p : paths) names << QFileInfo(p).fileName();
        text = QStringLiteral("已保存 %1 个文件：\n%2\n\n所在文件夹：\n%3")
                   .arg(QString::number(paths.size()), names.join(u'\n'), folder);
    }
    const Answer a = ask(Message{text, QStringLiteral("文件已保存"), Icon::Information, Buttons::OpenFileOrFolder});
    // Opens the files in turn and stops at the first that fails, with one warning; later files are
    // not tried.
    if (a == Answer::OpenFile) {
        for (const QString& p : paths)
            if (!gLauncher->openFile(p)) {
                warning(QStringLiteral("文件已生成，但系统无法用关联的程序打开它：\n%1").arg(QDir::toNativeSeparators(p)));
                return;
            }
    } else if (a == Answer::OpenFolder && !gLauncher->openFile(QFileInfo(paths.first()).absolutePath())) {
        warning(QStringLiteral("系统无法打开文件夹：\n%1").arg(folder));
    }
}

bool print(const PrintJob& job) {
    QString why;
    // Failed falls through to the warning; an empty reason becomes a generic printer error.
    switch (gPrinting->print(job, &why)) {
    case PrintResult::Printed: return true;
    case PrintResult::Cancelled: return false;
    case PrintResult::Failed: break;
    }
    warning(QStringLiteral("没有打印。\n\n原因：%1\n\n可以先“导出PDF”，再在装有打印机的电脑上打印。")
                .arg(why.isEmpty() ? QStringLiteral("打印机出错") : why));
    return false;
}

void endProgram(int code) { gTerminator->endProgram(code); }

}  // namespace ui
