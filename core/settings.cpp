/*
 * Reads and writes the program's optional settings. Values come from the user's file first and the
 * computer's file second. Unusable values fall back to built-in defaults, which problems() then
 * reports. Function-local statics hold the command-line overrides for the system file, the output
 * folder and the server, and those overrides win over both files. The [database] section is
 * validated against its raw text so that quoting cannot change a server name unnoticed.
 */
#include "settings.h"

#include "appcontext.h"
#include "folders.h"
#include "login.h"
#include "platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace settings {

namespace {

const QString kPasswordKey = QStringLiteral("security/default_password");
const QString kSiteKey = QStringLiteral("about/site");
const QString kOutputKey = QStringLiteral("output/folder");

// Empty until useSystemFile is called; systemFilePath treats empty as the platform's usual place.
QString& systemFileOverride() {
    static QString path;
    return path;
}

// A value and the file it was read from: the user's own settings, else the
// computer's defaults.
struct Found {
    QVariant value;
    QString file;
};

// The user's file is tried first, so any key it contains shadows the computer's. An empty Found
// (invalid value, empty file) means neither file has the key.
Found find(const QString& key) {
    for (const QString& file : {filePath(), systemFilePath()}) {
        QSettings s(file, QSettings::IniFormat);
        if (s.contains(key)) return {s.value(key), file};
    }
    return {};
}

QVariant read(const QString& key) { return find(key).value; }

// The text after "key=" in a group of the settings file, as it is written
// there (nullopt when there is no such line).
std::optional<QString> written(const QString& group, const QString& key) {
    QFile f(filePath());
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
    QString section;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const QString t = line.trimmed();
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            section = t.mid(1, t.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = t.indexOf(u'=');
        if (section == group && eq > 0 && t.left(eq).trimmed() == key) return t.mid(eq + 1).trimmed();
    }
    return std::nullopt;
}

bool acceptablePassword(const QString& p) {
    // Exactly five lower-case ASCII letters: "paike" passes, while "Paike" and "paik" fail.
    static const QRegularExpression re(QStringLiteral("^[a-z]{5}$"));
    return re.match(p).hasMatch();
}

bool acceptableSite(const QString& s) {
    const QUrl url(s);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           !url.host().isEmpty();
}

}  // namespace

QString filePath() { return QDir(app::dataDir()).filePath(QStringLiteral("paike.ini")); }

QString systemFilePath() {
    if (!systemFileOverride().isEmpty()) return systemFileOverride();
    return platform::computerSettingsFile();
}

void useSystemFile(const QString& path) { systemFileOverride() = path; }

namespace {
// The file is rewritten through a new file that takes the old one's
// permissions, so it is made private once, before its first write.
void makePrivate() {
    // Runs only before the file exists, and only once the data folder could be made private. After
    // that, permissions carry over through QSettings' rewrites.
    if (!QFileInfo::exists(filePath()) && folders::makePrivate(app::dataDir())) folders::createPrivate(filePath());
}
}  // namespace

bool write(const QString& key, const QVariant& value) {
    makePrivate();
    QSettings s(filePath(), QSettings::IniFormat);
    // An invalid QVariant removes the key, which is how callers such as setOutputFolder go back to
    // the default.
    if (value.isValid()) s.setValue(key, value);
    else s.remove(key);
    s.sync();
    // Checked after sync, because setValue errors show only once the file is written.
    return s.status() == QSettings::NoError;
}

QString defaultPassword() {
    const QVariant v = read(kPasswordKey);
    if (v.isValid() && acceptablePassword(v.toString())) return v.toString();
    return kBuiltInPassword;
}

QString defaultOutputFolder() {
    // Reads only the computer's file, so the user's own output/folder never counts as the default.
    QSettings computer(systemFilePath(), QSettings::IniFormat);
    const QString school = computer.value(kOutputKey).toString();
    if (!school.isEmpty()) return QDir::cleanPath(school);
    QString base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (base.isEmpty()) base = QDir::homePath();
    return QDir(base).filePath(QStringLiteral("排课导出"));
}

