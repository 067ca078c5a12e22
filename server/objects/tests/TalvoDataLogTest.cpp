// The data object's failures that end no call are written as failures (#FALLA), with the
// exception: a shared-property manager that cannot be asked when the object starts, and an
// installation whose reload fails while every installation is refreshed (the others go on).

#include "server/objects/tests/TalvoDataTestSupport.h"

#include "runtime/core/Exceptions.h"
#include "runtime/core/testing/TestThread.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace kv::objects::testing {
namespace {

namespace fs = std::filesystem;

class DataLog : public TalvoDataTest {
protected:
    // Every kind of line reaches the text log.
    void SetUp() override
    {
        std::ofstream(common() / "Log.Ini", std::ios::binary)
            << "[GLOBAL]\r\nArchivo_Texto_Nivel=4095\r\nArchivo_Texto_Directorio=" << (root() / "Logs").string()
            << "\r\n";
        TalvoDataTest::SetUp();
    }

    // Each step runs on a thread of its own, whose logger is made for it and reads the Log.Ini above.
    template <class Body>
    static void OnNewThread(Body body)
    {
        TestThread(std::move(body)).join();
    }

    std::string LogText() const
    {
        std::string all;
        if (!fs::exists(root() / "Logs")) return all;
        for (const auto& entry : fs::recursive_directory_iterator(root() / "Logs"))
            if (entry.path().extension() == ".log") {
                std::ifstream in(entry.path(), std::ios::binary);
                all += std::string(std::istreambuf_iterator<char>(in), {});
            }
        return all;
    }
};

// The whole line of the log holding `text`; "" when none.
std::string LineHolding(const std::string& log, const std::string& text)
{
    const std::size_t at = log.find(text);
    if (at == std::string::npos) return "";
    const std::size_t start = log.rfind('\n', at);
    const std::size_t begin = start == std::string::npos ? 0 : start + 1;
    return log.substr(begin, log.find('\r', at) - begin);
}

// A data object whose shared-property manager cannot be asked.
class ManagerDown final : public TTalvoData {
protected:
    void ProbeSharedProperties() override { throw Exception("gestor de propiedades detenido"); }
};

TEST_P(DataLog, FailuresThatEndNoCallAreWrittenAsFailures)
{
    OnNewThread([] { ManagerDown().Initialize(); });
    const std::string initialize = LineHolding(LogText(), "TTalvoData.Initialize(Excepción: ");
    EXPECT_THAT(initialize, ::testing::HasSubstr("| #FALLA | "));
    EXPECT_THAT(initialize, ::testing::HasSubstr("gestor de propiedades detenido"));

    // The cache is built first; then the installation's dictionary can no longer be read whole.
    Variant rs, value;
    data_->GetPropertyValue(key_, spSystemVersion, rs, value);
    ASSERT_EQ(Message(value), "");
    Execute("ALTER TABLE FuenteActualizacion RENAME TO FuenteVieja");
    OnNewThread([&] { data_->Refresh(reAll, "", value); });
    EXPECT_EQ(Message(value), "") << "a failing installation does not fail the refresh of all";
    Execute("ALTER TABLE FuenteVieja RENAME TO FuenteActualizacion");
    EXPECT_THAT(LineHolding(LogText(), "TD_System_Refresh(Excepción: "), ::testing::HasSubstr("| #FALLA | "));
}

// The log lines do not depend on the backend: SQLite is enough.
INSTANTIATE_TEST_SUITE_P(Sqlite, DataLog, ::testing::Values(DatabaseType::SQLITE),
                         [](const ::testing::TestParamInfo<DatabaseType>&) { return std::string("Sqlite"); });

} // namespace
} // namespace kv::objects::testing
