#pragma once
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QPagedPaintDevice;

// The program's facades for message boxes, questions, file dialogs, opening a
// file with its associated application, ending the program and showing that
// it waits. Logic code
// talks only to these; the forms library installs the real implementations
// and tests install scripted ones.
namespace ui {

enum class Icon { None, Information, Warning, Critical };
// OpenFileOrFolder: the notice of finished files, with "打开文件",
// "打开所在文件夹" and "关闭" (answered OpenFile, OpenFolder or Ok).
enum class Buttons { Ok, YesNo, YesNoCancel, OpenFileOrFolder };
enum class Answer { Ok, Yes, No, Cancel, OpenFile, OpenFolder };

struct Message {
    QString text;
    QString title;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    // Lines listed below the text in a scrollable box that can be copied
    // (every problem of a refused file); empty for a plain message.
    QStringList details;
};

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual Answer show(const Message& m) = 0;
    // Asks for a secret (a password), shown as dots; nullopt when the user
    // cancels, or where nothing can be asked.
    virtual std::optional<QString> askSecret(const Message&) { return std::nullopt; }
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // Empty result: the user cancelled.
    virtual QString openFile(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString saveFile(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString existingDirectory(const QString& caption, const QString& dir) = 0;
};

class Launcher {
public:
    virtual ~Launcher() = default;
    virtual bool openFile(const QString& path) = 0;
};

class Terminator {
public:
    virtual ~Terminator() = default;
    // Ends the program; the caller returns right after.
    virtual void endProgram(int code) = 0;
};

// Shows that the program is waiting for something outside it (the wait
// cursor) from begin() to end(); calls nest.
class WaitIndicator {
public:
    virtual ~WaitIndicator() = default;
    virtual void begin() = 0;
    virtual void end() = 0;
};

// A printout handed to the system's print dialog: paint draws every page on
// the printer (and on the preview's pages) and says why when it cannot.
struct PrintJob {
    QString title;  // the document's name in the printer's queue
    bool a3 = false;
    bool landscape = false;
    std::function<bool(QPagedPaintDevice* device, QString* error)> paint;
    // "导出PDF" from the preview: the pages written as a new PDF file and the
    // clerk told. With it the preview is shown even without a printer.
    std::function<void()> exportPdf;
};
enum class PrintResult { Printed, Cancelled, Failed };

class Printing {
public:
    virtual ~Printing() = default;
    // Shows the print preview and the system's print dialog and prints when
    // the user asks; Failed with a reason (in Chinese) when printing fails,
    // or when there is no printer and the job cannot be exported as a PDF
    // from the preview (Cancelled when the preview is closed).
    virtual PrintResult print(const PrintJob& job, QString* error) = 0;
};

void setPrompter(Prompter* p);
void setFileDialogs(FileDialogs* f);
void setLauncher(Launcher* l);
void setTerminator(Terminator* t);
void setWaitIndicator(WaitIndicator* w);
void setPrinting(Printing* p);
WaitIndicator& waitIndicator();
FileDialogs& files();
Launcher& launcher();

Answer show(const QString& text, const QString& title, Icon icon, Buttons buttons = Buttons::Ok);
// A refusal or result: warning icon, OK.
void warning(const QString& text, const QString& title = QStringLiteral("提示"));
// The same with a list of lines below the text (no list when it is empty).
void warning(const QString& text, const QString& title, const QStringList& details);
// A message with the information icon, OK.
void information(const QString& text, const QString& title = QStringLiteral("提示"));
// A question: information icon, Yes/No. True for Yes.
bool askYesNo(const QString& text, const QString& title = QStringLiteral("提示"));
// A refusal with its list of lines that offers something to do about it:
// warning icon, Yes/No. True for Yes.
bool askAboutList(const QString& text, const QString& title, const QStringList& details);

// Asks for a password (typed as dots) with OK and Cancel; nullopt for Cancel.
std::optional<QString> askPassword(const QString& text, const QString& title);

// True while a message or question of the facade is open: what a screen
// shows must not change under it.
bool prompting();

// Tells that finished files (spreadsheets, documents, copies of templates)
// were written, naming them and their folder; the clerk opens the files
// ("打开文件"), their folder ("打开所在文件夹") or neither. A file or folder
// the desktop cannot open is told.
void tellSaved(const QStringList& paths);

// Prints with a preview; a missing printer or a failure is told. True when
// the pages went to the printer.
bool print(const PrintJob& job);

void endProgram(int code = 0);

}  // namespace ui
