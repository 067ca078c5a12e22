#pragma once
// The platform's ADO command. While it is connected for an operation its command text is the text
// the data-shaping rewriter made of it (TFixAdoShape: EXISTS restrictions on child selects, keywords
// in upper case, strings in single quotes); outside an operation it reads as written.
// ExecuteToRecordset runs the command into a disconnected client-side recordset that outlives the
// connection, limited to MaxRecords rows, optionally with the join-order hint on every braced select.
// SHAPE texts run through the data-shaping executor, everything else through a Command; both pass
// the connection's statement rewriter (the dialect pass).
//
// The written text comes back on every path, failures included. A text the rewriter could not
// rewrite is never executed.

#include "runtime/data/Recordset.h"
#include "runtime/variant/Variant.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {
class Connection;
}

namespace kv::ado {

class TCommandBR {
public:
    TCommandBR() = default;
    explicit TCommandBR(Connection& connection, std::string commandText = {});

    Connection* ActiveConnection() const noexcept { return connection_; }
    void setActiveConnection(Connection* connection) noexcept { connection_ = connection; }
    const std::string& CommandText() const noexcept { return commandText_; }
    void setCommandText(std::string text) { commandText_ = std::move(text); }
    std::vector<Variant>& Parameters() noexcept { return parameters_; }
    std::int32_t CommandTimeout() const noexcept { return commandTimeout_; }
    void setCommandTimeout(std::int32_t seconds);   // EDatabaseError when negative

    // Rewrite the text while connected (true from construction).
    bool FixAdoShape() const noexcept { return fixAdoShape_; }
    void setFixAdoShape(bool value) noexcept { fixAdoShape_ = value; }
    // Rows of the recordset ExecuteToRecordset answers, at most (0 = all).
    std::int32_t MaxRecords() const noexcept { return maxRecords_; }
    void setMaxRecords(std::int32_t value);         // EDatabaseError when negative
    // Adds " Option(Force ORDER) " in front of every "}" of the executed text.
    bool ForceOrder() const noexcept { return forceOrder_; }
    void setForceOrder(bool value) noexcept { forceOrder_ = value; }

    // Connects (opening the connection when it is closed) or disconnects the command for an
    // operation; with FixAdoShape the rewritten text is in place exactly in between.
    void SetConnectionFlag(bool connecting);
    bool Connected() const noexcept { return connected_; }

    // A new disconnected recordset (a dispatch variant) with the rows of the command.
    // EDatabaseError "CommandText does not return a result set" for a statement without rows.
    Variant ExecuteToRecordset();

private:
    RecordsetRef Run(const std::string& text);

    Connection* connection_ = nullptr;
    std::string commandText_;
    std::string writtenText_;   // the text as written, while the rewritten one is in place
    std::vector<Variant> parameters_;
    std::int32_t commandTimeout_ = 30;
    bool fixAdoShape_ = true;
    std::int32_t maxRecords_ = 0;
    bool forceOrder_ = false;
    bool connected_ = false;
    bool textKept_ = false;
};

// The text with " Option(Force ORDER) " put in front of every "}" token (braces inside string
// literals are left alone); the rest byte for byte.
std::string WithForceOrderHint(std::string_view text);

} // namespace kv::ado
