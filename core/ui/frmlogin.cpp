#include "frmlogin.h"

#include "appcontext.h"
#include "db.h"
#include "login.h"
#include "notice.h"
#include "prompt.h"
#include "names.h"
#include "settings.h"
#include "startup.h"

#include <QApplication>
#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The password box shows "*" for each character, whatever the style's own
// choice.
class PasswordStars : public QProxyStyle {
public:
    explicit PasswordStars(QObject* owner) { setParent(owner); }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

}  // namespace

FrmLogin::FrmLogin(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setStyleSheet(QStringLiteral("#Shape1{border:2px solid #3a78c2;background:#f4f8fd;}"));
    outer->addWidget(Shape1);

    auto* banner = new QLabel(QStringLiteral("松石智能排课软件"), Shape1);
    banner->setAlignment(Qt::AlignCenter);
    banner->setMinimumHeight(70);
    banner->setStyleSheet(QStringLiteral(
        "QLabel{color:white;font-size:24px;font-weight:bold;"
        "background:qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 #2f6db5,stop:1 #5aa0e6);}"));

    Text1 = new QLineEdit(Shape1);
    Text1->setObjectName(QStringLiteral("Text1"));
    txtPass = new QLineEdit(Shape1);
    txtPass->setObjectName(QStringLiteral("txtPass"));
    txtPass->setEchoMode(QLineEdit::Password);
    txtPass->setStyle(new PasswordStars(txtPass));
    txtPass->setToolTip(QStringLiteral("输好密码后，按回车即可快速登录"));
    Image1 = new QPushButton(QStringLiteral("登  录"), Shape1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setToolTip(QStringLiteral("登录"));
    Image1->setAutoDefault(false);
    Image1->setMinimumHeight(34);
    Image1->setStyleSheet(QStringLiteral("QPushButton{background:#2f6db5;color:white;font-size:15px;"
                                         "border-radius:4px;}QPushButton:hover{background:#3d82d0;}"
                                         "QPushButton:disabled{background:#9fb7d6;}"));

    lbl_wait = new QLabel(Shape1);
    lbl_wait->setObjectName(QStringLiteral("lbl_wait"));
    lbl_wait->setAlignment(Qt::AlignCenter);
    lbl_wait->setStyleSheet(QStringLiteral("QLabel{color:#c0392b;}"));

    auto* form = new QGridLayout;
    QFont labels = font();
    labels.setPointSize(11);
    form->setContentsMargins(40, 20, 40, 24);
    form->setVerticalSpacing(12);
    for (const auto& [row, text] : {std::pair{0, "用户名："}, std::pair{1, "密  码："}}) {
        auto* l = new QLabel(QString::fromUtf8(text), Shape1);
        l->setFont(labels);
        form->addWidget(l, row, 0);
    }
    form->addWidget(Text1, 0, 1);
    form->addWidget(txtPass, 1, 1);
    form->addWidget(lbl_wait, 2, 0, 1, 2);
    form->addWidget(Image1, 3, 0, 1, 2);
    auto* inner = new QVBoxLayout(Shape1);
    inner->setContentsMargins(2, 2, 2, 2);
    inner->addWidget(banner);
    inner->addLayout(form);

    QFont f = Text1->font();
    f.setPointSize(13);
    Text1->setFont(f);
    txtPass->setFont(f);

    // Load step 1: the default account hint. Deciding it takes a password
    // check, so it runs beside the window and is filled in when known.
    // Logging in with a server role of one's own, nothing is read before the
    // login: the school's name and the default account stay unknown.
    const bool connected = !startup::pendingLogin();
    QStringList hashes;
    if (connected) db::guard(QStringLiteral("读取登录用户"), [&] { hashes = ::login::defaultAccountHashes(); });
    Text1->clear();
    txtPass->clear();
    hintCheck_ = QThread::create([this, hashes, pass = settings::defaultPassword()] {
        defaultActive_ = ::login::isDefaultPassword(hashes, pass);
    });
    connect(hintCheck_, &QThread::finished, this, &FrmLogin::offerDefaultAccount);
    hintCheck_->start();

    // Load step 3: fade in.
    setWindowOpacity(0.0);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(20);
    connect(Timer1, &QTimer::timeout, this, &FrmLogin::tick);
    Timer1->start();

    // Load steps 4 and 5: the school's name and the caption.
    QString unit = QStringLiteral("单位信息未知");
    if (connected) db::guard(QStringLiteral("读取单位信息"), [&] { unit = ::login::readUnitName(); });
    app::g().gDwmc = unit;
    QString caption = QStringLiteral("松石智能排课软件登录");
    if (unit != QStringLiteral("示范市实验中学")) caption = unit + QStringLiteral(" - ") + caption;
    setWindowTitle(caption);

    // Enter in either box reaches the window's own key handler (the boxes
    // pass it on), so it is not connected to the boxes as well.
    connect(Image1, &QPushButton::clicked, this, &FrmLogin::login);
    waitTimer_ = new QTimer(this);
    waitTimer_->setInterval(200);
    connect(waitTimer_, &QTimer::timeout, this, &FrmLogin::showWait);
    connect(Text1, &QLineEdit::textChanged, this, &FrmLogin::showWait);
    showWait();
    setFixedSize(420, 310);
}

FrmLogin::~FrmLogin() {
    if (hintCheck_) {
        hintCheck_->wait();  // a thread still running must not outlive its object
        delete hintCheck_;
    }
}

void FrmLogin::offerDefaultAccount() {
    hintCheck_->deleteLater();
    hintCheck_ = nullptr;
    hintDecided_ = true;
    // Whatever the user began typing meanwhile stays.
    if (defaultActive_ && Text1->text().isEmpty() && txtPass->text().isEmpty()) {
        Text1->setText(settings::kDefaultLogin);
        txtPass->setText(settings::defaultPassword());
        const QString tip = QStringLiteral("默认用户名：%1，默认密码：%2\n（用户名或密码被修改后，将不再显示此提示）")
                                .arg(settings::kDefaultLogin, settings::defaultPassword());
        Text1->setToolTip(tip);
        txtPass->setToolTip(tip);
        hint_ = true;
        connect(Text1, &QLineEdit::textEdited, this, &FrmLogin::dropHint);
        connect(txtPass, &QLineEdit::textEdited, this, &FrmLogin::dropHint);
    }
    emit hintReady();
}

void FrmLogin::runAside(const std::function<void()>& work) {
    QEventLoop loop;
    QThread* worker = QThread::create(work);
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();  // the loop may also end because the program is ending
    delete worker;
}

void FrmLogin::dropHint() {
    if (!hint_) return;
    hint_ = false;
    Text1->setToolTip(QString());
    txtPass->setToolTip(QStringLiteral("输好密码后，按回车即可快速登录"));
}

void FrmLogin::tick() {
    if (opacity_ + 5 >= 256) {
        Timer1->stop();
        return;
    }
    opacity_ += 5;
    setWindowOpacity(opacity_ / 255.0);
}

void FrmLogin::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        login();
        return;
    }
    QDialog::keyPressEvent(e);
}

