#pragma once
// A data object over the system tests' installation (server/system/tests/data/installation.sql, on
// SQLite and on a throw-away PostgreSQL), with helpers that sign sessions on as the session object
// does and read the call results.

#include "server/objects/SessionPropertiesText.h"
#include "server/objects/TTalvoData.h"
#include "server/system/tests/SystemTestSupport.h"

#include "runtime/os/tests/TestSupport.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kv::objects::testing {

class TalvoDataTest : public system::testing::SystemTest {
protected:
    void SetUp() override;

    // A session record of this installation for a sign-on.
    recSessionProperties Record(std::int32_t domainId, const std::string& user, const std::string& company,
                                const std::string& terminal) const;
    // AddSession of the record with the given access, expecting success; the record as written back.
    recSessionProperties Added(recSessionProperties record, const Variant& talvo = Variant(),
                               const Variant& custom = Variant());
    // The session of the record in the data object's installation.
    system::TTD_Session* SessionOf(const recSessionProperties& record);

    // The error code, and the message and native message of a call's result (a line apart); 0 and
    // "" for success.
    static std::int32_t Code(const Variant& value);
    static std::string Message(const Variant& value);

    std::unique_ptr<TTalvoData> data_ = std::make_unique<TTalvoData>();

private:
    os::testing::ScopedEnv testData_{"KV_TEST_DATA", std::string(KV_SYSTEM_TEST_DATA)};
};

} // namespace kv::objects::testing
