#include "package.h"

#include "filewrite.h"


#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

namespace opc {

namespace {

QString zipReason(zip_error_t* e) {
    switch (zip_error_code_zip(e)) {
    case ZIP_ER_NOZIP: return QStringLiteral("文件不是有效的 Office 文档（不是 zip 压缩包）");
    case ZIP_ER_INCONS: return QStringLiteral("文件已损坏（压缩包结构不一致）");
    case ZIP_ER_CRC: return QStringLiteral("文件已损坏（校验错误）");
    case ZIP_ER_EOF:
    case ZIP_ER_READ: return QStringLiteral("文件不完整（可能被截断）");
    case ZIP_ER_MEMORY: return QStringLiteral("内存不足");
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD: return QStringLiteral("文件已加密（设有密码），无法读取");
    case ZIP_ER_COMPNOTSUPP: return QStringLiteral("文件使用了不支持的压缩方式");
    default: return QStringLiteral("文件无法读取（%1）").arg(QString::fromUtf8(zip_error_strerror(e)));
    }
}

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

}  // namespace

std::optional<Package> Package::read(const QString& path, QString* error, const Limits& limits) {
    QFile f(path);
    if (!f.exists()) {
        if (error) *error = QStringLiteral("文件不存在：%1").arg(path);
        return std::nullopt;
    }
    if (f.size() > limits.maxTotalBytes) {
        if (error) *error = QStringLiteral("文件过大：%1").arg(path);
        return std::nullopt;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("无法打开文件：%1（%2）").arg(path, f.errorString());
        return std::nullopt;
    }
    return fromBytes(f.readAll(), error, limits);
}

std::optional<Package> Package::fromBytes(const QByteArray& data, QString* error, const Limits& limits) {
    auto fail = [&](const QString& why) -> std::optional<Package> {
        if (error) *error = why;
        return std::nullopt;
    };
    // An empty buffer would open as an empty archive.
    if (data.isEmpty()) return fail(QStringLiteral("文件是空的，不是有效的 Office 文档"));
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* src = zip_source_buffer_create(data.constData(), zip_uint64_t(data.size()), 0, &ze);
    if (!src) {
        const QString why = zipReason(&ze);
        zip_error_fini(&ze);
        return fail(why);
    }
    std::unique_ptr<zip_t, ZipCloser> z(zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &ze));
    if (!z) {
        zip_source_free(src);
        const QString why = zipReason(&ze);
        zip_error_fini(&ze);
        return fail(why);
    }
    zip_error_fini(&ze);

    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    if (n < 0 || n > limits.maxParts) return fail(QStringLiteral("文件包含的部件过多，无法读取"));
    Package p;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), zip_uint64_t(i), 0, &st) != 0) return fail(zipReason(zip_get_error(z.get())));
        const QString name = QString::fromUtf8(st.name);
        if (name.endsWith(QLatin1Char('/'))) continue;  // a folder entry
        if (!(st.valid & ZIP_STAT_SIZE) || st.size > zip_uint64_t(limits.maxPartBytes) ||
            total + qint64(st.size) > limits.maxTotalBytes)
            return fail(QStringLiteral("文件解压后过大（部件 %1），拒绝读取").arg(name));
        zip_file_t* zf = zip_fopen_index(z.get(), zip_uint64_t(i), 0);
        if (!zf) return fail(zipReason(zip_get_error(z.get())));
        QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
        zip_int64_t got = st.size ? zip_fread(zf, bytes.data(), st.size) : 0;
        char extra;
        const zip_int64_t more = got == zip_int64_t(st.size) ? zip_fread(zf, &extra, 1) : 0;
        QString why;
        if (got < 0 || more < 0) why = zipReason(zip_file_get_error(zf));
        else if (got != zip_int64_t(st.size) || more != 0)
            why = QStringLiteral("文件已损坏（部件 %1 的长度不符）").arg(name);
        zip_fclose(zf);
        if (!why.isEmpty()) return fail(why);
        total += qint64(st.size);
        p.parts_.append({name, bytes});
    }
    return p;
}

bool Package::has(const QString& name) const {
    for (const auto& [n, d] : parts_)
        if (n == name) return true;
    return false;
}

QByteArray Package::part(const QString& name) const {
    for (const auto& [n, d] : parts_)
        if (n == name) return d;
    return {};
}

void Package::setPart(const QString& name, const QByteArray& data) {
    for (auto& [n, d] : parts_)
        if (n == name) {
            d = data;
            return;
        }
    parts_.append({name, data});
}

void Package::removePart(const QString& name) {
    parts_.removeIf([&](const auto& p) { return p.first == name; });
}

QStringList Package::names() const {
    QStringList r;
    for (const auto& [n, d] : parts_) r << n;
    return r;
}

QByteArray Package::toBytes(QString* error) const {
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (!out) {
        if (error) *error = zipReason(&ze);
        zip_error_fini(&ze);
        return {};
    }
    zip_source_keep(out);
    zip_t* z = zip_open_from_source(out, ZIP_TRUNCATE, &ze);
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        zip_error_fini(&ze);
        zip_source_free(out);
        return QByteArray();
    };
    if (!z) return fail(zipReason(&ze));
    for (const auto& [name, data] : parts_) {
        // The source must outlive zip_close, which is when libzip reads it.
        zip_source_t* s = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t idx = s ? zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8) : -1;
        if (idx < 0) {
            if (s) zip_source_free(s);
            const QString why = zipReason(zip_get_error(z));
            zip_discard(z);
            return fail(why);
        }
        zip_set_file_compression(z, zip_uint64_t(idx), ZIP_CM_DEFLATE, 1);
    }
    if (zip_close(z) != 0) {
        const QString why = zipReason(zip_get_error(z));
        zip_discard(z);
        return fail(why);
    }
    QByteArray bytes;
    zip_stat_t st;
    if (zip_source_stat(out, &st) == 0 && zip_source_open(out) == 0) {
        bytes.resize(qsizetype(st.size));
        const zip_int64_t got = zip_source_read(out, bytes.data(), st.size);
        zip_source_close(out);
        if (got != zip_int64_t(st.size)) bytes.clear();
    }
    zip_source_free(out);
    zip_error_fini(&ze);
    if (bytes.isEmpty() && error) *error = QStringLiteral("无法生成文件内容");
    return bytes;
}

bool Package::write(const QString& path, QString* error) const {
    if (QFileInfo::exists(path)) {
        if (error) *error = QStringLiteral("文件已存在，不能覆盖：%1").arg(path);
        return false;
    }
    const QByteArray bytes = toBytes(error);
    if (bytes.isEmpty()) return false;
    return files::writeNew(path, bytes, error);
}

QString fileNamePart(const QString& name) { return files::fileNamePart(name); }

QString newFileName(const QString& dir, const QString& name, const QString& ext) {
    return files::newFileName(dir, name, ext);
}

QString writeNewFile(const Package& p, const QString& name, const QString& ext, QString* error) {
    const QByteArray bytes = p.toBytes(error);
    if (bytes.isEmpty()) return {};
    return files::writeNewOutput(bytes, name, ext, error);
}

QString copyToOutput(const QString& source, QString* error) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("找不到模板文件：%1").arg(QDir::toNativeSeparators(source));
        return {};
    }
    const QByteArray bytes = in.readAll();
    const QString dir = files::outputDir(error);
    if (dir.isEmpty()) return {};
    const QFileInfo info(source);
    const QString path = newFileName(dir, info.completeBaseName(), u'.' + info.suffix());
    if (!files::writeNew(path, bytes, error)) return {};
    return path;
}

}  // namespace opc
