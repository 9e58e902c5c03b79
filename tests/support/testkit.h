#pragma once
// Test kit: a scripted stand-in for every facade and a throw-away program
// folder with a fresh database.
#include "db.h"
#include "prompt.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <deque>
#include <functional>
#include <optional>

class FakeUi : public ui::Prompter,
               public ui::FileDialogs,
               public ui::Launcher,
               public ui::Terminator,
               public ui::WaitIndicator,
               public ui::Printing {
public:
    FakeUi();
    ~FakeUi() override;

    // Answers for the next questions, in order. A question with no answer
    // left gets No (or Cancel) and is counted in unanswered.
    void answer(std::initializer_list<ui::Answer> a);
    void answerFiles(std::initializer_list<QString> paths);
    // Answers for the next notices of finished files (ui::tellSaved): OpenFile,
    // OpenFolder or Ok. Without one the files are opened, as a clerk mostly does.
    void answerSaved(std::initializer_list<ui::Answer> a);
    // What the next print dialogs end in (Failed gives printFailure as the
    // reason). Without one the pages are printed.
    void answerPrint(std::initializer_list<ui::PrintResult> r);
    // What the clerk types when a password is asked, in order; with none left
    // the question is cancelled. The questions are recorded in shown.
    void answerSecrets(std::initializer_list<QString> secrets);
    QString printFailure = QStringLiteral("打印机“教务处”没有响应");
    // Runs while a question is open, before it is answered: what another
    // clerk does meanwhile.
    std::function<void(const ui::Message&)> whileShown;

    QList<ui::Message> shown;   // messages and questions
    QList<ui::Message> saved;   // notices of finished files, apart from the rest
    int unanswered = 0;
    bool ended = false;
    int endCode = -1;
    QStringList opened;         // files opened with their application
    QStringList dialogCaptions; // captions of the file dialogs shown
    int waits = 0;              // times the wait indicator went on
    int waiting = 0;            // on now (nesting depth)
    QList<ui::PrintJob> printJobs;  // every print dialog shown, with its pages

    QStringList texts() const;
    ui::Message last() const { return shown.isEmpty() ? ui::Message{} : shown.last(); }
    void clear();

    ui::Answer show(const ui::Message& m) override;
    std::optional<QString> askSecret(const ui::Message& m) override;
    QString openFile(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& dir, const QString& filter) override;
    QString existingDirectory(const QString& caption, const QString& dir) override;
    bool openFile(const QString& path) override;
    void endProgram(int code) override;
    void begin() override;
    void end() override;
    ui::PrintResult print(const ui::PrintJob& job, QString* error) override;

private:
    // Nobody is ever asked while a transaction is open: its locks would stay
    // held for as long as the person takes. Ends the test process, naming
    // what was shown.
    void waitForPerson(const QString& what);
    std::deque<ui::Answer> answers_;
    std::deque<QString> files_;
    std::deque<ui::Answer> savedAnswers_;
    std::deque<ui::PrintResult> printAnswers_;
    std::deque<QString> secrets_;
};

// The server the suite runs against (PAIKE_TEST_SERVER, set by
// scripts/test-postgresql.sh): a database of this test process's own on it.
// Nullopt on the usual run, on the file.
std::optional<db::Server> testServer();
inline bool onTestServer() { return testServer().has_value(); }
// Skips a test about the database file itself (its bytes, journals, lock
// file, the file engine's pragmas) on the server.
#define SQLITE_ONLY()                                                      \
    do {                                                                   \
        if (onTestServer()) QSKIP("about the SQLite file: not on a server"); \
    } while (false)

// A program folder in a temporary directory holding a new database (opened as
// the shared connection) with the given periods per day. On the test server
// the database is emptied and made anew, and the folder's settings name it.
class TempSchool {
public:
    explicit TempSchool(int jnall = 9);
    ~TempSchool();
    QString dir() const { return dir_.path(); }

    // Small fixture builders; each writes one row.
    void grade(int nj, const QString& njmc, int bjn, QVariant wk1 = {}, QVariant wk2 = {}, QVariant lk1 = {},
               QVariant lk2 = {});
    void subject(const QString& xk, int px);
    void subjects(const QStringList& names);  // in that order, px from 1
    void teacher(const QString& xm, const QString& xk);
    void assign(int nj, int bj, const QString& xk, const QString& xm);  // tbbjjs, xkpx from tbxueke
    void quota(int nj, int bj, const QString& xk, int ks);
    // A quota in half lessons (3: 1.5 a week).
    void halfQuota(int nj, int bj, const QString& xk, int halves);
    // A lesson every week (parity 0), in 单周 (1) or in 双周 (2) only; its ID.
    qint64 lesson(int nj, int bj, const QString& xm, const QString& xk, int jc, int parity = 0);
    void fixed(int jc, const QString& mc);
    void subjectBlocked(const QString& xk, int jc);
    void teacherBlocked(const QString& xm, int jc);
    QString gradeName(int nj) const;

    // Copies the template folders that ship beside the program (xlt,
    // 录入模板) into this program folder, so that exports can be made.
    void shipTemplates();
    // Where finished files go: a folder of this program folder (set in its
    // paike.ini from the start).
    QString outputDir() const;

private:
    QTemporaryDir dir_;
};

// A file's bytes (empty when it cannot be read).
QByteArray fileBytes(const QString& path);

// Number of rows a statement counts (count(*) as first column).
int countRows(const QString& sql, const QVariantList& args = {});

// Rows of a query, columns joined with "|" (NULL for a null value).
QStringList query(const QString& sql, const QVariantList& args = {});

// Ends failOn(table, …).
void failOff(const QString& table);

// Sets the version the database's contents claim (as an older or newer
// program's database would), on either engine.
void setSchemaVersion(int v);

// Makes every later statement of the given kind ("insert", "update",
// "delete") on a table fail, as a full disk would; to prove rollbacks.
void failOn(const QString& table, const QString& event);

// A full disk, as the database engine meets it, while this lives: writes
// that would make a database file longer fail (the journals, which the engine
// writes first, still have room). The shared connection is opened again so
// that it goes through it; files opened meanwhile do as well.
class DiskFull {
public:
    DiskFull();
    ~DiskFull();
    DiskFull(const DiskFull&) = delete;
    DiskFull& operator=(const DiskFull&) = delete;
};
