// The places of calls that wait on other servers, shared among the sources of the calls; the log
// line of a refusal, once per run of refusals.

#include "server/host/PeerCallShare.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv::host {
namespace {

using Places = std::vector<std::unique_ptr<PeerCallShare::Place>>;

// Places taken for `source` until one is refused; answers how many it got.
std::size_t TakeAll(PeerCallShare& share, const std::string& source, Places& held)
{
    for (;;) {
        try {
            held.push_back(std::make_unique<PeerCallShare::Place>(share.take(source)));
        } catch (const ERemoteActivationError&) {
            return held.size();
        }
    }
}

// One source flooding takes at most half the places (rounded up), however many it asks for; a
// second source still finds a place, a third too while any is free, and once the flood's places
// go, the second source may take its own half of them.
TEST(PeerCallShare, OneSourceHoldsAtMostHalfThePlaces)
{
    struct Case { std::size_t places, flood; };
    for (const Case& c : std::vector<Case>{{1, 1}, {2, 1}, {3, 2}, {4, 2}, {8, 4}, {0, 0}}) {
        auto share = std::make_shared<PeerCallShare>(c.places, [](const std::string&) {});
        Places flood, other;
        EXPECT_EQ(TakeAll(*share, "cuenta 65534", flood), c.flood) << c.places;
        if (c.places < 2) continue;
        ASSERT_NO_THROW(other.push_back(std::make_unique<PeerCallShare::Place>(share->take("cuenta 1000")))) << c.places;
        flood.clear();
        other.clear();
        EXPECT_EQ(TakeAll(*share, "cuenta 1000", other), c.flood) << c.places << ": the flood's places came back";
    }
}

// A run of refusals writes one line; a place given back arms the line again for the next run.
TEST(PeerCallShare, AFreedPlaceArmsTheRefusalsLogLineAgain)
{
    std::vector<std::string> lines;
    auto share = std::make_shared<PeerCallShare>(1, [&](const std::string& line) { lines.push_back(line); });
    std::optional<PeerCallShare::Place> held(std::in_place, share->take("10.0.0.1"));
    for (int i = 0; i < 3; ++i) EXPECT_THROW(share->take("10.0.0.2"), ERemoteActivationError);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(kPeerShareFull), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("rechazada: 10.0.0.2"), std::string::npos) << lines[0];

    held.reset();
    held.emplace(share->take("10.0.0.2"));
    for (int i = 0; i < 3; ++i) EXPECT_THROW(share->take("10.0.0.1"), ERemoteActivationError);
    EXPECT_EQ(lines.size(), 2u) << "the freed place armed the line again";
}

} // namespace
} // namespace kv::host
