// Test support: the Qt application that network and event objects need, made once on the main
// thread before any test runs. Linked as objects, so its registration is never dropped.

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>

namespace {

class QtCoreTestApplication : public ::testing::Environment {
public:
    void SetUp() override { app_ = std::make_unique<QCoreApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "kv_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new QtCoreTestApplication);

} // namespace
