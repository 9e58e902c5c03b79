#include "html.h"

#include "textchars.h"

namespace html {

QString escape(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        if (const int n = textchars::lineBreakAt(text, i)) {
            out += u'\n';
            i += n - 1;
            continue;
        }
        const char16_t u = c.unicode();
        if (textchars::forbidden(u)) continue;
        switch (u) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'"': out += QStringLiteral("&quot;"); break;
        case u'\'': out += QStringLiteral("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

QByteArray page(const Page& p) {
    QString s;
    s.reserve(p.body.size() + 512);
    s += QStringLiteral("<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"zh-CN\">\n<head>\n"
                        "<meta charset=\"utf-8\"/>\n"
                        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n"
                        "<meta name=\"generator\" content=\"排课\"/>\n<title>");
    s += escape(p.title);
    s += QStringLiteral("</title>\n");
    for (const QString& href : p.styles)
        s += QStringLiteral("<link rel=\"stylesheet\" href=\"") + escape(href) + QStringLiteral("\"/>\n");
    for (const QString& src : p.scripts)
        s += QStringLiteral("<script src=\"") + escape(src) + QStringLiteral("\" defer=\"defer\"></script>\n");
    s += QStringLiteral("</head>\n<body>\n");
    s += p.body;
    s += QStringLiteral("\n</body>\n</html>\n");
    return s.toUtf8();
}

}  // namespace html
