#pragma once
// The in-memory copy of one installation served by this server: its administration dictionary,
// its signed-on sessions, the terminals they come from and the programs each has running. The
// data object keeps one per installation identifier, loads it with StartUp and answers every call
// from it, one call at a time (nothing here is locked; only the start-up's reads run on threads of
// their own, and a company's password may be asked from several threads).

#include "runtime/data/Recordset.h"
#include "server/system/TTD_Dictionary.h"
#include "server/system/TTD_Sessions.h"
#include "server/system/TTD_Terminals.h"
#include "server/system/UtilityClasses.h"

#include <memory>
#include <string>

namespace kv::dictionary {
class TTalvo_DictionaryMtsR;
}

namespace kv::system {

class StartUpReads;

class TTD_System : public TObjetoPersistentConHlNumber {
public:
    explicit TTD_System(std::string hlNumber);
    ~TTD_System() override;
    TTD_System(const TTD_System&) = delete;
    TTD_System& operator=(const TTD_System&) = delete;

    std::string GetHlNumber() const override { return hlNumber_; }
    const std::string& HlNumber() const noexcept { return hlNumber_; }

    TTD_Dictionary& TD_Dictionary() noexcept { return dictionary_; }
    TTD_Sessions& TD_Sessions() noexcept { return sessions_; }
    TTD_Terminals& TD_Terminals() noexcept { return terminals_; }

    const std::string& SystemVersion() const noexcept { return systemVersion_; }
    const std::string& SystemDir() const noexcept { return systemDir_; }
    void SetSystemDir(std::string dir) { systemDir_ = std::move(dir); }
    const std::string& CountryCode() const noexcept { return countryCode_; }
    bool ProcesosIniciados() const noexcept { return procesosIniciados_; }
    // This computer's name as start-up found it.
    const std::string& ServerName() const noexcept { return serverName_; }

    // Reads the whole dictionary and loads it: the processes through the installation's data module
    // (made by the first call and kept), every other read at once on a module of its own. A failed
    // read raises its error (the first in the reading order when several fail) and leaves the
    // dictionary as far as it got; the caller discards the system or reports the refresh as failed.
    // Called again, it empties the dictionary first and links the sessions again as Refresh does.
    void StartUp();
    // Drops the sessions' links, empties the dictionary, starts up again and links every session
    // again by its kept ids; a session whose user is gone is deleted. When StartUp fails the error
    // propagates and the sessions stay without links (see TTD_Sessions::RequireSignedOnSession).
    void Refresh();
    // The processes of the installation's modules, or none when they cannot be read (logged);
    // sets ProcesosIniciados accordingly. Never raises.
    RecordsetRef DoStartUpProcesses();

private:
    void LoadDictionary(const StartUpReads& reads, const RecordsetRef& processes);
    void RelinkSessions();
    std::string GetCountryCode(const std::string& countryCustomization);

    std::string hlNumber_;
    std::string systemVersion_;
    std::string systemDir_;
    std::string countryCode_;
    std::string serverName_;
    bool procesosIniciados_ = false;
    bool loaded_ = false;   // a load began since the dictionary was last emptied
    // Destroyed in reverse: the sessions first (they leave their terminals), then the terminals,
    // the dictionary and the data module.
    std::unique_ptr<dictionary::TTalvo_DictionaryMtsR> fIDictionaryR_;
    TTD_Dictionary dictionary_;
    TTD_Terminals terminals_{this};
    TTD_Sessions sessions_{this, terminals_};
};

} // namespace kv::system
