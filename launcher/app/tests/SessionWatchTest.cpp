// The watch over a window's session: a lost connection ends the session once; any other failure,
// or a session that answers, leaves the window be.

#include "launcher/app/SessionWatch.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace kv::launcher {
namespace {

using namespace std::chrono_literals;

TEST(SessionWatch, OnlyALostConnectionEndsTheSessionAndOnlyOnce)
{
    int argc = 1;
    char name[] = "session-watch";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> application;
    if (!QCoreApplication::instance()) application = std::make_unique<QCoreApplication>(argc, argv);

    // Each probe answers the next failure of the list; an empty one is an answer.
    const std::vector<std::string> failures = {"", "No hay una sesión abierta del usuario en la empresa.", "",
                                               "Transport endpoint is not connected", "Broken pipe"};
    std::size_t probes = 0;
    int lost = 0;
    SessionWatch watch(
        [&] {
            const std::string failure = failures.at(std::min(probes++, failures.size() - 1));
            if (!failure.empty()) throw std::runtime_error(failure);
        },
        [&] { ++lost; }, 1ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lost > 0; }, 30000));
    EXPECT_EQ(probes, 4u) << "the session ended at the first lost connection, not before";
    // Stopped: no later probe runs, nor a second end.
    QTest::qWait(50);
    EXPECT_EQ(probes, 4u);
    EXPECT_EQ(lost, 1);
}

} // namespace
} // namespace kv::launcher
