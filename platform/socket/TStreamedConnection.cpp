/*
 * Runs a connection over a transport made by MakeTransport, used either directly or, with
 * callbacks supported, through a TTransportThread whose events are taken from a queue. SendBlock
 * posts or writes a block and, when a result is awaited, serves through the lazily made
 * interpreter every peer request that arrives first, until the reply comes. Connected needs both
 * the connected_ flag set by DoConnect and an open transport. DoDisconnect drops the server
 * object, then the transport, then the interpreter, in that order.
 */
#include "platform/socket/TStreamedConnection.h"

#include "platform/socket/ServerLists.h"
#include "platform/socket/SocketErrors.h"
#include "runtime/delphi/Delphi.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace kv {

namespace {

bool isReply(const IBlockData& block) { return IsReplySignature(block.Signature()); }

// A zero-time look at the socket: the peer's close shows as a hang-up, or as input whose peek
// reads the end of the stream.
bool socketHungUp(int fd)
{
    // A closed descriptor counts as hung up; nothing ready within zero time counts as still up.
    if (fd < 0) return true;
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    int ready;
    do ready = ::poll(&p, 1, 0);
    while (ready < 0 && errno == EINTR);
    if (ready <= 0) return false;
    if (p.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) return true;
    char byte;
    ssize_t peeked;
    do peeked = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    while (peeked < 0 && errno == EINTR);
    // The peek reads 0 at an orderly close and fails for a broken one; a waiting byte or a
    // would-block means the peer is still there.
    return peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

} // namespace

TStreamedConnection::TStreamedConnection(std::string name) : name_(std::move(name)) {}

TStreamedConnection::~TStreamedConnection()
{
    try {
        // Errors are swallowed because a destructor must not throw.
        TStreamedConnection::DoDisconnect();
    } catch (...) {
    }
    interpreter_.reset();
}

void TStreamedConnection::SetSupportCallbacks(bool value)
{
    // Disconnects because the transport kind is chosen only when OpenTransport runs.
    SetConnected(false);
    supportCallbacks_ = value;
}

bool TStreamedConnection::transportOpen() const
{
    // With a thread, open means the thread has not finished; transport_ stays empty in that mode.
    if (thread_) return !thread_->Finished();
    return transport_ && transport_->GetConnected();
}

bool TStreamedConnection::Connected() const { return connected_ && transportOpen(); }

bool TStreamedConnection::PeerHungUp() const
{
    if (!connected_) return false;
    if (thread_) return thread_->Finished();
    return !transport_ || !transport_->GetConnected() || socketHungUp(transport_->GetWaitEvent());
}

void TStreamedConnection::SetConnected(bool value)
{
    // A transport that closed by itself leaves connected_ set while Connected() is false, so its
    // leftovers are torn down before the new connect.
    const bool leftOver = connected_ || thread_ || transport_;
    if (value) {
        if (Connected()) return;
        if (leftOver) DoDisconnect();   // a transport that closed by itself
        DoConnect();
    } else if (leftOver) {
        DoDisconnect();
    }
}

void TStreamedConnection::DoConnect()
{
    // A server GUID wins over a server name when both are set.
    const std::string& object = !serverGuid_.empty() ? serverGuid_ : serverName_;
    if (object.empty())
        throw Exception(Format("Cannot connect, %s must contain a valid ServerName or ServerGUID", {name_}));
    try {
        OpenTransport();
        // connected_ is set only after the server object exists, so a failed creation leaves the
        // connection down with its transport closed.
        appServer_ = Interpreter().SendCreateObject(object);
        connected_ = true;
    } catch (...) {
        appServer_ = Variant();
        CloseTransport();
        throw;
    }
}

void TStreamedConnection::DoDisconnect()
{
    // Cleared first so that Connected() reads false during the teardown.
    connected_ = false;
    appServer_ = Variant();   // the server is told to free the object while the transport is up
    CloseTransport();
    // Proxies still held would name objects of this session in the next one: detached instead.
    interpreter_.reset();
}

void TStreamedConnection::OpenTransport()
{
    TransportRef transport = MakeTransport();
    // With callbacks the transport is handed to a TTransportThread and transport_ stays empty;
    // otherwise it is connected here and used directly.
    if (supportCallbacks_) {
        thread_ = std::make_shared<TTransportThread>(std::move(transport));
    } else {
        transport->SetConnected(true);
        transport_ = std::move(transport);
    }
}

void TStreamedConnection::CloseTransport()
{
    // Both members are moved out first, so they are empty even if terminating or closing fails;
    // close errors are swallowed.
    if (auto thread = std::move(thread_)) thread->Terminate();
    if (auto transport = std::move(transport_)) {
        try {
            transport->SetConnected(false);
        } catch (...) {
        }
    }
}

// Rethrows the failure the transport thread captured, with its original type.
void TStreamedConnection::RaiseTransportError(std::exception_ptr failure) { std::rethrow_exception(failure); }

TDataBlockInterpreter& TStreamedConnection::Interpreter()
{
    // The interpreter sends through this connection but does not own it.
    if (!interpreter_)
        interpreter_ = std::make_unique<TDataBlockInterpreter>(SendDataBlockRef(SendDataBlockRef(), this),
                                                               std::string(kSocketsCheckValue));
    return *interpreter_;
}

Variant TStreamedConnection::GetServerList()
{
    // Without a connection, a transport is opened just for this request and closed on both paths;
    // no server object is made, so connected_ stays false.
    const bool opened = !Connected();
    if (opened) {
        CloseTransport();
        OpenTransport();
    }
    try {
        Variant list = Interpreter().SendGetAppServerList();
        if (opened) CloseTransport();
        return list;
    } catch (...) {
        if (opened) CloseTransport();
        throw;
    }
}

Variant TStreamedConnection::GetLocalServerList()
{
    std::vector<std::string> names;
    // Classes without a program id are left out of the list.
    for (const Guid& clsid : ClassesOfCategory(Guid::parse(kLocalServerCategory)))
        if (auto progId = ProgIdOfClass(clsid)) names.push_back(*progId);
    return ListToVariant(names);
}

// ---- sending -------------------------------------------------------------------------------------

DataBlockRef TStreamedConnection::SendBlock(const DataBlockRef& block, bool waitForResult)
{
    DataBlockRef reply;
    if (supportCallbacks_) {
        // With callbacks on but no thread, the connection is not open.
        if (!thread_) throw ESocketConnectionError("Socket connection not open");
        thread_->PostSend(block, waitForResult);
        if (waitForResult)
            reply = awaitReply();
        else
            awaitSent();
    } else {
        reply = sendDirect(block, waitForResult);
    }
    // The action bits pick out an error reply; the interpreter raises its message, so an error
    // never comes back to the caller as a reply.
    if (reply && (reply->Signature() & asMask) == asError) Interpreter().InterpretBlock(reply);   // raises
    return reply;
}

DataBlockRef TStreamedConnection::awaitReply()
{
    const std::shared_ptr<TTransportThread> thread = thread_;
    for (;;) {
        // Blocks until a block arrives or the thread fails; a null event raises the missing-reply
        // error.
        auto event = thread->Events().Take({TransportEvent::BlockArrived, TransportEvent::ThreadFailed});
        if (!event) throw Exception("Expected return value not received");
        if (event->kind == TransportEvent::ThreadFailed) RaiseTransportError(event->failure);
        // The first reply taken is the answer; any request ahead of it is served in place.
        if (isReply(*event->block)) return event->block;
        Interpreter().InterpretBlock(event->block);   // the server's request, served before the wait goes on
    }
}

void TStreamedConnection::awaitSent()
{
    const std::shared_ptr<TTransportThread> thread = thread_;
    // Only a sent confirmation or a thread failure ends this wait.
    auto event = thread->Events().Take({TransportEvent::BlockSent, TransportEvent::ThreadFailed});
    if (event && event->kind == TransportEvent::ThreadFailed) RaiseTransportError(event->failure);
}

DataBlockRef TStreamedConnection::sendDirect(const DataBlockRef& block, bool waitForResult)
{
    const TransportRef transport = transport_;
    // Without a transport nothing is sent and no reply is returned.
    if (!transport) return nullptr;
    const std::int32_t context = transport->Send(block);
    // Nothing is read when nothing is awaited: a block read here (the reply an outer call waits
    // for, say) would be lost to the wait that needs it.
    if (!waitForResult) return nullptr;
    DataBlockRef received = transport->Receive(true, context);
    // A null receive ends the loop, and the caller gets null.
    while (received && !isReply(*received)) {
        Interpreter().InterpretBlock(received);
        received = transport->Receive(true, context);
    }
    return received;
}

void TStreamedConnection::serveArrived(const DataBlockRef& block)
{
    if (!isReply(*block)) Interpreter().InterpretBlock(block);   // a reply nobody awaits is dropped
}

void TStreamedConnection::ProcessEvents()
{
    if (const std::shared_ptr<TTransportThread> thread = thread_) {
        // Passing false makes Take return at once on an empty queue, so this drains only what is
        // there; BlockSent events are consumed and ignored.
        while (auto event = thread->Events().Take(
                   {TransportEvent::BlockArrived, TransportEvent::ThreadFailed, TransportEvent::BlockSent}, false)) {
            if (event->kind == TransportEvent::ThreadFailed) RaiseTransportError(event->failure);
            if (event->kind == TransportEvent::BlockArrived) serveArrived(event->block);
        }
    } else if (const TransportRef transport = transport_) {
        // Non-blocking reads serve each waiting block until none is left or the transport closes.
        while (transport->GetConnected())
            if (DataBlockRef block = transport->Receive(false, 0))
                serveArrived(block);
            else
                break;
    }
}

} // namespace kv
