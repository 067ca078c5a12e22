#pragma once
// Replaceable texts: each resource string has an id, its own English text and a current text that
// starts as the own text. Controls read the current text by id (English texts repeat, "Default"
// names three different strings), translators set it or reset it to the own text. Safe to use from
// any thread; a read returns a copy.

#include <mutex>
#include <shared_mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kv {

// An id that no resource string has, or one declared twice.
class ResourceStringError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class ResourceStrings {
public:
    // The kit's components' texts, declared from their tables on first use; own texts until a
    // translator runs.
    static ResourceStrings& components();

    void declare(std::string_view id, std::string_view ownText);   // ResourceStringError when taken
    bool contains(std::string_view id) const;
    std::string read(std::string_view id) const;                    // the current text
    std::string ownText(std::string_view id) const;
    void set(std::string_view id, std::string_view text);
    void reset(std::string_view id);                                // back to the own text
    std::size_t size() const;

private:
    struct Entry {
        std::string own;
        std::string current;
    };
    // Heterogeneous lookup, so a string_view id finds its entry without a copy.
    struct IdHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
    };
    const Entry& find(std::string_view id) const;
    Entry& find(std::string_view id);

    mutable std::shared_mutex mutex_;
    std::unordered_map<std::string, Entry, IdHash, std::equal_to<>> entries_;
};

} // namespace kv
