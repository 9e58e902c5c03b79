/*
 * Supplies Qt implementations of the ui layer's prompter, file dialogs, launcher, terminator, wait
 * indicator and printing, and registers them. installQtFacades hands one static instance of each
 * to the ui::set* functions, so the rest of the program asks questions, picks files and prints
 * through ui alone. Dialogs are parented to the active window and run modally with exec(). While a
 * wait cursor override is active, each dialog pushes an arrow cursor and pops it afterwards,
 * leaving the caller's cursor in place. Printing runs through a print preview whose pages come
 * from the job's own paint callback.
 */
#include "qtfacade.h"

#include "prompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Icon::None and Warning both fall to the default, so a list dialog without an icon still shows
// the warning picture.
QStyle::StandardPixmap iconOf(ui::Icon icon) {
    switch (icon) {
    case ui::Icon::Information: return QStyle::SP_MessageBoxInformation;
    case ui::Icon::Critical: return QStyle::SP_MessageBoxCritical;
    default: return QStyle::SP_MessageBoxWarning;
    }
}

// A message with its list below (every problem of a refused file): the list
// scrolls, its text can be selected, and 复制清单 copies all of it.
void showWithList(const ui::Message& m) {
    // The dialog lives on the stack and exec() blocks; its child widgets are deleted with it.
    QDialog box(QApplication::activeWindow());
    box.setObjectName(QStringLiteral("frmMessageList"));
    box.setWindowTitle(m.title);
    auto* icon = new QLabel(&box);
    const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    icon->setPixmap(box.style()->standardIcon(iconOf(m.icon), nullptr, &box).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);
    // Windows line ends become single newlines before display.
    auto* text = new QLabel(QString(m.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), &box);
    text->setObjectName(QStringLiteral("lbl_text"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* list = new QPlainTextEdit(&box);
    list->setObjectName(QStringLiteral("txt_details"));
    list->setReadOnly(true);
    list->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // No wrapping keeps each problem on one line; long lines scroll sideways.
    list->setLineWrapMode(QPlainTextEdit::NoWrap);
    list->setPlainText(m.details.join(u'\n'));
    list->setMinimumSize(620, 240);
    auto* buttons = new QDialogButtonBox(&box);
    QPushButton* copy = buttons->addButton(QStringLiteral("复制清单"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("cmd_copy"));
    // Without this, Enter could trigger the copy button; Enter goes to OK, the default.
    copy->setAutoDefault(false);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmd_ok"));
    ok->setDefault(true);
    // The list is the connection's context, so the connection ends when the list is destroyed.
    QObject::connect(copy, &QPushButton::clicked, list,
                     [list] { QGuiApplication::clipboard()->setText(list->toPlainText()); });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(text, 1);
    auto* all = new QVBoxLayout(&box);
    all->addLayout(top);
    all->addWidget(list, 1);
    all->addWidget(buttons);
    ok->setFocus();
    // An arrow is pushed only over an existing override and popped after exec(), leaving the
    // caller's wait cursor as it was.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (busy) QApplication::restoreOverrideCursor();
}

class QtPrompter final : public ui::Prompter {
public:
    ui::Answer show(const ui::Message& m) override {
        // Details are shown only with a plain OK; for other button sets they are ignored and a
        // normal message box asks.
        if (!m.details.isEmpty() && m.buttons == ui::Buttons::Ok) {
            showWithList(m);
            return ui::Answer::Ok;
        }
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(m.title);
        box.setText(QString(m.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        switch (m.icon) {
        case ui::Icon::None: box.setIcon(QMessageBox::NoIcon); break;
        case ui::Icon::Information: box.setIcon(QMessageBox::Information); break;
        case ui::Icon::Warning: box.setIcon(QMessageBox::Warning); break;
        case ui::Icon::Critical: box.setIcon(QMessageBox::Critical); break;
        }
        switch (m.buttons) {
        case ui::Buttons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case ui::Buttons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case ui::Buttons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        case ui::Buttons::OpenFileOrFolder:
            break;  // buttons of their own, below
        }
        // button() returns null for buttons not in the box, so only the buttons present are
        // renamed.
        if (auto* b = box.button(QMessageBox::Yes)) b->setText(QStringLiteral("是(&Y)"));
        if (auto* b = box.button(QMessageBox::No)) b->setText(QStringLiteral("否(&N)"));
        if (auto* b = box.button(QMessageBox::Cancel)) b->setText(QStringLiteral("取消"));
        if (auto* b = box.button(QMessageBox::Ok)) b->setText(QStringLiteral("确定"));
        QPushButton* openFile = nullptr;
        QPushButton* openFolder = nullptr;
        // The result of these custom buttons is read from clickedButton(), because exec() does not
        // return a standard button code for them.
        if (m.buttons == ui::Buttons::OpenFileOrFolder) {
            openFile = box.addButton(QStringLiteral("打开文件"), QMessageBox::AcceptRole);
            openFolder = box.addButton(QStringLiteral("打开所在文件夹"), QMessageBox::ActionRole);
            box.addButton(QStringLiteral("关闭"), QMessageBox::RejectRole);
            box.setDefaultButton(openFile);
            box.setTextInteractionFlags(Qt::TextSelectableByMouse);  // the path can be copied
        }
        // A question asked in the middle of busy work is answered with the
        // ordinary arrow, not the wait cursor.
        const bool busy = QApplication::overrideCursor() != nullptr;
        if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
        const int answer = box.exec();
        if (busy) QApplication::restoreOverrideCursor();
        // Closing the box without either open button counts as Ok.
        if (m.buttons == ui::Buttons::OpenFileOrFolder) {
            if (box.clickedButton() == openFile) return ui::Answer::OpenFile;
            if (box.clickedButton() == openFolder) return ui::Answer::OpenFolder;
            return ui::Answer::Ok;
        }
        switch (answer) {
        case QMessageBox::Yes: return ui::Answer::Yes;
        case QMessageBox::No: return ui::Answer::No;
        case QMessageBox::Cancel: return ui::Answer::Cancel;
        // Any other result, such as closing the box, gives Ok for an OK box and Cancel for a
        // question.
        default: return m.buttons == ui::Buttons::Ok ? ui::Answer::Ok : ui::Answer::Cancel;
        }
    }

    // Cancel or closing gives nullopt; an accepted empty entry returns an empty string, which is
    // not the same as nullopt.
    std::optional<QString> askSecret(const ui::Message& m) override {
        QInputDialog box(QApplication::activeWindow());
        box.setObjectName(QStringLiteral("frmPassword"));
        box.setWindowTitle(m.title);
        box.setLabelText(QString(m.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        box.setTextEchoMode(QLineEdit::Password);
        box.setOkButtonText(QStringLiteral("确定"));
        box.setCancelButtonText(QStringLiteral("取消"));
        const bool busy = QApplication::overrideCursor() != nullptr;
        if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
        const int answer = box.exec();
        if (busy) QApplication::restoreOverrideCursor();
        if (answer != QDialog::Accepted) return std::nullopt;
        return box.textValue();
    }
};

class QtFiles final : public ui::FileDialogs {
public:
    QString openFile(const QString& caption, const QString& dir, const QString& filter) override {
        // Patterns may be separated by ';' as Windows dialogs take them ("(*.xls;*.xlsx)").
        QString f = filter;
        // For each '(' every ';' up to the matching ')' becomes a space: "Excel (*.xls;*.xlsx)"
        // becomes "Excel (*.xls *.xlsx)", the space-separated form QFileDialog splits. Semicolons
        // outside parentheses stay.
        for (qsizetype open = f.indexOf(u'('); open >= 0; open = f.indexOf(u'(', open + 1))
            for (qsizetype i = open + 1; i < f.size() && f[i] != u')'; ++i)
                if (f[i] == u';') f[i] = u' ';
        // An empty string means the user cancelled.
        return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, dir, f);
    }
    QString saveFile(const QString& caption, const QString& dir, const QString& filter) override {
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, dir, filter);
    }
    QString existingDirectory(const QString& caption, const QString& dir) override {
        return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, dir);
    }
};

class QtLauncher final : public ui::Launcher {
public:
    bool openFile(const QString& path) override {
        // A web address (the about box's site) goes to the browser as it is.
        const QUrl url(path);
        if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
            return QDesktopServices::openUrl(url);
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    }
};

class QtTerminator final : public ui::Terminator {
public:
    void endProgram(int code) override {
        // Leaves every running event loop, modal ones included, so the
        // program's main loop returns and main() ends the program.
        QCoreApplication::exit(code);
        // Every top-level window is hidden right away, so nothing stays on screen while the event
        // loops unwind.
        for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
    }
};

class QtWaitCursor final : public ui::WaitIndicator {
public:
    // Each begin() must be matched by one end(), since overrides stack.
    void begin() override { QApplication::setOverrideCursor(Qt::WaitCursor); }
    void end() override { QApplication::restoreOverrideCursor(); }
};

// The system's printers, with a preview of the pages first. The preview
// also writes the pages as a PDF ("导出PDF"); on a computer without a
// printer it is shown all the same, for that.
class QtPrinting final : public ui::Printing {
public:
    ui::PrintResult print(const ui::PrintJob& job, QString* error) override {
        // With no printer the preview is still offered when the job can write a PDF; only without
        // both does printing fail at once.
        const bool noPrinter = QPrinterInfo::availablePrinterNames().isEmpty();
        if (noPrinter && !job.exportPdf) {
            *error = QStringLiteral("这台电脑没有安装打印机");
            return ui::PrintResult::Failed;
        }
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(job.title);
        printer.setPageSize(QPageSize(job.a3 ? QPageSize::A3 : QPageSize::A4));
        printer.setPageOrientation(job.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        QPrintPreviewDialog preview(&printer, QApplication::activeWindow());
        preview.setWindowTitle(noPrinter ? QStringLiteral("打印预览（这台电脑没有安装打印机，可以导出PDF） - ") + job.title
                                         : QStringLiteral("打印预览 - ") + job.title);
        if (auto* bar = preview.findChild<QToolBar*>(); bar && job.exportPdf) {
            // Without a printer the preview's own printing and page set-up
            // would write a PDF wherever a file dialog of its own says.
            const QList<QAction*> tools = bar->actions();
            if (noPrinter)
                for (qsizetype i = std::max<qsizetype>(0, tools.size() - 2); i < tools.size(); ++i) tools[i]->setVisible(false);
            QAction* toPdf = bar->addAction(QStringLiteral("导出PDF"));
            toPdf->setObjectName(QStringLiteral("cmd_pdf_preview"));
            toPdf->setToolTip(QStringLiteral("把这些页写成PDF文件，保存在输出文件夹中"));
            // Capturing job by reference holds because the preview runs and ends inside this call.
            QObject::connect(toPdf, &QAction::triggered, &preview, [&job] { job.exportPdf(); });
        }
        QString why;
        bool failed = false;
        // The preview may ask for the pages many times, e.g. after a zoom or a page change, so why
        // is cleared each time and the last render decides failure.
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* p) {
            why.clear();
            failed = !job.paint(p, &why);
        });
        if (const QScreen* s = QApplication::primaryScreen()) {
            const QRect r = s->availableGeometry();
            // On an available area of 1366x728 the preview becomes min(1100, 1326) by min(800,
            // 668), that is 1100x668.
            preview.resize(std::min(1100, r.width() - 40), std::min(800, r.height() - 60));
        }
        // Closing the preview without printing gives Cancelled, even after a PDF was exported from
        // it.
        if (preview.exec() != QDialog::Accepted) return ui::PrintResult::Cancelled;
        if (failed || printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted) {
            *error = why.isEmpty() ? QStringLiteral("打印机“%1”出错，没有打印完").arg(printer.printerName()) : why;
            return ui::PrintResult::Failed;
        }
        return ui::PrintResult::Printed;
    }
};

}  // namespace

// A function-local static, built on first call and shared with installQtFacades.
ui::Printing& systemPrinting() {
    static QtPrinting printing;
    return printing;
}

// All instances are statics that live until the program ends; calling this again re-registers the
// same objects.
void installQtFacades() {
    static QtPrompter prompter;
    static QtFiles files;
    static QtLauncher launcher;
    static QtTerminator terminator;
    static QtWaitCursor waitCursor;
    ui::setPrompter(&prompter);
    ui::setFileDialogs(&files);
    ui::setLauncher(&launcher);
    ui::setTerminator(&terminator);
    ui::setWaitIndicator(&waitCursor);
    ui::setPrinting(&systemPrinting());
}
