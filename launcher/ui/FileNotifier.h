#pragma once
// How other programs hand an address to the running launcher: they store it in the current user's
// hive under "\Software\Kovex\FileNotifier", as a text value named by a fresh number in decimal,
// and send the launcher's main window the message FileNotifierMessage() with that number. The
// window takes the address with ReadNotifiedAddress, once.

#include <cstdint>
#include <string>

namespace kv::launcher {

// The number of the window message registered as "FILE_NOTIFIER_MSG".
std::uint32_t FileNotifierMessage();

// The address stored under the notification's number, deleted as it is read so that each
// notification is taken once; empty when there is none (or the hive cannot be written).
std::string ReadNotifiedAddress(std::int64_t number);

} // namespace kv::launcher
