/*
 * Runs a command's text against a connection and hands back an open recordset wrapped in a
 * Variant. ExecuteToRecordset brackets each run with SetConnectionFlag. Connecting opens the
 * connection if needed and, when fixAdoShape_ is set, swaps in the rewritten data-shaping text
 * while keeping the written text. Disconnecting puts the written text back, also when the run
 * throws. Run sends shape commands to the shape executor and any other text to a plain Command
 * with the same timeout, record limit and parameters.
 */
#include "platform/ado/TCommandBR.h"

#include "platform/shape/ShapeExecutor.h"
#include "platform/sql/TFixAdoShape.h"
#include "platform/sql/TScannerSQL.h"
#include "runtime/core/Exceptions.h"
#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/Connection.h"

namespace kv::ado {

namespace {
// The database errors of the command, as the component library words them.
constexpr const char* kMissingConnection = "Missing Connection or ConnectionString";
constexpr const char* kNoResultSet = "CommandText does not return a result set";
constexpr const char* kNotRewritten = "The command text could not be rewritten for data shaping and was not executed";

// The scanner reports "?" as an Error token, so those tokens are the ones counted; "a = ? and b =
// ?" gives 2.
std::size_t PlaceholderCount(const std::string& text)
{
    kv::sql::TScannerSQL scanner{text};
    scanner.Scan();
    std::size_t count = 0;
    for (const kv::sql::TToken& token : scanner.Tokens())
        if (token.Kind == kv::sql::TokenKind::Error && token.Text == "?") ++count;
    return count;
}

} // namespace

TCommandBR::TCommandBR(Connection& connection, std::string commandText)
    : connection_(&connection), commandText_(std::move(commandText))
{
}

void TCommandBR::setCommandTimeout(std::int32_t seconds)
{
    // Zero is accepted; only negative values are refused. The value applies from the next run.
    if (seconds < 0) throw EDatabaseError("CommandTimeout cannot be negative");
    commandTimeout_ = seconds;
}

void TCommandBR::setMaxRecords(std::int32_t value)
{
    if (value < 0) throw EDatabaseError("MaxRecords cannot be negative");
    maxRecords_ = value;
}

void TCommandBR::SetConnectionFlag(bool connecting)
{
    // A call that asks for the current state does nothing, so the written text is saved once and
    // restored once.
    if (connecting == connected_) return;
    if (connecting) {
        if (!connection_) throw EDatabaseError(kMissingConnection);
        // The connection is opened here if needed, but disconnecting never closes it.
        if (connection_->State() != adStateOpen) connection_->Open();
        if (fixAdoShape_) {
            writtenText_ = commandText_;
            commandText_ = kv::sql::TFixAdoShape::FixShape(writtenText_);
            // textKept_ records that writtenText_ now holds the text to restore.
            textKept_ = true;
        }
        connected_ = true;
    } else {
        // Restored only if it was swapped, so a command without the rewrite keeps its text as it
        // is.
        if (textKept_) commandText_ = std::move(writtenText_);
        writtenText_.clear();
        textKept_ = false;
        connected_ = false;
    }
}

Variant TCommandBR::ExecuteToRecordset()
{
    if (!connection_) throw EDatabaseError(kMissingConnection);
    SetConnectionFlag(true);
    RecordsetRef rows;
    try {
        // The rewriter answers an empty text when it cannot rewrite; running it would reach the
        // database as an empty command.
        if (textKept_ && commandText_.empty() && !writtenText_.empty()) throw EDatabaseError(kNotRewritten);
        // The restriction repeats the parent's tail, "?" included, in every child; the values would
        // then no longer bind by position. The executor relates child rows in memory, so the text as
        // written gives the same rows.
        const std::string& text =
            textKept_ && PlaceholderCount(commandText_) != PlaceholderCount(writtenText_) ? writtenText_ : commandText_;
        // The hint is added after the text is chosen, so it applies to either one.
        rows = Run(forceOrder_ ? WithForceOrderHint(text) : text);
        // A null or closed recordset counts as no result set.
        if (!rows || rows->State() != adStateOpen) throw EDatabaseError(kNoResultSet);
    } catch (...) {
        // The written text is restored before the error propagates, so a failed run leaves the
        // command as it was.
        SetConnectionFlag(false);
        throw;
    }
    SetConnectionFlag(false);
    return Variant(ObjectRef(rows));
}

RecordsetRef TCommandBR::Run(const std::string& text)
{
    if (kv::shape::IsShapeCommand(text))
        return kv::shape::ExecuteShape(*connection_, text, parameters_, {commandTimeout_, maxRecords_});
    Command command(*connection_, text);
    command.setCommandTimeout(commandTimeout_);
    command.setMaxRecords(maxRecords_);
    command.Parameters() = parameters_;
    return command.Execute();
}

std::string WithForceOrderHint(std::string_view text)
{
    // Every "}" separator token becomes " Option(Force ORDER) }", so a text with two braced parts
    // gets the hint twice. Every other token is copied from its source text.
    kv::sql::TScannerSQL scanner{std::string(text)};
    scanner.Scan();
    std::string out;
    out.reserve(text.size() + 64);
    for (const kv::sql::TToken& token : scanner.Tokens()) {
        if (token.Kind == kv::sql::TokenKind::Separator && token.Text == "}")
            out += " Option(Force ORDER) }";
        else
            out += scanner.SourceText(token);
    }
    return out;
}

} // namespace kv::ado
