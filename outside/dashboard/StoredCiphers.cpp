/*
 * Keeps the cipher texts that CarriedBy looks for, fed from followed source files. The constructor
 * picks the ledger, or the in-memory blocks when there is none. It registers the dictionary and
 * the list, each with its reader and no stamp, then reads them all under mutex_. Each CarriedBy
 * call stats every source again and rereads only those whose stamp changed or was not kept. Keep
 * adds their texts to the store. Library Exceptions become std::runtime_error.
 */
#include "outside/dashboard/StoredCiphers.h"

#include "platform/crypto/StoredCipherLedger.h"
#include "platform/crypto/StoredCipherTexts.h"
#include "runtime/core/Exceptions.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/data/connection/SqliteFileAccess.h"
#include "runtime/text/Text.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <stdexcept>

namespace kv::tablero {

namespace {

// Uses the reentrant lookup with a 4096-byte buffer. When the lookup fails or finds no entry, it
// answers "uid N" instead: uid 1234 with no entry gives "uid 1234".
std::string OwnerName(uid_t uid)
{
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(4096);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return "uid " + std::to_string(uid);
}

// vostreld serves no dictionary that others may open or another account owns: neither does this.
void CheckDictionaryFile(const std::filesystem::path& dictionary)
{
    struct ::stat info {};
    // A stat failure and a non-regular file, such as a directory, both count as unreadable.
    if (::stat(dictionary.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        throw std::runtime_error("no se puede leer el diccionario " + dictionary.string());
    // Only a file that SqliteFileOpenToOthers reports as open is refused. The message then depends
    // on the mode: 0644 has bits in 077 and names the permissions, while 0600 can only be refused
    // for its owner.
    if (!SqliteFileOpenToOthers("Data Source=" + dictionary.string())) return;
    if ((info.st_mode & 077) != 0)
        throw std::runtime_error("el diccionario " + dictionary.string() +
                                 " es accesible para otros usuarios (debe tener permisos 600)");
    throw std::runtime_error("el diccionario " + dictionary.string() + " pertenece a otra cuenta (" +
                             OwnerName(info.st_uid) + ")");
}

// The change time moves with the contents and with the mode and owner too, which the dictionary's
// check depends on.
bool SameStamp(const struct ::stat& a, const struct ::stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec &&
           a.st_mode == b.st_mode && a.st_uid == b.st_uid;
}

// A file changed twice within the file system's timestamp resolution can keep its stamp: one changed
// in the last seconds is read again at every look until it has settled.
bool Settled(const struct ::stat& info)
{
    // The wall clock is used because file times are wall-clock times. With ctime 101 and now 103,
    // 101+2<103 is false, so the file is not settled; at now 104 it is.
    constexpr time_t kSettledSeconds = 2;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return std::max(info.st_mtim.tv_sec, info.st_ctim.tv_sec) + kSettledSeconds < now.tv_sec;
}

} // namespace

// Opened read-only: the file is never created or changed here.
std::vector<std::string> ReadDictionaryCiphers(const std::filesystem::path& dictionary)
{
    // Only library Exceptions are wrapped; the runtime_error from CheckDictionaryFile passes
    // through as it is.
    try {
        CheckDictionaryFile(dictionary);
        Connection connection(DatabaseType::SQLITE, "Data Source=" + dictionary.string() + ";Mode=Read");
        connection.Open();
        return ReadStoredCipherTexts(connection);
    } catch (const Exception& error) {
        throw std::runtime_error("no se puede leer el diccionario " + dictionary.string() + ": " + error.what());
    }
}

std::vector<std::string> ReadCipherList(const std::filesystem::path& list)
{
    std::ifstream in(list);
    if (!in) throw std::runtime_error("no se puede leer " + list.string());
    std::vector<std::string> texts;
    for (std::string line; std::getline(in, line);)
        if (std::string cipher = text::trim(line); !cipher.empty()) texts.push_back(std::move(cipher));
    // bad() tells a read error apart from the normal end of the file, which also ends the loop.
    if (in.bad()) throw std::runtime_error("no se puede leer " + list.string());
    if (texts.empty()) throw std::runtime_error("la lista de cifrados " + list.string() + " no tiene ninguno");
    return texts;
}

StoredCiphers::StoredCiphers(Sources sources)
{
    if (sources.ledger) ledger_ = &StoredCipherLedger::Of(*sources.ledger);
    if (sources.dictionary) followed_.push_back({*sources.dictionary, &ReadDictionaryCiphers, std::nullopt});
    if (sources.list) followed_.push_back({*sources.list, &ReadCipherList, std::nullopt});
    // The first read runs under the same mutex as every later one, and its errors leave the
    // constructor.
    std::lock_guard lock(mutex_);
    ReadChanged();
}

bool StoredCiphers::CarriedBy(std::string_view given)
{
    std::lock_guard lock(mutex_);
    // Reread before each look, so a source edited between sign-ons counts at the next one.
    ReadChanged();
    try {
        return ledger_ ? ledger_->CarriedBy(given) : inMemory_.CarriedBy(given);
    } catch (const Exception& error) {
        throw std::runtime_error(error.what());
    }
}

void StoredCiphers::ReadChanged()
{
    for (Followed& source : followed_) {
        struct ::stat now {};
        // A source that has vanished or cannot be stat-ed makes the call throw instead of
        // answering.
        if (::stat(source.file.c_str(), &now) != 0)
            throw std::runtime_error("no se puede leer " + source.file.string());
        if (source.seen && SameStamp(*source.seen, now)) continue;
        // When the read throws, seen is left unchanged, so a changed source is read again at the
        // next call.
        Keep(source.read(source.file));
        // A stamp is kept only once the file has settled. Otherwise seen is cleared, so the file
        // is reread on every call.
        if (Settled(now))
            source.seen = now;
        else
            source.seen.reset();
    }
}

void StoredCiphers::Keep(const std::vector<std::string>& stored)
{
    // Texts are only ever added here, either one by one into the in-memory blocks or as a whole
    // batch to the ledger.
    if (!ledger_) {
        for (const std::string& text : stored) inMemory_.Add(text);
        return;
    }
    try {
        ledger_->Add(stored);
    } catch (const Exception& error) {
        throw std::runtime_error(error.what());
    }
}

} // namespace kv::tablero
