/*
 * Configures where a socket connection goes and opens it, either straight to the set target or by
 * asking an object broker for a computer and retrying until a connect succeeds. The target and
 * interceptor fields are read when MakeTransport builds a transport, so changes to them take
 * effect on the next connection.
 */
#include "platform/socket/TSocketConnection.h"

#include "platform/socket/ServerLists.h"
#include "platform/socket/SocketErrors.h"
#include "platform/socket/TSocketTransport.h"
#include "runtime/com/ComClassRegistry.h"

#include <algorithm>

namespace kv {

bool LooksLikeAddress(std::string_view computer) noexcept
{
    const auto run = std::find_if(computer.begin(), computer.end(), [](char c) {
        return !(c == '.' || (c >= '0' && c <= '9'));
    });
    return std::count(computer.begin(), run, '.') == 3;
}

TSocketConnection::TSocketConnection(std::string name) : TStreamedConnection(std::move(name)) {}

TSocketConnection::~TSocketConnection()
{
    try {
        SetConnected(false);
    } catch (...) {
    }
}

void TSocketConnection::SetAddress(std::string value)
{
    // An empty value clears only this field and leaves the other two as they were.
    if (!value.empty()) {
        target_.host.clear();
        target_.path.clear();
    }
    target_.address = std::move(value);
}

void TSocketConnection::SetHost(std::string value)
{
    if (!value.empty()) {
        target_.address.clear();
        target_.path.clear();
    }
    target_.host = std::move(value);
}

void TSocketConnection::SetSocketPath(std::string value)
{
    if (!value.empty()) {
        target_.address.clear();
        target_.host.clear();
    }
    target_.path = std::move(value);
}

std::string TSocketConnection::InterceptGUID() const
{
    return interceptGuid_.isNull() ? std::string() : interceptGuid_.toString();
}

void TSocketConnection::SetInterceptGUID(std::string_view value)
{
    // Disconnects first because the transport takes the interceptor class when it is made; an
    // empty text gives the null Guid, which InterceptGUID reports as empty.
    SetConnected(false);
    interceptGuid_ = value.empty() ? Guid() : Guid::parse(value);
    // Without a registered program id the previous InterceptName stays.
    if (auto progId = ProgIdOfClass(interceptGuid_)) interceptName_ = *progId;
}

void TSocketConnection::SetInterceptName(std::string value)
{
    if (value == interceptName_) return;
    SetConnected(false);
    // A name with no registered class leaves the null Guid, so no interceptor is made.
    interceptGuid_ = ComClassRegistry::registeredClsid(value).value_or(Guid());
    interceptName_ = std::move(value);
}

TransportRef TSocketConnection::MakeTransport()
{
    // No socket library has to be loaded here, so callbacks never fail for the want of one.
    if (target_.empty()) throw ESocketConnectionError("No address specified");
    return std::make_shared<TSocketTransport>(target_, InterceptGUID(), maxBlockSize_);
}

void TSocketConnection::DoConnect()
{
    if (broker_)
        connectThroughBroker();
    else
        TStreamedConnection::DoConnect();
}

void TSocketConnection::connectThroughBroker()
{
    // Each pass prefers a set address, then a set host, then the broker; a failed pass clears
    // both, so the next pass goes back to the broker.
    do {
        std::string computer = !target_.address.empty() ? target_.address
                             : !target_.host.empty()    ? target_.host
                             : !ServerGUID().empty()    ? broker_->GetComputerForGUID(Guid::parse(ServerGUID()))
                                                        : broker_->GetComputerForProgID(ServerName());
        try {
            // A port of zero or less keeps the port already set.
            if (const int port = broker_->GetPortForComputer(computer); port > 0) target_.port = port;
            if (LooksLikeAddress(computer))
                SetAddress(computer);
            else
                SetHost(computer);
            TStreamedConnection::DoConnect();
            broker_->SetConnectStatus(computer, true);
        } catch (...) {
            broker_->SetConnectStatus(computer, false);
            target_.address.clear();
            target_.host.clear();
        }
    } while (!Connected());
}

} // namespace kv
