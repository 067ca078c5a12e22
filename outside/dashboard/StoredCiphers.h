#pragma once
// The cipher texts an installation stores under its password key, which kvtablerod refuses as the
// inner layer of a password: every block ever stored under the key (platform/crypto
// StoredCipherLedger, the file beside the password key, which vostreld keeps as well), fed with what
// kvtablerod's sources hold: the installation's SQLite dictionary (read as vostreld reads it,
// platform/crypto StoredCipherTexts) and a list of cipher texts, one a line. A source is read at
// start and again once it changed (device, inode, size, modification and change times, mode,
// owner: one stat a source at a sign-on; a file changed in the last two seconds is read at every
// sign-on until it settles, as a change within the timestamps' resolution would not show). Without a password key nothing is kept beyond the process. Thread-safe.
//
// Errors are std::runtime_error naming the file: a dictionary that others may open or another
// account owns (vostreld's own rule; the owner is named when the mode is right), a list with no
// cipher text, a source that cannot be read, a ledger that is damaged or not safe.

#include "platform/crypto/StoredCipherBlocks.h"

#include <sys/stat.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {
class StoredCipherLedger;
}

namespace kv::tablero {

// The dictionary's stored cipher texts; its owner and mode are checked first.
std::vector<std::string> ReadDictionaryCiphers(const std::filesystem::path& dictionary);
// Blank lines are skipped; a line's surrounding blanks are no part of its text. A list with no
// text is refused: it would refuse nothing.
std::vector<std::string> ReadCipherList(const std::filesystem::path& list);

class StoredCiphers {
public:
    struct Sources {
        std::optional<std::filesystem::path> ledger;   // none: kept in memory only
        std::optional<std::filesystem::path> dictionary, list;
    };

    // Reads every source at once.
    explicit StoredCiphers(Sources sources);

    // Reads again the sources that changed, then looks.
    bool CarriedBy(std::string_view given);

private:
    struct Followed {
        std::filesystem::path file;
        std::vector<std::string> (*read)(const std::filesystem::path&);
        std::optional<struct ::stat> seen;
    };

    void ReadChanged();
    void Keep(const std::vector<std::string>& stored);

    std::mutex mutex_;
    StoredCipherLedger* ledger_ = nullptr;
    StoredCipherBlocks inMemory_;
    std::vector<Followed> followed_;
};

} // namespace kv::tablero
