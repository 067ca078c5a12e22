#pragma once
// Inserts many rows into one table of the dictionary: rows are gathered and written as multi-row
// INSERT statements with bound parameters, a few hundred rows a statement, which keeps large loads
// fast on SQLite and PostgreSQL alike. Values are bound in the order of the columns given.

#include "runtime/variant/Variant.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {
class Connection;
}

namespace kv::demo {

class BatchInserter {
public:
    // Raises kv::Exception for a table or column the dictionary does not have.
    BatchInserter(Connection& connection, std::string_view table, std::vector<std::string> columns);
    ~BatchInserter() = default;   // rows not yet flushed are dropped: call flush()
    BatchInserter(const BatchInserter&) = delete;
    BatchInserter& operator=(const BatchInserter&) = delete;

    // One row, one value a column; kv::Exception when the count differs.
    void add(std::vector<Variant> row);
    // Writes the rows gathered so far.
    void flush();

    std::int64_t rowsWritten() const noexcept { return written_; }

private:
    std::string statementFor(std::size_t rows) const;

    Connection& connection_;
    std::string table_;
    std::vector<std::string> columns_;
    std::size_t rowsPerStatement_;
    std::vector<Variant> pending_;
    std::size_t pendingRows_ = 0;
    std::string fullStatement_;
    std::int64_t written_ = 0;
};

} // namespace kv::demo
