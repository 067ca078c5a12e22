/*
 * Turns kvlogon-dialog's command line into the facts the sign-on dialog shows, then runs that
 * dialog and hands the typed password to a file descriptor. RunSignOnDialog works only on what
 * ParseDialogArguments returned. The password leaves only through WriteAll, and its buffer is
 * overwritten before the exit code is chosen.
 */
#include "outside/logon/dialog/DialogProgram.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

namespace kv::logond {

namespace {

// Loops because write may take fewer bytes than asked. For example, with 10 bytes and a write of
// 4, the pointer moves by 4 and 6 remain. EINTR retries; any other error, or a write of zero
// bytes, gives false.
bool WriteAll(int out, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(out, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

std::optional<SignOnFacts> ParseDialogArguments(int argc, const char* const argv[])
{
    SignOnFacts facts;
    const std::array<std::pair<std::string_view, QString*>, 4> options{{{"--user", &facts.user},
                                                                       {"--company", &facts.company},
                                                                       {"--installation", &facts.installation},
                                                                       {"--notice", &facts.notice}}};
    std::array<bool, 4> named{};
    // Options come in option-value pairs, so i steps by two.
    for (int i = 1; i < argc; i += 2) {
        const std::string_view option = argv[i];
        std::size_t index = 0;
        while (index < options.size() && options[index].first != option) ++index;
        // Fails on an unknown option, a repeated one, or a last option with no value after it.
        if (index == options.size() || named[index] || i + 1 >= argc) return std::nullopt;
        named[index] = true;
        *options[index].second = QString::fromUtf8(argv[i + 1]);
    }
    // named[0] is --user; a user of only spaces, such as "--user ' '", is refused.
    if (!named[0] || facts.user.trimmed().isEmpty()) return std::nullopt;
    return facts;
}

int RunSignOnDialog(const SignOnFacts& facts, int out)
{
    SignOnDialog dialog(facts);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    QByteArray password = dialog.TakePassword();   // taken on cancel too: the box lets go of it
    // The && means nothing is written on cancel.
    const bool written = accepted && WriteAll(out, password.constData(), static_cast<std::size_t>(password.size()));
    ::explicit_bzero(password.data(), static_cast<std::size_t>(password.size()));
    if (!accepted) return DialogCancelled;
    // Accepted but unwritten ends as DialogFailed, not DialogTyped.
    return written ? DialogTyped : DialogFailed;
}

} // namespace kv::logond