namespace {
QString& outputOverride() {
    static QString dir;
    return dir;
}
}  // namespace

void useOutputFolder(const QString& dir) { outputOverride() = dir; }

QString outputFolder() {
    if (!outputOverride().isEmpty()) return outputOverride();
    // Reads the user's file directly instead of calling find(): the computer's value is already
    // covered by defaultOutputFolder below.
    QSettings own(filePath(), QSettings::IniFormat);
    const QString dir = own.value(kOutputKey).toString();
    if (!dir.isEmpty()) return dir;
    return defaultOutputFolder();
}

bool setOutputFolder(const QString& dir, QString* error) {
    // A folder equal to the default is stored as removal, so a later change to the computer's
    // default still reaches this user.
    const bool useDefault = dir.isEmpty() || QDir(dir) == QDir(defaultOutputFolder());
    if (write(kOutputKey, useDefault ? QVariant() : QVariant(QDir::cleanPath(dir)))) return true;
    if (error) *error = QStringLiteral("无法保存设置文件：%1").arg(QDir::toNativeSeparators(filePath()));
    return false;
}

QString aboutSite() {
    const QVariant v = read(kSiteKey);
    if (v.isValid() && acceptableSite(v.toString())) return v.toString();
    return QDir(app::programDir()).filePath(QStringLiteral("help/index.html"));
}

namespace {
std::optional<db::Server>& serverOverride() {
    static std::optional<db::Server> s;
    return s;
}
}  // namespace

void useServer(const std::optional<db::Server>& server) { serverOverride() = server; }

std::optional<db::Server> databaseServer(QString* problem) {
    if (problem) problem->clear();
    // The override replaces the files entirely and is never validated here.
    if (serverOverride()) return serverOverride();
    // The user's [database] as a whole, else the computer's.
    QString file = filePath();
    // The section is taken as a whole from one file: a user's [database] holding only host still
    // ignores the computer's name and user.
    if (!QSettings(file, QSettings::IniFormat).childGroups().contains(QStringLiteral("database"))) file = systemFilePath();
    QSettings s(file, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("database"));
    const QString driver = s.value(QStringLiteral("driver")).toString().trimmed().toLower();
    // Comparison is after trimming and lower-casing, so "SQLite" also means the local file, and
    // with no problem set.
    if (driver.isEmpty() || driver == QLatin1String("sqlite")) return std::nullopt;
    file = QDir::toNativeSeparators(file);
    if (driver != QLatin1String("postgresql")) {
        if (problem)
            *problem = QStringLiteral("设置文件 %1 中 [database] 的 driver=%2 不可用（只能是 sqlite 或 postgresql）。")
                           .arg(file, driver);
        return std::nullopt;
    }
    db::Server server;
    server.host = s.value(QStringLiteral("host"), QStringLiteral("localhost")).toString().trimmed();
    server.name = s.value(QStringLiteral("name")).toString().trimmed();
    server.user = s.value(QStringLiteral("user")).toString().trimmed();
    server.roles = s.value(QStringLiteral("roles")).toString().trimmed();
    bool number = true;
    const QString port = s.value(QStringLiteral("port")).toString().trimmed();
    // A missing port defaults to 5432. Non-numeric text clears number, which puts port in the
    // wrong list below.
    server.port = port.isEmpty() ? 5432 : port.toInt(&number);
    // Quotes and backslashes mean something in the file: a name read other
    // than it is written would connect as someone else. Only the whole value
    // may stand in double quotes.
    for (const auto& [key, value] : {std::pair{QStringLiteral("host"), server.host},
                                     std::pair{QStringLiteral("name"), server.name},
                                     std::pair{QStringLiteral("user"), server.user}}) {
        const std::optional<QString> raw = written(QStringLiteral("database"), key);
        // A key that is not written in the user's file is not checked. The raw text passes when it
        // equals the value exactly or is the value wrapped in one pair of double quotes.
        if (!raw || *raw == value || *raw == u'"' + value + u'"') continue;
        if (problem)
            *problem = QStringLiteral("设置文件 %1 中 [database] 的 %2=%3 读出来是“%4”，与所写的不同"
                                      "（引号和反斜杠在设置文件中有特殊的含义）。请去掉其中的引号和反斜杠，"
                                      "或用双引号把整个值括起来。")
                           .arg(file, key, *raw, value);
        return std::nullopt;
    }
    // With roles set, the role comes from the login window, so a user= from the file is dropped
    // rather than used.
    if (!server.roles.isEmpty()) server.user.clear();  // the login window's user says who
    QStringList wrong;
    if (server.host.isEmpty()) wrong << QStringLiteral("host");
    if (!number || server.port < 1 || server.port > 65535) wrong << QStringLiteral("port");
    if (server.name.isEmpty()) wrong << QStringLiteral("name");
    // The user is required only when there are no roles.
    if (server.user.isEmpty() && server.roles.isEmpty()) wrong << QStringLiteral("user");
    if (!server.roles.isEmpty() && !login::isMark(server.roles)) wrong << QStringLiteral("roles");
    if (!wrong.isEmpty()) {
        if (problem)
            *problem = QStringLiteral("设置文件 %1 中 [database] 的 %2 没有写或不可用。").arg(file, wrong.join(QStringLiteral("、")));
        return std::nullopt;
    }
    return server;
}

