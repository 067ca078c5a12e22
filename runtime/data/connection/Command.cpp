/*
 * Runs the command's text on its connection and turns the result into a recordset. Execute checks
 * that the connection is open and the text is not empty, passes the text through the connection's
 * rewriter when one is set, and runs it with the bound parameters and this command's timeout. It
 * then hands the live query to readResult. A scope guard finishes the statement on the backend
 * whether reading returns or throws.
 */
#include "runtime/data/connection/Command.h"

#include "runtime/data/RecordsetErrors.h"
#include "runtime/data/connection/Backend.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/data/connection/ResultReader.h"

namespace kv {

namespace {
constexpr std::int32_t adErrInvalidConnection = static_cast<std::int32_t>(0x800A0E7Du);   // 3709
}

Command::Command(Connection& connection, std::string commandText)
    : connection_(&connection), commandText_(std::move(commandText))
{
}

void Command::setCommandTimeout(std::int32_t seconds)
{
    // A negative value raises before the assignment, so the previous timeout stays.
    if (seconds < 0)
        recordset_errors::invalidArgument("ADODB.Command");
    commandTimeout_ = seconds;
}

void Command::setMaxRecords(std::int32_t maxRecords)
{
    if (maxRecords < 0)
        recordset_errors::invalidArgument("ADODB.Command");
    maxRecords_ = maxRecords;
}

RecordsetRef Command::Execute(std::int64_t* recordsAffected)
{
    if (!connection_ || connection_->State() != adStateOpen)
        recordset_errors::raise(adErrInvalidConnection,
                                "The connection cannot be used to perform this operation. It is either closed or invalid in this context.",
                                "ADODB.Command");
    if (commandText_.empty())
        recordset_errors::invalidArgument("ADODB.Command");
    auto& backend = connection_->backend();
    const auto& rewriter = connection_->statementRewriter();
    // An unset rewriter is an empty std::function; testing it first avoids calling it.
    const std::string text = rewriter ? rewriter(commandText_, connection_->Type()) : commandText_;
    const std::shared_ptr<QSqlQuery> statement = backend.run(text, parameters_, commandTimeout_);
    QSqlQuery& query = *statement;
    // However reading ends, the statement is finished, so that a kept one holds no lock.
    const struct StatementEnd {
        connection_detail::Backend& backend;
        ~StatementEnd() { backend.finishStatement(); }
    } end{backend};
    // Read here, while the statement is still active, before readResult reads the rows and the
    // guard finishes the statement.
    if (recordsAffected)
        *recordsAffected = query.isSelect() ? -1 : query.numRowsAffected();
    // Result names are spelled as the caller wrote them, or as the rewriter added them.
    const std::string spelledIn = text == commandText_ ? commandText_ : commandText_ + "\n" + text;
    return connection_detail::readResult(backend, query, spelledIn, maxRecords_);
}

} // namespace kv
