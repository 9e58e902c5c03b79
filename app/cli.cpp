// paike-cli: the command line as a console program (Windows, where paike.exe
// is a windowed program without a console of its own): the same commands,
// options, messages and exit codes as `paike <command>`.
#include "commandline.h"
#include "platform.h"

int main(int argc, char* argv[]) {
    platform::prepareConsole();
    cli::Arguments command = cli::parse(platform::arguments(argc, argv));
    // Without a command it says how it is used, as --help does.
    if (command.command.isEmpty() && command.error.isEmpty()) command = cli::parse({QStringLiteral("--help")});
    return cli::runConsole(argc, argv, command);
}
