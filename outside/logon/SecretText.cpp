#include "outside/logon/SecretText.h"

#include <openssl/crypto.h>

namespace kv::logond {

SecretText::SecretText(std::size_t room) : room_(room)
{
    // Past the short-string buffer too, so that the text lives on the heap and is never copied
    // inside the string object.
    text_.reserve(room_ < 32 ? 32 : room_);
}

bool SecretText::Append(std::string_view bytes)
{
    if (bytes.size() > room_ - text_.size()) return false;
    text_.append(bytes);
    return true;
}

void SecretText::Wipe() noexcept
{
    OPENSSL_cleanse(text_.data(), text_.capacity());
    text_.clear();
}

} // namespace kv::logond