bool setDatabaseServer(const std::optional<db::Server>& server, QString* error) {
    makePrivate();
    QSettings s(filePath(), QSettings::IniFormat);
    // The whole group is cleared first so keys of an earlier server, such as user after a switch
    // to roles, do not linger. With nullopt nothing is rewritten, which means the local file
    // again.
    s.remove(QStringLiteral("database"));
    if (server) {
        s.beginGroup(QStringLiteral("database"));
        s.setValue(QStringLiteral("driver"), QStringLiteral("postgresql"));
        s.setValue(QStringLiteral("host"), server->host);
        s.setValue(QStringLiteral("port"), server->port);
        s.setValue(QStringLiteral("name"), server->name);
        // Only one of user and roles is stored, matching how databaseServer reads them. The
        // password is never written.
        if (server->roles.isEmpty()) s.setValue(QStringLiteral("user"), server->user);
        else s.setValue(QStringLiteral("roles"), server->roles);
        s.endGroup();
    }
    s.sync();
    if (s.status() == QSettings::NoError) return true;
    if (error) *error = QStringLiteral("无法保存设置文件：%1").arg(QDir::toNativeSeparators(filePath()));
    return false;
}

bool switchDatabase(const db::Server& server, QString* error) {
    // A server named for this run stays in memory only, leaving the settings file untouched.
    if (serverOverride()) {
        serverOverride() = server;
        return true;
    }
    return setDatabaseServer(server, error);
}

QStringList problems() {
    QStringList out;
    // find gives the file the bad value came from, so the message names the user's or the
    // computer's file.
    const Found v = find(kPasswordKey);
    if (v.value.isValid() && !acceptablePassword(v.value.toString()))
        out << QStringLiteral("设置文件 %1 中的 %2 不可用（须为五个小写英文字母），已改用内置的默认密码。")
                   .arg(QDir::toNativeSeparators(v.file), kPasswordKey);
    const Found site = find(kSiteKey);
    if (site.value.isValid() && !acceptableSite(site.value.toString()))
        out << QStringLiteral("设置文件 %1 中的 %2 不可用（须为 http:// 或 https:// 开头的网址），已改用帮助首页。")
                   .arg(QDir::toNativeSeparators(site.file), kSiteKey);
    return out;
}

}  // namespace settings
