#pragma once
// A password in clear while it is needed, in one buffer that never moves and is overwritten when
// the holder goes. Its room is taken up front, so appending never leaves an old copy behind; a
// text longer than the room is refused rather than grown.

#include <cstddef>
#include <string>
#include <string_view>

namespace kv::logond {

class SecretText {
public:
    explicit SecretText(std::size_t room);
    ~SecretText() { Wipe(); }
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    // False, and nothing added, when the text would pass the room.
    bool Append(std::string_view bytes);
    void Wipe() noexcept;
    const std::string& Text() const { return text_; }

private:
    std::size_t room_;
    std::string text_;
};

} // namespace kv::logond
