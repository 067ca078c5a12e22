/*
 * A test double of the session server's session object. FakeSessionClass makes objects that count
 * how many were created and how many are still alive. Each object records every Invoke in its
 * class under a mutex, then answers GetAccessInformation from the class's `answer` by writing
 * through the by-reference arguments. Tests read the recorded calls back with calls().
 */
#include "platform/session/tests/FakeSessionObject.h"

#include "platform/session/SessionObjectSource.h"
#include "runtime/text/Text.h"

namespace kv::testing {

namespace {

// The descriptor plus eighteen outputs, the last of them the VResult.
constexpr std::size_t ArgumentCount = 19;

// The outputs in the operation's order, from its second argument on; the permissions (11th
// argument) come back untouched.
std::vector<Variant> outputsOf(const AccessAnswer& a)
{
    // Index 9, the permissions slot, is Empty; the final entry is the VResult from the answer.
    return {Variant(a.HlNumber), Variant(a.UserName), Variant(a.CompanyName), Variant(a.TerminalName),
            Variant(a.CDTalvo), Variant(a.StrConnection), Variant(a.StrConnectionShape), Variant(a.CompanyId),
            Variant(a.UserID), Variant(), Variant(a.CantRegBuscar), Variant(a.CantRegMultidim),
            Variant(a.TamReportes), Variant(a.IsAdmin), Variant(a.IsDomainAdmin), Variant(a.DomainId),
            Variant(a.CountryCode), a.Value};
}

} // namespace

std::shared_ptr<IDispatchObj> FakeSessionClass::create()
{
    return std::make_shared<FakeSessionObject>(*this);
}

std::vector<ReceivedCall> FakeSessionClass::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

void FakeSessionClass::record(ReceivedCall call)
{
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

FakeSessionObject::FakeSessionObject(FakeSessionClass& owner) : owner_(owner)
{
    ++owner_.created_;
    ++owner_.alive_;
}

FakeSessionObject::~FakeSessionObject()
{
    --owner_.alive_;
}

HResult FakeSessionObject::GetIDsOfNames(std::string_view name, DispId& id) const noexcept
{
    // The name matches regardless of case.
    id = text::equalsIgnoreCase(name, GetAccessInformationName) ? GetAccessInformationDispId : DISPID_UNKNOWN;
    return id == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK;
}

HResult FakeSessionObject::Invoke(DispId id, std::uint16_t kind, std::span<Variant> args, Variant*,
                                  ExcepInfo* excep) noexcept
{
    try {
        // Recorded before the id and count are checked, so tests also see calls that are refused.
        ReceivedCall call{id, kind, args.size(), {}, false, {}};
        // The wire's order: the last argument first.
        const auto natural = [&](std::size_t i) -> Variant& { return args[args.size() - 1 - i]; };
        if (!args.empty()) {
            // Records whether the caller passed the descriptor by value; deref reads it either
            // way.
            call.descriptorByValue = !natural(0).isByRef();
            call.descriptor = natural(0).deref().toString();
        }
        for (std::size_t i = 1; i < args.size(); ++i) call.outputTypes.push_back(natural(i).type());
        owner_.record(call);
        if (id != GetAccessInformationDispId || args.size() != ArgumentCount) return DISP_E_MEMBERNOTFOUND;

        const std::vector<Variant> outputs = outputsOf(owner_.answer);
        for (std::size_t i = 1; i < ArgumentCount; ++i)
            if (natural(i).isByRef()) natural(i).writeThrough(outputs[i - 1]);
        return S_OK;
    } catch (const std::exception& e) {
        if (excep) *excep = ExcepInfo{"FakeSessionObject", e.what(), DISP_E_EXCEPTION};
        return DISP_E_EXCEPTION;
    }
}

} // namespace kv::testing
