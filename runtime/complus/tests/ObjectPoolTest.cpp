#include "runtime/complus/ComPlusErrors.h"
#include "runtime/complus/ObjectHandle.h"
#include "runtime/complus/ObjectPool.h"
#include "runtime/complus/tests/RecordingObject.h"
#include "runtime/core/testing/TestThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

namespace kv {
namespace {

using namespace std::chrono_literals;
using testing::Failures;
using testing::Journal;
using testing::recorded;

struct PooledClass {
    Journal journal;
    Failures failures;
    std::shared_ptr<ObjectPool> pool;

    explicit PooledClass(std::chrono::milliseconds timeout = 2000ms, bool poolable = true)
        : pool(std::make_shared<ObjectPool>("Datos", testing::recordingFactory(journal, failures, poolable), 1, timeout))
    {
    }
    std::unique_ptr<ObjectHandle> handle() { return std::make_unique<ObjectHandle>(nullptr, pool, "HOST"); }
};

// A pooled object is initialised once and comes back to every caller as the same instance with the
// state it built (a cache), across activations and handles.
TEST(ObjectPool, PooledObjectKeepsItsStateAcrossCalls)
{
    PooledClass cls;
    const testing::RecordingObject* first = nullptr;
    for (int i = 0; i < 3; ++i) {
        cls.handle()->call([&](ServerObject& o) {
            auto& object = recorded(o);
            if (!first) first = &object;
            EXPECT_EQ(&object, first);
            EXPECT_EQ(object.calls++, i);
            object.complete();
        });
    }
    EXPECT_EQ(cls.journal.made, 1);
    EXPECT_EQ(cls.pool->idleCount(), 1u);
    EXPECT_EQ(std::count(cls.journal.entries.begin(), cls.journal.entries.end(), "initialize #1"), 1);
    EXPECT_EQ(std::count(cls.journal.entries.begin(), cls.journal.entries.end(), "activate #1"), 3);
}

// Releasing a handle whose object is live (after a put) deactivates it into the pool.
TEST(ObjectPool, ReleasedHandleReturnsItsLiveObject)
{
    PooledClass cls;
    auto handle = cls.handle();
    handle->call([](ServerObject& o) { recorded(o).put("x"); });
    EXPECT_EQ(cls.pool->idleCount(), 0u);
    handle.reset();
    EXPECT_EQ(cls.pool->idleCount(), 1u);
    EXPECT_EQ(cls.journal.take().back(), "deactivate #1");
}

// An object that answers it cannot be pooled is destroyed and frees its place.
TEST(ObjectPool, UnpoolableObjectIsDestroyedAndFreesItsPlace)
{
    PooledClass cls(2000ms, false);
    cls.handle()->call([](ServerObject& o) { recorded(o).complete(); });
    cls.handle()->call([](ServerObject& o) { recorded(o).complete(); });
    EXPECT_EQ(cls.journal.made, 2);
    EXPECT_EQ(cls.pool->liveCount(), 0u);
}

// With one object, a second caller waits while the first holds it and goes on with the same
// object once the first activation ends.
TEST(ObjectPool, SecondCallerWaitsForTheOnlyObject)
{
    PooledClass cls(30s);   // far beyond any wait here: the holder lets go once the caller waits
    auto holder = cls.handle();
    holder->call([](ServerObject& o) { recorded(o).put("held"); });

    std::atomic<bool> served{false};
    int servedSerial = 0;
    std::thread second = TestThread([&] {
        cls.handle()->call([&](ServerObject& o) {
            servedSerial = recorded(o).serial();
            recorded(o).complete();
        });
        served = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (cls.pool->waitingCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(cls.pool->waitingCount(), 1u) << "the second caller never waited";
    EXPECT_FALSE(served.load());
    holder->call([](ServerObject& o) { recorded(o).complete(); });
    second.join();
    EXPECT_TRUE(served.load());
    EXPECT_EQ(servedSerial, 1);
    EXPECT_EQ(cls.journal.made, 1);
}

// A caller that waits longer than the pool's time-out gets a clear error and nothing changes.
TEST(ObjectPool, WaitPastTheTimeOutFailsClearly)
{
    PooledClass cls(50ms);
    auto holder = cls.handle();
    holder->call([](ServerObject& o) { recorded(o).put("held"); });

    std::string message;
    std::thread second = TestThread([&] {
        try {
            cls.handle()->call([](ServerObject& o) { recorded(o).complete(); });
        } catch (const EObjectPoolTimeout& e) {
            message = e.Message();
        }
    });
    second.join();
    EXPECT_EQ(message, "Object pool Datos: no object became free within 50 ms (all 1 in use)");
    EXPECT_TRUE(holder->isActive());
    EXPECT_EQ(cls.pool->liveCount(), 1u);
}

// An object whose Initialize or Activate fails is destroyed: the pool holds nothing half-made and
// the next caller gets a fresh object.
TEST(ObjectPool, FailedStartLeavesNothingInThePool)
{
    struct Case {
        const char* name;
        Failures failures;
    };
    for (const auto& c : {Case{"initialize", {1, 0}}, Case{"activate", {0, 1}}}) {
        PooledClass cls(50ms);
        cls.failures = c.failures;
        auto handle = cls.handle();
        EXPECT_THROW(handle->call([](ServerObject& o) { recorded(o).complete(); }), std::runtime_error) << c.name;
        EXPECT_FALSE(handle->isActive()) << c.name;
        EXPECT_EQ(cls.pool->idleCount(), 0u) << c.name;
        EXPECT_EQ(cls.pool->liveCount(), 0u) << c.name;
        EXPECT_EQ(cls.journal.take().back(), "destroy #1") << c.name;

        int servedSerial = 0;
        handle->call([&](ServerObject& o) {
            servedSerial = recorded(o).serial();
            recorded(o).complete();
        });
        EXPECT_EQ(servedSerial, 2) << c.name;
    }
}

// A pooled object whose later activation fails is not given back either.
TEST(ObjectPool, IdleObjectThatFailsToActivateIsDropped)
{
    PooledClass cls(50ms);
    cls.handle()->call([](ServerObject& o) { recorded(o).complete(); });
    ASSERT_EQ(cls.pool->idleCount(), 1u);
    cls.failures.activate = 1;
    EXPECT_THROW(cls.handle()->call([](ServerObject& o) { recorded(o).complete(); }), std::runtime_error);
    EXPECT_EQ(cls.pool->idleCount(), 0u);
    EXPECT_EQ(cls.pool->liveCount(), 0u);
}

TEST(ObjectPool, SizeZeroIsRefused)
{
    Journal journal;
    Failures failures;
    EXPECT_THROW(ObjectPool("Datos", testing::recordingFactory(journal, failures), 0, 10ms), EComPlusError);
}

} // namespace
} // namespace kv
