// The server library loaded at run time shares this program's platform state: a program linked
// with its definitions exported (as vostreld is) binds the library's references to them. Were it
// not so, the library's objects would see their own host mode and thread loggers and end their
// activations on a context nobody reads.

#include "platform/log/TLogFile.h"
#include "runtime/com/IDispatchObj.h"
#include "runtime/core/testing/TestThread.h"
#include "runtime/variant/Variant.h"
#include "server/host/HostedClasses.h"
#include "server/host/tests/HostTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace kv::host::testing {
namespace {

TEST(LibraryBinding, ObjectsOfTheLoadedLibrarySeeTheHostsStateAndContext)
{
    kv::testing::TempFolder root;
    ::setenv("KOVEX_ROOT", root.path().c_str(), 1);
    SetServerHostMode(true);
    {
        HostedClasses classes = LoadHostedClasses(KV_VOSTREL_LIBRARY, "SRV1");
        ASSERT_TRUE(classes.host->isRegistered("Vostrel.TalvoSession"));
        ASSERT_TRUE(classes.host->isRegistered("Vostrel.TalvoData"));
        EXPECT_EQ(classes.creatable.size(), 1u);   // the session only

        bool threadHasLogger = false;
        bool activeAfterCall = true;
        Variant value;
        std::thread worker = kv::TestThread([&] {
            auto handle = classes.host->createHandle("Vostrel.TalvoSession");
            handle->call([&](ServerObject& object) {
                std::array args{Variant::reference(value)};
                dynamic_cast<IDispatchObj&>(object).Invoke(15, DISPATCH_METHOD, args, nullptr, nullptr);
                // In host mode this program's LogFile() answers the logger the object installed
                // for the thread while it runs.
                try {
                    LogFile();
                    threadHasLogger = true;
                } catch (...) {
                }
            });
            // The session's SetComplete reached the context this program's handle made.
            activeAfterCall = handle->isActive();
        });
        worker.join();
        EXPECT_EQ(value.toBool(), true);
        EXPECT_FALSE(activeAfterCall);
        EXPECT_TRUE(threadHasLogger);
    }
    SetServerHostMode(false);
    ::unsetenv("KOVEX_ROOT");
}

} // namespace
} // namespace kv::host::testing
