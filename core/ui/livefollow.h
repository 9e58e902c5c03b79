#pragma once
#include <QSet>
#include <QString>

#include <functional>

class QWidget;

// Open screens follow other clerks' changes on the server (db::changes()):
// when another clerk changed one of the tables a screen shows, the screen's
// refresh runs within a second, keeping what the clerk has chosen. While a
// question or a message of the program is open the screen stays as the
// clerk saw it when it was asked; it follows once that is closed. However
// busy the other clerks are, a screen reads again at most every 0.4 s.
// Nothing happens on the one-user file.
namespace live {

// Tables by their lower-case names. The refresh runs inside db::guard under
// the name given (its failures are told as any other).
void follow(QWidget* screen, const QSet<QString>& tables, std::function<void()> refresh,
            const QString& what = QStringLiteral("刷新"));

}  // namespace live
