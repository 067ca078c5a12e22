#include "server/objects/TTalvo_CustomMtsAutoObjectTalvo.h"

#include "runtime/text/Text.h"

#include <atomic>
#include <exception>
#include <memory>

namespace kv::objects {
namespace {

// Removes `logger` as the thread's LogFile(), leaving one the host installed since in place.
void uninstall(TLogFile* logger)
{
    TLogFile* const current = SetThreadLogFile(nullptr);
    if (current != logger)
        SetThreadLogFile(current);
}

// The thread's logger, also installed as the thread's LogFile() for the server host; uninstalled
// when the thread ends so that nothing late on the thread reaches a freed logger.
struct ThreadLogger {
    std::unique_ptr<TLogFile> logger;
    ~ThreadLogger()
    {
        if (logger)
            uninstall(logger.get());
    }
    explicit operator bool() const { return bool(logger); }
    TLogFile* operator->() const { return logger.get(); }
    TLogFile& operator*() const { return *logger; }
};
thread_local ThreadLogger threadLogger;
std::atomic<std::size_t> liveObjects{0};

TLogFile& installNewLogger()
{
    threadLogger.logger = std::make_unique<TLogFile>();
    SetThreadLogFile(threadLogger.logger.get());
    return *threadLogger;
}

void freeLoggerNamed(const std::string& name)
{
    if (threadLogger && threadLogger->ProcessId == name) {
        uninstall(threadLogger.logger.get());
        threadLogger.logger.reset();
    }
}

// Failures of the logger itself go to a logger of their own, which is dropped at once.
void reportFailure(std::string_view text, const std::string& name, const std::exception& error) noexcept
{
    try {
        TLogFile temporary;
        temporary.WriteException(ltError, std::string(text) + name, error);
    } catch (...) {
        // nothing left to report it with
    }
}

} // namespace

TLogFile* ThreadObjectLog()
{
    return threadLogger.logger.get();
}

TTalvo_CustomMtsAutoObjectTalvo::TTalvo_CustomMtsAutoObjectTalvo()
{
    ++liveObjects;
}

std::size_t TTalvo_CustomMtsAutoObjectTalvo::LiveObjects() noexcept
{
    return liveObjects.load();
}

TTalvo_CustomMtsAutoObjectTalvo::~TTalvo_CustomMtsAutoObjectTalvo()
{
    --liveObjects;
    try {
        freeLoggerNamed(ComponentName);
    } catch (const std::exception& error) {
        reportFailure("Excepción liberando en CustomMTSAutoObj. Id:", ComponentName, error);
    } catch (...) {
        // a destructor lets nothing escape
    }
}

TLogFile& TTalvo_CustomMtsAutoObjectTalvo::ObjectLog()
{
    try {
        if (!threadLogger)
            return installNewLogger();
        return *threadLogger;
    } catch (const std::exception& error) {
        reportFailure("Excepción accediendo a LogFile. Id:", ComponentName, error);
        freeLoggerNamed(ComponentName);
        return installNewLogger();
    }
}

void TTalvo_CustomMtsAutoObjectTalvo::SetComponentName(std::string_view name)
{
    ComponentName = std::string(name);
    if (!text::trim(ObjectLog().ProcessId).empty())
        return;
    ObjectLog().ProcessId = ComponentName;
    ObjectLog().SetFileName(ComponentName + ".log");
}

} // namespace kv::objects
