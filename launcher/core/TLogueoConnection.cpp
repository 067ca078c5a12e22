// The log-on session's connection values: the log-on server's own, asked by method number through
// the late-bound object behind the session's server and handed back unchanged.

#include "launcher/core/TLogueo.h"

#include "platform/logon/DispatchLogOn.h"
#include "platform/logon/LateCalls.h"
#include "platform/logon/LogOnMethods.h"
#include "runtime/core/Exceptions.h"

namespace kv::launcher {

namespace {

// The methods of each group: name, kind, integer, second integer.
struct ConnectionGroup {
    DispId name, kind, value, secondValue;
};
constexpr ConnectionGroup Groups[] = {
    {44, logon::method::ConnectionType, logon::method::InternetTimeOut, logon::method::Port},
    {47, 48, 49, 71},
    {50, 51, 52, 72},
};

Variant Ask(const std::shared_ptr<logon::ILogOn>& server, DispId id)
{
    if (!server) throw Exception("No hay una sesión iniciada en el servidor de logueo.");
    const auto* dispatch = dynamic_cast<const logon::DispatchLogOn*>(server.get());
    if (!dispatch) throw Exception("El servidor de logueo no informa sus valores de conexión.");
    return logon::CallById(*dispatch->Server(), id);
}

std::string Name(const std::shared_ptr<logon::ILogOn>& server, int group)
{
    return logon::TextOf(Ask(server, Groups[group].name));
}

// The kind travels as an integer; only its low byte is the kind.
std::uint8_t Kind(const std::shared_ptr<logon::ILogOn>& server, int group)
{
    return static_cast<std::uint8_t>(Ask(server, Groups[group].kind).toInt32() & 0xFF);
}

std::int32_t Value(const std::shared_ptr<logon::ILogOn>& server, int group)
{
    return Ask(server, Groups[group].value).toInt32();
}

std::int32_t SecondValue(const std::shared_ptr<logon::ILogOn>& server, int group)
{
    return Ask(server, Groups[group].secondValue).toInt32();
}

} // namespace

std::string TLogueo::GetConnectionName1() const { return Name(server_, 0); }
std::uint8_t TLogueo::GetConnectionKind1() const { return Kind(server_, 0); }
std::int32_t TLogueo::GetConnectionValue1() const { return Value(server_, 0); }
std::int32_t TLogueo::GetConnectionSecondValue1() const { return SecondValue(server_, 0); }
std::string TLogueo::GetConnectionName2() const { return Name(server_, 1); }
std::uint8_t TLogueo::GetConnectionKind2() const { return Kind(server_, 1); }
std::int32_t TLogueo::GetConnectionValue2() const { return Value(server_, 1); }
std::int32_t TLogueo::GetConnectionSecondValue2() const { return SecondValue(server_, 1); }
std::string TLogueo::GetConnectionName3() const { return Name(server_, 2); }
std::uint8_t TLogueo::GetConnectionKind3() const { return Kind(server_, 2); }
std::int32_t TLogueo::GetConnectionValue3() const { return Value(server_, 2); }
std::int32_t TLogueo::GetConnectionSecondValue3() const { return SecondValue(server_, 2); }

} // namespace kv::launcher
