#pragma once
// A stand-in for the session server's session object: it answers GetAccessInformation (by dispatch
// id) with the outputs and the VResult a test gives, and records what it was called with. The
// objects of one FakeSessionClass share its record, so a test sees every call and every object
// still alive, also across a socket.

#include "runtime/com/IDispatchObj.h"
#include "runtime/variant/Object.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kv::testing {

// What the object answers, under the operation's argument names.
struct AccessAnswer {
    std::string HlNumber = "000123/001";
    std::string UserName = "mlopez";
    std::string CompanyName = "Ferretería Núñez";
    std::string TerminalName = "CAJA-02";
    bool CDTalvo = true;
    std::string StrConnection = "Provider=SQLOLEDB;Data Source=db1;Initial Catalog=Nunez";
    std::string StrConnectionShape = "Provider=MSDataShape;Data Provider=SQLOLEDB;Data Source=db1";
    std::int32_t CompanyId = 42;
    std::int32_t UserID = 7;
    std::int32_t CantRegBuscar = 500;
    std::int32_t CantRegMultidim = 20000;
    std::int32_t TamReportes = 4096;
    bool IsAdmin = false;
    bool IsDomainAdmin = true;
    std::int32_t DomainId = 3;
    std::string CountryCode = "AR";
    Variant Value;   // the VResult
};

// What one call brought.
struct ReceivedCall {
    DispId id = DISPID_UNKNOWN;
    std::uint16_t kind = 0;
    std::size_t argumentCount = 0;
    std::string descriptor;                 // the first argument's text
    bool descriptorByValue = false;
    std::vector<VarTypeCode> outputTypes;   // arguments 2.. in the operation's order, flags included
};

class FakeSessionClass {
public:
    AccessAnswer answer;

    // A new object of the class.
    std::shared_ptr<IDispatchObj> create();

    std::vector<ReceivedCall> calls() const;
    int created() const { return created_; }
    int alive() const { return alive_; }

private:
    friend class FakeSessionObject;
    void record(ReceivedCall call);

    mutable std::mutex mutex_;
    std::vector<ReceivedCall> calls_;
    std::atomic<int> created_{0};
    std::atomic<int> alive_{0};
};

class FakeSessionObject : public IDispatchObj, public Object {
public:
    explicit FakeSessionObject(FakeSessionClass& owner);
    ~FakeSessionObject() override;

    std::string className() const override { return "FakeSessionObject"; }
    HResult GetIDsOfNames(std::string_view name, DispId& id) const noexcept override;
    HResult Invoke(DispId id, std::uint16_t kind, std::span<Variant> args, Variant* result,
                   ExcepInfo* excep) noexcept override;

private:
    FakeSessionClass& owner_;
};

} // namespace kv::testing
