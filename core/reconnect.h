#pragma once

// The shared connection to the server comes back by itself after it broke
// (the server restarted, the network was cut). Once a second the program
// looks whether the connection is lost (db::lost()); the server is tried on
// a connection of its own outside the window's thread, so that the window
// never hangs on an unreachable server. Once it answers, the shared
// connection reopens between two steps (not while a question is open or a
// transaction runs) with the password it had; the clerk is asked for one
// only when that no longer works. Other clerks' changes are heard again, and
// every open screen reads again (db::changes() tells every table as
// changed). A clerk who was told that a step failed is told that the
// connection is back. Nothing happens on the one-user file.
namespace reconnect {

// Starts looking. Once per program.
void watch();

// How often the connection is looked at, and how long the program waits
// before it asks again for a password the clerk cancelled (milliseconds).
constexpr int kCheckMs = 1000;
constexpr int kAfterCancelMs = 60000;

}  // namespace reconnect
