#pragma once
// The criteria of Recordset.Filter, parsed once and evaluated per row. The grammar is ADO's:
//   criteria   := clause { (AND | OR) clause }         AND binds tighter than OR
//   clause     := '(' criteria ')' | field operator value
//   field      := name | '[' name with blanks ']'
//   operator   := = | <> | < | > | <= | >= | LIKE
//   value      := 'text' (a quote doubled inside) | #date# | number ($ allowed) | NULL | TRUE | FALSE
// Text compares ignoring case (Unicode simple fold). LIKE takes a text with * or % at its end, or
// at both ends. "field = NULL" and "field <> NULL" test for Null; any other comparison is false for
// a Null value. A literal is converted to the field's type once, when the filter is set.

#include "runtime/data/Field.h"
#include "runtime/variant/Variant.h"

#include <memory>
#include <string_view>
#include <vector>

namespace kv::data_detail {

class FilterExpression {
public:
    // Raises EOleException 3001 for text that does not follow the grammar, a field that does not
    // exist, or a literal that the field's type cannot take.
    static std::shared_ptr<const FilterExpression> parse(std::string_view criteria,
                                                         const std::vector<FieldDef>& fields);
    bool matches(const Variant* row) const;

    struct Node;
    ~FilterExpression();
    FilterExpression();

private:
    std::unique_ptr<Node> root_;
};

// Comparison used by Sort and by the filter: Null and Empty first, text ignoring case, everything
// else by VarCompareValue; values that cannot be compared count as equal. <0, 0, >0.
int compareForSort(const Variant& a, const Variant& b);

} // namespace kv::data_detail
