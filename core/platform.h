#pragma once
// What differs between the systems the program runs on (Linux and other
// POSIX systems, Windows), in one place: platform_posix.cpp and
// platform_windows.cpp implement it, and everything else is the same source.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace platform {

// ---- the command line and the console ---------------------------------------------------------

// The program's arguments (without the program's name), as the user typed
// them: Chinese names intact whatever the system's code page.
QStringList arguments(int argc, char* argv[]);
// Makes standard output and error of a command show Chinese (on Windows a
// console in UTF-8; a GUI program started from a console writes to it).
void prepareConsole();

// ---- where things are ------------------------------------------------------------------------

// The folder below which an installed program keeps its data ("paike" is
// added): ~/.local/share on Linux, %APPDATA% on Windows.
QString userDataRoot();
// Where the PostgreSQL client looks for saved passwords, as the clerk is
// told: "~/.pgpass", or "%APPDATA%\postgresql\pgpass.conf".
QString passwordFileName();

// ---- text ------------------------------------------------------------------------------------

// The two bytes of a UTF-16 unit in GBK (code page 936), lead byte first, or
// 0 when GBK has no double-byte code for it. The same on every system.
uint16_t gbkCode(char16_t ch);

}  // namespace platform
