/*
 * Checks that make the first parsing pass strict. The parser calls checkCharacters on the raw
 * text, loads the text with references left unresolved, then calls checkTopLevel and checkTree.
 * Byte checks, top-level order, the doctype form, references in text and attributes, duplicate
 * attribute names and depth each raise EParserError through refuse, so the first problem found
 * stops the parse.
 */
#include "platform/xmldata/XmlWellFormedness.h"

#include "runtime/core/Exceptions.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace kv::xmldata {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isBlankText(std::string_view text) { return std::all_of(text.begin(), text.end(), isBlank); }

// This is the Char range of XML 1.0: tab, LF, CR and the ranges that leave out surrogates, FFFE
// and FFFF.
bool isXmlChar(unsigned long code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// "#65" or "#x41": digits only, and the character they name is one XML allows.
bool isCharacterReference(std::string_view body)
{
    // "#x41" gives 65 and passes, while "#0" and "#x" fail. Only a lower-case x marks hex, so
    // "#X41" fails on the digit X.
    if (body.size() < 2 || body[0] != '#') return false;
    const bool hex = body[1] == 'x';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    // Eight digits at most keep the value within 32 bits: 99999999 decimal or FFFFFFFF hex.
    if (digits.empty() || digits.size() > 8) return false;
    unsigned long code = 0;
    for (char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return false;
        code = code * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
    }
    return isXmlChar(code);
}

void checkReferences(std::string_view value, bool inAttribute)
{
    static constexpr std::array<std::string_view, 5> predefined = {"amp", "lt", "gt", "quot", "apos"};
    for (std::size_t at = 0; at < value.size(); ++at) {
        if (inAttribute && value[at] == '<') refuse("'<' inside an attribute value");
        if (value[at] != '&') continue;
        // References are unresolved, so they appear as written. In "a &amp;e; b" the body is
        // "amp", and scanning resumes after its ';', so "e;" is plain text.
        const std::size_t end = value.find(';', at);
        if (end == std::string_view::npos) refuse("'&' that starts no reference");
        const std::string_view body = value.substr(at + 1, end - at - 1);
        if (std::find(predefined.begin(), predefined.end(), body) == predefined.end() &&
            !isCharacterReference(body)) {
            if (body.empty() || body[0] == '#') refuse("a character reference to no valid character");
            // Any other name, such as &e;, would need a DTD entity, so it is refused. The name is
            // cut to 40 characters in the message.
            refuse("the entity '&" + std::string(body.substr(0, 40)) + ";' is not accepted");
        }
        at = end;
    }
}

void checkAttributes(const pugi::xml_node& element)
{
    std::vector<std::string_view> names;
    for (const pugi::xml_attribute& attribute : element.attributes()) {
        names.emplace_back(attribute.name());
        checkReferences(attribute.value(), true);
    }
    // Sorting puts equal names side by side for adjacent_find. The views point into the document,
    // which outlives the vector.
    std::sort(names.begin(), names.end());
    if (std::adjacent_find(names.begin(), names.end()) != names.end())
        refuse("an attribute appears twice on element '" + std::string(element.name()) + "'");
}

// Only "Name", "Name []" or "Name [ ]": a subset with declarations or an external identifier
// would ask for DTD processing, which this parser never does.
void checkDoctype(std::string_view value)
{
    // For "GetData []", the name ends at the blank (index 7) and rest trims to "[]" with only
    // blanks inside, so it passes. "r SYSTEM ..." leaves rest starting with S and is refused.
    std::size_t nameEnd = 0;
    while (nameEnd < value.size() && !isBlank(value[nameEnd]) && value[nameEnd] != '[') ++nameEnd;
    std::string_view rest = value.substr(nameEnd);
    while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
    if (nameEnd == 0 || !(rest.empty() || (rest.front() == '[' && rest.back() == ']' &&
                                           isBlankText(rest.substr(1, rest.size() - 2)))))
        refuse("a document type declaration with declarations or an external identifier is not accepted");
}

// Counts depth while pugixml walks the tree (without recursion).
class TreeChecker : public pugi::xml_tree_walker {
public:
    explicit TreeChecker(int maxDepth) : maxDepth_(maxDepth) {}

    bool for_each(pugi::xml_node& node) override
    {
        // depth() is 0 for the root element, so with a limit of 256 the 257th nested level is
        // refused.
        if (depth() + 1 > maxDepth_) refuse("elements nest too deep");
        if (node.type() == pugi::node_element) checkAttributes(node);
        else if (node.type() == pugi::node_pcdata) checkReferences(node.value(), false);
        return true;
    }

private:
    int maxDepth_;
};

} // namespace

void refuse(std::string_view why)
{
    throw EParserError("Invalid XML: " + std::string(why));
}

void checkCharacters(std::string_view text)
{
    // The check works on bytes, so UTF-8 bytes of 0x80 and above pass; only C0 controls other than
    // tab, LF and CR are refused.
    for (unsigned char c : text)
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') refuse("a control character in the text");
}

void checkTopLevel(const pugi::xml_document& raw)
{
    int elements = 0, doctypes = 0, position = 0;
    for (const pugi::xml_node& node : raw.children()) {
        switch (node.type()) {
        case pugi::node_declaration:
            // position counts every top-level node before it, comments and blank text included, so
            // the declaration must be the very first node.
            if (position != 0) refuse("the XML declaration is not at the start of the text");
            break;
        case pugi::node_doctype:
            if (elements > 0 || ++doctypes > 1) refuse("a document type declaration out of place");
            checkDoctype(node.value());
            break;
        case pugi::node_element:
            if (++elements > 1) refuse("more than one root element");
            break;
        case pugi::node_pcdata:
            // The parse options keep blank text beside the root; any other text there is refused.
            if (!isBlankText(node.value())) refuse("text outside the root element");
            break;
        case pugi::node_comment:
        case pugi::node_pi:
            break;
        default:
            // Anything else at top level, such as CDATA, is refused.
            refuse("markup outside the root element");
        }
        ++position;
    }
    if (elements == 0) refuse("no root element");
}

void checkTree(pugi::xml_document& raw, int maxDepth)
{
    TreeChecker checker(maxDepth);
    raw.traverse(checker);
}

} // namespace kv::xmldata
