#pragma once
// A condition that a caller adds to a dictionary reader: "column = value" terms joined by "and".
// The column must be one the reader offers for filtering (its own fixed list, compared ignoring
// ASCII case); the value never enters the statement text, it is bound to a "?" placeholder. An empty
// condition adds nothing.

#include "runtime/core/Exceptions.h"
#include "runtime/variant/Variant.h"

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv::dictionary {

// A condition naming a column the reader does not offer.
KV_EXCEPTION_CLASS(EDictionaryCondition, EInvalidArgument);

struct ConditionTerm {
    std::string column;
    Variant value;
};

class DictionaryCondition {
public:
    DictionaryCondition() = default;
    DictionaryCondition(std::initializer_list<ConditionTerm> terms) : terms_(terms) {}

    void add(std::string column, Variant value) { terms_.push_back({std::move(column), std::move(value)}); }
    bool empty() const noexcept { return terms_.empty(); }
    const std::vector<ConditionTerm>& terms() const noexcept { return terms_; }

    // "(A = ?) and (B = ?)" with the columns spelled as `allowed` spells them; the values are
    // appended to `parameters` in the same order. EDictionaryCondition for a column not in `allowed`.
    std::string Sql(std::span<const std::string_view> allowed, std::vector<Variant>& parameters) const;

private:
    std::vector<ConditionTerm> terms_;
};

} // namespace kv::dictionary
