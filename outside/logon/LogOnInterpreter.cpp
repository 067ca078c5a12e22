/*
 * Builds the per-connection interpreter around an object factory that creates a new TLogOnServer
 * for the log-on class id only, each sharing the one LogOnContext. Creation by program name goes
 * to that same factory before falling back on the base interpreter.
 */
#include "outside/logon/LogOnInterpreter.h"

#include "runtime/text/Text.h"

namespace kv::logond {

namespace {

LocalObjectFactory LogOnFactory(std::shared_ptr<LogOnContext> context)
{
    return [context = std::move(context)](const Guid& clsid) -> std::shared_ptr<IDispatchObj> {
        // Any other class id yields null, so no other local object can be made here.
        if (clsid != LogOnClsid) return nullptr;
        return std::make_shared<TLogOnServer>(context);
    };
}

} // namespace

LogOnInterpreter::LogOnInterpreter(SendDataBlockRef sender, std::shared_ptr<LogOnContext> context,
                                   InterpreterLimits limits)
    : TDataBlockInterpreter(std::move(sender), std::string(), LogOnFactory(std::move(context)), limits)
{
}

Variant LogOnInterpreter::CreateObjectByName(std::string_view name)
{
    // Both sides are upper-cased, so "talvocli.logon" matches too; any other name goes to the base
    // interpreter's lookup.
    if (text::asciiUpper(name) == text::asciiUpper(LogOnProgId)) return CreateLocalObject(LogOnClsid);
    return TDataBlockInterpreter::CreateObjectByName(name);
}

} // namespace kv::logond
