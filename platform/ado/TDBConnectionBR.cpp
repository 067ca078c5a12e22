/*
 * Connects the server database connection and sets its session up, or just closes it. With the
 * default session string wanted and the connection closed, the string is fetched from the
 * BatchApplier and checked before Open. The two session settings then run on every connecting
 * call. A failed check throws before Open, so the connection stays closed.
 */
#include "platform/ado/TDBConnectionBR.h"

#include "platform/except/ETalvo.h"
#include "platform/sql/InstallDialect.h"
#include "runtime/text/Text.h"

namespace kv::ado {

namespace {
constexpr std::int32_t kNoBatchApplier = 1135;
constexpr std::int32_t kNoConnectionString = 1136;
// Run in this order after every successful connect.
constexpr const char* kSessionSettings[] = {"Set DateFormat dmy", "Set LOCK_TIMEOUT 30000"};
} // namespace

TDBConnectionBR::TDBConnectionBR(std::string name, DatabaseType type) : name_(std::move(name)), connection_(type)
{
    kv::sql::installDialect(connection_);
}

void TDBConnectionBR::CheckBatchApplier() const
{
    if (!batchApplier_) throw ETalvo("BatchApplier", "Apply", kNoBatchApplier, name_);
}

void TDBConnectionBR::CheckConnectionString() const
{
    if (kv::text::trim(connection_.ConnectionString()).empty())
        throw ETalvo("Connection", "CheckConnectionString", kNoConnectionString, name_);
}

void TDBConnectionBR::SetConnected(bool value)
{
    if (!value) {
        connection_.Close();
        return;
    }
    // Only a closed connection asks the BatchApplier, so a second connecting call keeps the
    // current string and does not ask again.
    if (defaultStrConnection_ && !Connected()) {
        CheckBatchApplier();
        std::string text;
        Variant vresult;
        batchApplier_->GetCurrentConnectionString(isShape_, text, vresult);
        connection_.setConnectionString(std::move(text));
        CheckConnectionString();
    }
    if (!Connected()) connection_.Open();
    // The settings run in array order on every call with true, including when the connection was
    // already open.
    for (const char* setting : kSessionSettings) connection_.Execute(setting);
}

} // namespace kv::ado
