// The keywords and separators of the SQL flavour of the scanner.

#include "platform/sql/TScannerSQL.h"

namespace kv::sql {

// Order here does not matter: the scanner sorts its own copy and, unless case sensitive, compares
// upper-cased forms, so "Select" also matches "select" and "SELECT".
const std::vector<std::string>& TScannerSQL::Keywords()
{
    // A function-local static, built once on first use; C++ makes that initialisation thread-safe.
    static const std::vector<std::string> keywords = {
        "Select", "From", "Where", "Order", "By", "Group", "Having", "Union", "All", "Except",
        "Intersect", "Minus", "Plan", "Join", "On", "Inner", "Left", "Right", "Full", "Outer",
        "Into", "For", "Option", "Compute", "Insert", "Update", "Delete", "Execute", "Go", "Create",
        "Declare", "Alter", "Close", "Commit", "Connect", "Disconnect", "Drop", "Rollback", "Set", "And",
        "Or", "In", "Not", "Exists", "Upper", "Convert", "Shape", "Append", "As", "Relate",
        "To", "Parameter", "Sum", "Avg", "Min", "Max", "Count", "Sdev", "Any", "Calc",
        "Top",
    };
    return keywords;
}

std::string_view TScannerSQL::Separators()
{
    // Blank, tab, CR and LF are included so whitespace survives as tokens, and "$" lets a lone
    // dollar become a separator. Separators are tested first, so a comment marker starting with
    // "#" never opens a comment.
    return " /:!%#$()*+,.-;<=>@[]^{}\t\n\r";
}

} // namespace kv::sql