void FrmLogin::showWait() {
    const ::login::Wait wait = ::login::waitFor(Text1->text());
    Image1->setEnabled(wait.ms == 0);
    if (wait.ms == 0) {
        lbl_wait->clear();
        waitTimer_->stop();
        return;
    }
    lbl_wait->setText(QStringLiteral("密码已连续输错 %1 次，请 %2 秒后再登录")
                          .arg(wait.failures)
                          .arg((wait.ms + 999) / 1000));
    if (!waitTimer_->isActive()) waitTimer_->start();
}

void FrmLogin::loginToServer() {
    using R = ::login::Refusal;
    const QString user = Text1->text(), pass = txtPass->text();
    R r = R::None;
    if (names::clean(user).isEmpty()) r = R::EmptyUser;
    else if (pass.isEmpty()) r = R::EmptyPassword;
    else if (names::clean(user).size() > ::login::kMaxName) r = R::UserTooLong;
    else if (!::login::passwordProblem(pass).isEmpty()) r = R::PasswordTooLong;
    if (r == R::None && ::login::waitFor(user).ms > 0) {
        showWait();
        return;
    }
    std::optional<bool> connected = true;
    QString why;
    if (r == R::None) {
        const BusyCursor busy;
        connected = startup::loginToServer(user, pass, &why);
    }
    if (!connected) {
        if (why.isEmpty()) {  // the start could not go on, and a message said why
            reject();
            return;
        }
        ui::warning(QStringLiteral("无法连接数据库服务器：\r\n%1").arg(why), QStringLiteral("错误提示"));
        return;
    }
    if (!*connected) {
        ::login::failed(user);
        r = R::WrongPassword;
    }
    ::login::Account account;
    if (r == R::None && !db::guard(QStringLiteral("用户登录"), [&] { r = ::login::lookup(user, pass, &account, false); }))
        return;
    if (r == R::EmptyUser || r == R::UserTooLong) Text1->setFocus();
    if (r == R::EmptyPassword || r == R::PasswordTooLong || r == R::WrongPassword) txtPass->setFocus();
    if (r != R::None) {
        // The server tells no one whether the name or the password was wrong.
        ui::warning(r == R::WrongPassword ? QStringLiteral("用户名或密码错误！") : ::login::refusalText(r),
                    QStringLiteral("错误提示"));
        if (r == R::NoSuchUser) startup::logOutOfServer();  // a role without a user of the program
        showWait();
        return;
    }
    if (!db::guard(QStringLiteral("用户登录"), [&] { ::login::finish(account, password::Check{true, {}}, pass); })) return;
    Timer1->stop();
    setWindowOpacity(1.0);
    accept();
}

void FrmLogin::login() {
    if (busy_) return;  // a press while the password is being checked
    if (startup::pendingLogin()) {
        loginToServer();
        return;
    }
    ::login::Account account;
    ::login::Refusal r = ::login::Refusal::None;
    const QString user = Text1->text(), pass = txtPass->text();
    if (!db::guard(QStringLiteral("用户登录"), [&] { r = ::login::lookup(user, pass, &account); })) return;
    if (r == ::login::Refusal::MustWait) {  // the countdown tells it
        showWait();
        return;
    }
    password::Check check;
    if (r == ::login::Refusal::None) {
        busy_ = true;
        QPointer<FrmLogin> self(this);
        {
            const BusyCursor busy;
            runAside([&check, &pass, stored = account.pwd] { check = password::check(pass, stored); });
        }
        if (!self) return;
        busy_ = false;
        if (!check.ok) {
            r = ::login::Refusal::WrongPassword;
            db::guard(QStringLiteral("用户登录"), [&] { ::login::failed(account.login); });
        }
    }
    using R = ::login::Refusal;
    if (r == R::EmptyUser || r == R::UserTooLong) Text1->setFocus();
    if (r == R::EmptyPassword || r == R::PasswordTooLong || r == R::WrongPassword) txtPass->setFocus();
    if (r != R::None) {
        ui::warning(::login::refusalText(r), QStringLiteral("错误提示"));
        showWait();
        return;
    }
    if (!db::guard(QStringLiteral("用户登录"), [&] { ::login::finish(account, check, pass); })) return;
    Timer1->stop();
    setWindowOpacity(1.0);
    accept();
}
