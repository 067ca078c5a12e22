#pragma once
// The sessions this daemon holds open at the session server, so that a module program of the same
// account that gives no password joins its user's session at its company instead of signing on
// again. A session is found by installation, account (DOMAIN\user) and company (its name or its
// number), ignoring case; it is listed from a good password sign-on until its owner signs off.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

namespace kv::logond {

// One signed-on session. The descriptor and the enciphered password are credentials: never logged.
struct SignedSession {
    std::string installation;
    std::string user;                 // as the sign-on named it, trimmed
    std::string account;              // DOMAIN\user, as the session server knows the user
    std::string companyName;
    std::int32_t companyId = 0;       // 0 when the user's companies do not list it
    std::string descriptor;
    std::string encipheredPassword;   // empty for a session joined without one
    bool accountFlag = false;
};

class LiveSessions {
public:
    void Add(const std::shared_ptr<const SignedSession>& session);
    // Removes the entry only when it is this session (a newer sign-on may have taken its place).
    void Remove(const std::shared_ptr<const SignedSession>& session);
    // `company` is a name or a number in decimal.
    std::shared_ptr<const SignedSession> Find(const std::string& installation, const std::string& account,
                                              const std::string& company) const;
    // The installation's one live session; none when it has none or several (a window started
    // without naming its user and company joins it: the daemon serves one account only).
    std::shared_ptr<const SignedSession> OnlyOne(const std::string& installation) const;

private:
    using Key = std::tuple<std::string, std::string, std::string>;
    static Key KeyOf(const std::string& installation, const std::string& user, const std::string& company);

    mutable std::mutex mutex_;
    std::map<Key, std::shared_ptr<const SignedSession>> byName_;
};

} // namespace kv::logond
