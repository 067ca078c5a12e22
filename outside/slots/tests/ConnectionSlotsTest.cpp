// Who gives way to a newcomer when the slots of a scope are full, on a manual clock.

#include "outside/slots/ConnectionSlots.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace kv::admission {
namespace {

using namespace std::chrono_literals;
using Stage = ConnectionSlots::Stage;
using Time = ConnectionSlots::Clock::time_point;

constexpr std::uint32_t kA = 0x7f000001, kB = 0x7f000002;

struct Held {
    ConnectionSlots::Id id;
    std::uint32_t address;
    Stage stage;
    int admittedAt, stageAt;   // milliseconds on the manual clock
};

Time At(int ms) { return Time{} + std::chrono::milliseconds(ms); }

// Connections held at a time; the newcomer (id 99) comes at 10 s.
std::optional<std::vector<ConnectionSlots::Id>> Newcomer(int total, int perAddress, const std::vector<Held>& held,
                                                         std::uint32_t from)
{
    ConnectionSlots slots(total, perAddress);
    for (const Held& h : held) {
        EXPECT_TRUE(slots.admit(h.id, h.address, At(h.admittedAt)).has_value()) << "fixture " << h.id;
        slots.setStage(h.id, h.stage, At(h.stageAt));
    }
    return slots.admit(99, from, At(10000));
}

TEST(ConnectionSlots, ANewcomerToAFullScopePushesOutTheIdleLongestElseTheLongestIncoming)
{
    using Ids = std::vector<ConnectionSlots::Id>;
    struct Case {
        const char* what;
        int total, perAddress;
        std::vector<Held> held;
        std::uint32_t from;
        std::optional<Ids> pushedOut;
    };
    const std::vector<Case> cases{
        {"room left", 3, 3, {{1, kA, Stage::Incoming, 0, 0}, {2, kA, Stage::Incoming, 1, 1}}, kA, Ids{}},
        {"idle before incoming, however young",
         2, 2, {{1, kA, Stage::Incoming, 0, 0}, {2, kA, Stage::Idle, 1, 9000}}, kA, Ids{2}},
        {"the idle longest", 3, 3,
         {{1, kA, Stage::Idle, 0, 5000}, {2, kA, Stage::Idle, 1, 4000}, {3, kA, Stage::Incoming, 2, 2}}, kA, Ids{2}},
        // A request only milliseconds old gives way too: a peer replacing its own connections before
        // some age must never keep every slot.
        {"incoming longest, however young", 2, 2,
         {{1, kA, Stage::Incoming, 9990, 9990}, {2, kA, Stage::Incoming, 9995, 9995}}, kA, Ids{1}},
        {"a request's first byte keeps the time of its admission", 2, 2,
         {{1, kA, Stage::Incoming, 100, 9000}, {2, kA, Stage::Incoming, 200, 200}}, kA, Ids{1}},
        {"ties go by admission", 2, 2,
         {{5, kA, Stage::Incoming, 300, 300}, {4, kA, Stage::Incoming, 300, 300}}, kA, Ids{5}},
        {"answers are never cut", 2, 2,
         {{1, kA, Stage::Answering, 0, 0}, {2, kA, Stage::Answering, 1, 1}}, kA, std::nullopt},
        {"the address's own scope first", 4, 2,
         {{1, kB, Stage::Incoming, 0, 0}, {2, kA, Stage::Incoming, 1, 1}, {3, kA, Stage::Incoming, 2, 2}}, kA, Ids{2}},
        {"another address finds room in its scope and the whole", 4, 2,
         {{1, kB, Stage::Incoming, 0, 0}, {2, kA, Stage::Incoming, 1, 1}, {3, kA, Stage::Incoming, 2, 2}}, kB, Ids{}},
        {"the whole full: the longest incoming of any address", 3, 3,
         {{1, kB, Stage::Incoming, 0, 0}, {2, kA, Stage::Incoming, 1, 1}, {3, kA, Stage::Incoming, 2, 2}}, kA, Ids{1}},
        {"the address full of answers: refused, nobody pushed out", 4, 2,
         {{1, kB, Stage::Idle, 0, 0}, {2, kA, Stage::Answering, 1, 1}, {3, kA, Stage::Answering, 2, 2}}, kA,
         std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Newcomer(c.total, c.perAddress, c.held, c.from), c.pushedOut) << c.what;
}

// A connection pushed out is no longer held: the server's late word about it changes nothing, and
// the slot it left serves the next newcomer; a refused newcomer takes no slot.
TEST(ConnectionSlots, WhatIsPushedOutOrRefusedHoldsNoSlot)
{
    ConnectionSlots slots(2, 2);
    ASSERT_TRUE(slots.admit(1, kA, At(0)));
    ASSERT_TRUE(slots.admit(2, kA, At(1)));
    slots.setStage(2, Stage::Answering, At(2));
    EXPECT_EQ(slots.admit(3, kA, At(3)), std::vector<ConnectionSlots::Id>{1});
    slots.setStage(1, Stage::Idle, At(4));   // the pushed-out connection's thread, late
    EXPECT_FALSE(slots.holds(1));
    slots.setStage(3, Stage::Answering, At(5));
    EXPECT_EQ(slots.admit(4, kA, At(6)), std::nullopt);
    EXPECT_FALSE(slots.holds(4));
    slots.remove(2);
    EXPECT_EQ(slots.admit(4, kA, At(7)), std::vector<ConnectionSlots::Id>{});
    EXPECT_EQ(slots.ids(), (std::vector<ConnectionSlots::Id>{3, 4}));
    // A kept-alive connection's next request counts from its own first byte, not from admission.
    slots.setStage(3, Stage::Idle, At(8));
    slots.setStage(3, Stage::Incoming, At(20));
    EXPECT_EQ(slots.admit(5, kA, At(21)), std::vector<ConnectionSlots::Id>{4});
}

} // namespace
} // namespace kv::admission
