/*
 * The launcher's side of the address hand-off: the registered message number and the read that
 * consumes the stored address.
 */
#include "launcher/ui/FileNotifier.h"

#include "launcher/core/TLogueoDesktop.h"
#include "runtime/core/Exceptions.h"
#include "runtime/registry/Registry.h"

namespace kv::launcher {

namespace {
constexpr const char* NotifierKey = "\\Software\\Kovex\\FileNotifier";
} // namespace

std::uint32_t FileNotifierMessage()
{
    // The function-local static registers the message on the first call only; later calls return
    // the same number.
    static const std::uint32_t message = RegisterWindowMessage("FILE_NOTIFIER_MSG");
    return message;
}

std::string ReadNotifiedAddress(std::int64_t number)
{
    try {
        auto key = RegistryKey::open(Hive::CurrentUser, NotifierKey, RegistryKey::Mode::ReadWrite);
        if (!key)
            return {};
        // The value name is the number in decimal: 42 reads the value "42". A missing value gives
        // empty text.
        return key->takeString(std::to_string(number)).value_or(std::string());
    } catch (const Exception&) {
        return {};   // not taken: another reading may still get it
    }
}

} // namespace kv::launcher
