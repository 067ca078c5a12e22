#pragma once
// Company databases that the status check found sound a moment ago. A sign-on with a company checks
// the company's database every time, which is about half of the sign-on's work; the verdict "sound"
// for exactly the same connection string is kept for a few seconds, and the check is not run again
// meanwhile. A failure of any kind is never kept: the next sign-on checks again. A string that
// differs in any way (another database, server, user or password) is checked on its own, so a
// company moved to another database is checked at once. A verdict that turns bad in the database is
// seen once the kept time is over.
//
// Time is the process clock's (kv::clock()); the time kept counts from when the check began. Safe to
// call from any thread; the check itself runs outside the lock, so checks of different databases
// run side by side. The strings kept are bounded.
//
// A connection string carries the database's password: what is kept is its SHA-256 digest, never
// the string, and a verdict whose time is over is dropped at the next look-up, so a string is not
// held a moment longer than its verdict.

#include "platform/crypto/Sha256.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace kv::dbstatus {

class SoundVerdicts {
public:
    // Raises the verdict of the database the string names; returning means sound.
    using Check = std::function<void(const std::string& connectionString)>;

    // Strings kept at once; past it, the oldest goes.
    static constexpr std::size_t MaxKept = 1024;

    // The one of this process (TKvVelmorDBStatus::CheckDatabase), shared by every session object.
    static SoundVerdicts& Process();

    explicit SoundVerdicts(Check check);

    // Runs the check unless `connectionString` was found sound less than `keep` ago; whatever the
    // check raises reaches the caller and forgets the string. A `keep` of zero or less checks every
    // time and keeps nothing.
    void CheckDatabase(const std::string& connectionString, std::chrono::milliseconds keep);

    std::size_t KeptCount() const;

private:
    using Time = std::chrono::steady_clock::time_point;
    using Digest = crypto::Sha256Digest;

    // Whether the string's sound verdict is still kept; else the failures counted so far. Drops
    // every verdict whose time is over.
    bool KeptSound(const Digest& key, Time now, std::chrono::milliseconds keep, std::uint64_t& failures);
    // Keeps the verdict unless a check failed meanwhile (that failure may be the newer word).
    void Remember(const Digest& key, Time checkedAt, std::uint64_t failuresBefore);
    void Forget(const Digest& key);

    Check check_;
    mutable std::mutex mutex_;
    std::unordered_map<Digest, Time, crypto::DigestHash> sound_;   // digest of the string -> when its sound check began
    std::uint64_t failures_ = 0;                     // checks that failed, of any string
};

} // namespace kv::dbstatus
