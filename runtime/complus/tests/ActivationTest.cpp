#include "runtime/complus/ObjectContext.h"
#include "runtime/complus/ObjectHandle.h"
#include "runtime/complus/ObjectPool.h"
#include "runtime/complus/tests/RecordingObject.h"
#include "runtime/core/testing/TestThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kv {
namespace {

using testing::Failures;
using testing::Journal;
using testing::recorded;
using Entries = std::vector<std::string>;

// How a call ends decides whether the activation ends with it; an exception ends it as an abort,
// after the deactivation, and still reaches the caller. A call that sets no bit (a put) keeps the
// object live until the handle is released.
TEST(Activation, CallOutcomeDecidesWhenTheObjectIsDeactivatedAndDestroyed)
{
    struct Case {
        const char* name;
        std::function<void(ServerObject&)> body;
        bool throws;
        Entries afterCall;
        Entries afterRelease;
    };
    const std::vector<Case> cases{
        {"complete", [](ServerObject& o) { recorded(o).complete(); }, false,
         {"initialize #1", "activate #1", "complete #1", "deactivate #1", "destroy #1"}, {}},
        {"abort", [](ServerObject& o) { recorded(o).abort(); }, false,
         {"initialize #1", "activate #1", "abort #1", "deactivate aborted #1", "destroy #1"}, {}},
        {"throw", [](ServerObject& o) { recorded(o).fail(); }, true,
         {"initialize #1", "activate #1", "fail #1", "deactivate aborted #1", "destroy #1"}, {}},
        {"put", [](ServerObject& o) { recorded(o).put("x"); }, false,
         {"initialize #1", "activate #1", "put #1"}, {"deactivate #1", "destroy #1"}},
    };
    for (const auto& c : cases) {
        Journal journal;
        Failures failures;
        auto handle = std::make_unique<ObjectHandle>(testing::recordingFactory(journal, failures), nullptr, "HOST");
        if (c.throws)
            EXPECT_THROW(handle->call(c.body), std::runtime_error) << c.name;
        else
            handle->call(c.body);
        EXPECT_EQ(journal.take(), c.afterCall) << c.name;
        handle.reset();
        EXPECT_EQ(journal.take(), c.afterRelease) << c.name;
    }
}

// Values put through properties stay in the object until a method ends the activation; the next
// activation starts from a new object.
TEST(Activation, PutLastsUntilAMethodCompletes)
{
    Journal journal;
    Failures failures;
    ObjectHandle handle(testing::recordingFactory(journal, failures), nullptr, "HOST");
    std::string seen;
    handle.call([](ServerObject& o) { recorded(o).put("Empresa 1"); });
    handle.call([](ServerObject& o) { recorded(o).put(recorded(o).serial() == 1 ? "Empresa 2" : "?"); });
    handle.call([&](ServerObject& o) { seen = recorded(o).complete(); });
    EXPECT_EQ(seen, "Empresa 2");
    EXPECT_FALSE(handle.isActive());

    handle.call([&](ServerObject& o) { seen = recorded(o).complete(); });
    EXPECT_EQ(seen, "");
    EXPECT_EQ(journal.made, 2);
}

class ContextProbe : public ServerObject {
public:
    void Activate() override { duringActivate = ObjectContext::Current() != nullptr; }
    bool duringActivate = false;
};

// The context is current only while the runtime drives the object, carries what the host proved
// about the caller, and is gone again when the call returns, also after a failure.
TEST(Activation, ContextIsCurrentOnlyDuringTheCall)
{
    ObjectHandle handle([] { return std::make_unique<ContextProbe>(); }, nullptr, "SERVIDOR1");
    CallerInfo caller;
    caller.identities = {"DOM\\ana", "DOM\\svc", "", ""};
    caller.trusted = true;

    EXPECT_EQ(ObjectContext::Current(), nullptr);
    handle.call(caller, [](ServerObject& o) {
        const ObjectContext* context = ObjectContext::Current();
        ASSERT_NE(context, nullptr);
        EXPECT_TRUE(dynamic_cast<ContextProbe&>(o).duringActivate);
        EXPECT_EQ(context->ComputerName(), "SERVIDOR1");
        EXPECT_EQ(context->CallerIdentity(0), "DOM\\ana");
        EXPECT_EQ(context->CallerIdentity(1), "DOM\\svc");
        EXPECT_EQ(context->CallerIdentity(2), "");
        EXPECT_EQ(context->CallerIdentity(9), "");
        EXPECT_TRUE(context->IsTrusted());
        EXPECT_FALSE(context->IsForwarded());
        EXPECT_FALSE(context->IsDone());
    });
    EXPECT_EQ(ObjectContext::Current(), nullptr);

    // The next call of the same activation sees its own caller, not the previous one.
    EXPECT_THROW(handle.call([](ServerObject&) {
        EXPECT_EQ(ObjectContext::Current()->CallerIdentity(0), "");
        EXPECT_FALSE(ObjectContext::Current()->IsTrusted());
        throw std::runtime_error("call failed");
    }),
                 std::runtime_error);
    EXPECT_EQ(ObjectContext::Current(), nullptr);
}

// The object of an ended activation is destroyed on the thread that made the call.
TEST(Activation, ObjectIsDestroyedOnTheCallingThread)
{
    Journal journal;
    Failures failures;
    ObjectHandle handle(testing::recordingFactory(journal, failures), nullptr, "HOST");
    std::thread::id caller;
    std::thread worker = TestThread([&] {
        caller = std::this_thread::get_id();
        handle.call([](ServerObject& o) { recorded(o).complete(); });
    });
    worker.join();
    EXPECT_EQ(journal.destroyedOn, caller);
}

// Calls on one handle never overlap, whatever thread they come from.
TEST(Activation, CallsOnOneHandleAreSerialised)
{
    Journal journal;
    Failures failures;
    ObjectHandle handle(testing::recordingFactory(journal, failures), nullptr, "HOST");
    std::atomic<int> inside{0}, overlaps{0};
    auto work = [&] {
        for (int i = 0; i < 200; ++i) {
            handle.call([&](ServerObject& o) {
                if (inside.fetch_add(1) != 0) ++overlaps;
                if (i % 2) recorded(o).complete();
                inside.fetch_sub(1);
            });
        }
    };
    std::thread a = TestThread(work), b = TestThread(work);
    a.join();
    b.join();
    EXPECT_EQ(overlaps.load(), 0);
}

} // namespace
} // namespace kv
