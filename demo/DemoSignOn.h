#pragma once
// The demo's sign-on: the session server's objects run in this process as the server host runs
// them, and a demo user walks what a program does through the session object: signs on to a demo
// company, asks for a process, lists the modules and one module's menu, registers the program,
// lists the signed-on users and signs off. Each step's outcome is printed in one line; a failure
// prints the error result's message and ends the walk.
//
// The password is KOVEX_DEMO_PASSWORD when set, else the one the demo dictionary's seed gives the
// user; it is sent enciphered with the dictionary key and printed nowhere. Descriptors are shown
// masked.

#include <string>

namespace kv::demo {

// 0 when every step succeeded; 1 after printing the failure. The system-information service must
// be serving `installation`.
int SignOnDemoUser(const std::string& installation);

} // namespace kv::demo
