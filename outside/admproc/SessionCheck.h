#pragma once
// Whether a client descriptor names a live session, as the session server vostreld sees it: its
// GetUserCompanies for the descriptor answers without an error result. Over vostreld's Unix
// socket, which proves this daemon's account; one connection per question.

#include <filesystem>
#include <string>

namespace kv::admproc {

// True when the session server knows the descriptor; false with the server's words in `reason`
// when it refuses it. Raises when the session server cannot be asked.
bool SessionKnowsDescriptor(const std::filesystem::path& sessionSocket, const std::string& descriptor,
                            std::string& reason);

} // namespace kv::admproc
