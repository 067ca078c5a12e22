#pragma once
// What an installation's start-up reads from its dictionary. The reads do not depend on each other,
// so each runs at once with the others, on a data module (and so a connection) and a thread of its
// own; the companies and the roles are read in the shapes made for loading (passwords still
// enciphered, one row a role). Their outcomes are then checked in the start-up's order, so the
// start-up raises the error of the first read that failed in that order, as reading them one after
// another would.

#include "runtime/data/Recordset.h"
#include "runtime/variant/Variant.h"

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace kv::dictionary {
class TTalvo_DictionaryMtsR;
}

namespace kv::system {

class StartUpReads {
public:
    explicit StartUpReads(std::string key);
    StartUpReads(const StartUpReads&) = delete;
    StartUpReads& operator=(const StartUpReads&) = delete;

    // Runs every read, and `alongside` on the calling thread meanwhile (a failure of `alongside` is
    // raised once every read has ended). Threads never raise; see Check.
    void Run(const std::function<void()>& alongside);
    // In the start-up's order, for each read: the audit line `prefix` + " - fIDictionaryR." + the
    // reader's name, then the read's failure raised (an error result through CheckVResult).
    void Check(const std::string& prefix) const;

    Variant Domains, Servers, Users, Companies, Roles, UpdateSources, AdmAccess, DllFiles;
    std::string Version;

private:
    struct Read {
        const char* name;
        std::function<void(dictionary::TTalvo_DictionaryMtsR&, Variant& value)> body;
        Variant value;
        std::exception_ptr failure;
    };

    std::string key_;
    std::vector<Read> reads_;
};

} // namespace kv::system
