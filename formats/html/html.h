#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Web pages that stand on their own: UTF-8, well-formed (every element
// closed, so any XML reader takes them), sized for a phone's screen, and
// with no resources from outside their folder.
namespace html {

// Text made safe inside an element or a quoted attribute: & < > " ' become
// references, line breaks of every kind become line feeds, and characters no
// page may hold (textchars::forbidden) are dropped.
QString escape(const QString& text);

struct Page {
    QString title;        // plain text
    QStringList styles;   // stylesheets, relative addresses
    QStringList scripts;  // scripts, relative addresses, run after the page is read
    QString body;         // markup, its text already escaped
};

// The whole page as UTF-8 bytes.
QByteArray page(const Page& p);

}  // namespace html
