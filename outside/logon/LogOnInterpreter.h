#pragma once
// The protocol's interpreter for one connection to kvlogond: it makes the log-on server object,
// by its program id "TalvoCli.LogOn" (ignoring ASCII case) or its class id, and nothing else. The
// class needs no entry in the registry: this daemon serves only it.

#include "outside/logon/TLogOnServer.h"
#include "platform/socket/TDataBlockInterpreter.h"

#include <memory>

namespace kv::logond {

class LogOnInterpreter final : public TDataBlockInterpreter {
public:
    LogOnInterpreter(SendDataBlockRef sender, std::shared_ptr<LogOnContext> context, InterpreterLimits limits);

    Variant CreateObjectByName(std::string_view name) override;
};

} // namespace kv::logond
