// The data object's life in the host, its cache of installations and the frame of its methods.

#include "server/objects/TTalvoData.h"

#include "platform/except/CatalogueResult.h"
#include "platform/except/HandleServerException.h"
#include "platform/sysinfo/TKvSysInfoGateWay.h"
#include "platform/sysinfo/TSysInfo.h"
#include "runtime/complus/TMTSharedProperty.h"
#include "runtime/core/Exceptions.h"
#include "runtime/text/Text.h"
#include "server/dictionary/TTalvo_DictionaryMtsR.h"
#include "server/objects/TTalvoDataFrame.h"
#include "server/system/TTD_System.h"

#include <algorithm>

namespace kv::objects {

TTalvoData::TTalvoData() = default;

// The systems go before the data module and the logger of the base.
TTalvoData::~TTalvoData() = default;

// The manager is asked its one question so that it is reachable before the first call; the
// answer carries nothing this object needs.
void TTalvoData::Initialize()
{
    // The flag gates DoStartup in InitializeTalvoData; with it false, the next call that needs the
    // cache builds it.
    InitializedTalvoData = false;
    try {
        ProbeSharedProperties();
    } catch (const std::exception& error) {
        // A probe failure is only logged, so initialization still finishes.
        ObjectLog().WriteException(ltError, "TTalvoData.Initialize", error);
    }
}

void TTalvoData::ProbeSharedProperties()
{
    TMTSharedProperty accessor;
    accessor.ProbeManager();
}

void TTalvoData::Activate()
{
    SetComponentName(ObjectName);
}

void TTalvoData::Deactivate()
{
    // Only the data module goes: cache_ and InitializedTalvoData survive, so a pooled object
    // reused by another caller keeps its installations and their sessions.
    dataModule_.reset();
}

// ---- The cache ------------------------------------------------------------------------------------

void TTalvoData::InitializeTalvoData()
{
    LogStart("TTalvoData.InitializeTalvoData");
    // The flag is set only after DoStartup returns, so a gateway exception leaves it false and the
    // next call starts again; installations added before the exception stay, and AddToCache skips
    // them the second time.
    if (!InitializedTalvoData) {
        LogAudit("TTalvoData.InitializeTalvoData, not InitializedTalvoData");
        DoStartup();
        InitializedTalvoData = true;
    }
    LogDown("TTalvoData.InitializeTalvoData");
}

// An installation whose start-up fails stays out for the life of the object; the gateway's own
// failure ends the call, and the next call asks again.
void TTalvoData::DoStartup()
{
    LogStart("TTalvoData.DoStartup");
    const auto servers = sysinfo::TKvSysInfoGateWay::SysServersNewInstance(0);
    for (const std::string& hlNumber : servers->Keys().Lines()) {
        auto system = std::make_unique<system::TTD_System>(hlNumber);
        // A failing StartUp skips that installation: it gets neither cipher blocks nor a cache
        // entry, and GetSystem reports its key as unregistered from then on.
        try {
            system->StartUp();
        } catch (const std::exception& error) {
            ObjectLog().WriteException(ltFail, "TTalvoData.DoStartup - " + hlNumber, error);
            continue;
        }
        // NewDataModule replaces the object's data module on each pass, so after the loop
        // dataModule_ belongs to the last installation started.
        KeepStoredCipherBlocks(hlNumber);
        AddToCache(std::move(system));
    }
    LogDown("TTalvoData.DoStartup");
}

void TTalvoData::AddToCache(std::unique_ptr<system::TTD_System> system)
{
    // Keys compare in folded form, so "ab12" and "AB12" land in the same slot; cache_ stays sorted
    // by that form for the binary searches here and in GetSystem.
    std::string folded = text::fold(system->HlNumber());
    const auto at = std::lower_bound(cache_.begin(), cache_.end(), folded,
                                     [](const CacheEntry& e, const std::string& key) { return e.folded < key; });
    // A duplicate key drops the new system, freed with its unique_ptr, and keeps the first entry.
    if (at != cache_.end() && at->folded == folded) return;
    std::string hlNumber = system->HlNumber();
    cache_.insert(at, CacheEntry{std::move(hlNumber), std::move(folded), std::move(system)});
}

system::TTD_System& TTalvoData::GetSystem(const std::string& hlNumber)
{
    const std::string folded = text::fold(hlNumber);
    const auto at = std::lower_bound(cache_.begin(), cache_.end(), folded,
                                     [](const CacheEntry& e, const std::string& key) { return e.folded < key; });
    if (at == cache_.end() || at->folded != folded)
        throw Exception("El número de llave " + hlNumber + " no se encuentra registrado en el servidor.");
    system::TTD_System& system = *at->system;
    // Processes load lazily at lookup: while ProcesosIniciados is false, each GetSystem call
    // starts them again and hands the recordset to the dictionary.
    if (!system.ProcesosIniciados()) {
        const RecordsetRef processes = system.DoStartUpProcesses();
        system.TD_Dictionary().LoadProcesses(processes.get());
    }
    return system;
}

system::TTD_System& TTalvoData::FindSystemOfSession(const std::string& userDescriptor,
                                                    const std::string& companyDescriptor)
{
    // A linear scan in folded-key order, so a descriptor pair held by two installations resolves
    // to the one with the lower key.
    for (const CacheEntry& entry : cache_)
        if (entry.system->TD_Sessions().GetSessionByDescriptors(userDescriptor, companyDescriptor))
            return *entry.system;
    throw Exception("Session no registrada en el sistema");
}

std::vector<std::string> TTalvoData::CachedInstallations() const
{
    std::vector<std::string> identifiers;
    // The identifiers as each system reported them, not their folded forms.
    for (const CacheEntry& entry : cache_) identifiers.push_back(entry.hlNumber);
    return identifiers;
}

dictionary::TTalvo_DictionaryMtsR& TTalvoData::NewDataModule(const std::string& hlNumber)
{
    // The old module is destroyed before the new one is built, so two modules never exist at once.
    dataModule_.reset();
    dataModule_ = std::make_unique<dictionary::TTalvo_DictionaryMtsR>(hlNumber);
    return *dataModule_;
}

void TTalvoData::KeepStoredCipherBlocks(const std::string& hlNumber)
{
    try {
        // Swallowed after logging, so one installation's unreadable blocks do not stop DoStartup
        // from caching it.
        NewDataModule(hlNumber).ReadStoredCipherBlocks();
    } catch (const std::exception& error) {
        ObjectLog().WriteException(ltError, "TTalvoData.KeepStoredCipherBlocks - " + hlNumber, error);
    }
}

// ---- The frame ------------------------------------------------------------------------------------

TTalvoData::CallTexts TTalvoData::CallTexts::Of(const recSessionProperties& r)
{
    return CallTexts{r.HlNumber, r.UserName, r.CompanyName, r.TerminalName};
}

Variant TTalvoData::ErrorResult(const char* method, const CallTexts& texts, std::exception_ptr error)
{
    Variant result;
    // The driver turns the captured exception into the result Variant, using the caller's texts to
    // describe the failing call.
    try {
        HandleServerException(texts.hlNumber, texts.user, texts.company, texts.terminal, ObjectName, method, error,
                              true, true, true, true, result);
    } catch (const std::exception& failure) {
        // Only an installation the driver cannot resolve raises: the method still reports.
        result = FixedFailureResult(AsPlatformException(error)->Message(), failure.what(), method, ObjectName)
                     ->ToVResult();
    }
    return result;
}

// Each log helper forwards to the object's logger at a fixed kind: start, down or audit.
void TTalvoData::LogStart(std::string_view text)
{
    ObjectLog().WriteLog(ltStart, text);
}

void TTalvoData::LogDown(std::string_view text)
{
    ObjectLog().WriteLog(ltDown, text);
}

void TTalvoData::LogAudit(std::string_view text)
{
    ObjectLog().WriteAudit(text);
}

} // namespace kv::objects
