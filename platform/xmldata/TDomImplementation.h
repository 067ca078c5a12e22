#pragma once
// The DOM implementation that owns every document parsed through it. A document lives until it is
// released here, so its owner decides when the tree (and every node handle into it) goes away.

#include <pugixml.hpp>

#include <memory>
#include <vector>

namespace kv {

class TDomImplementation {
public:
    TDomImplementation() = default;
    TDomImplementation(const TDomImplementation&) = delete;
    TDomImplementation& operator=(const TDomImplementation&) = delete;

    pugi::xml_document& CreateDocument();
    // Frees `document`; a document this implementation does not own is left alone.
    void FreeDocument(const pugi::xml_document& document);
    std::size_t DocumentCount() const noexcept { return documents_.size(); }

private:
    std::vector<std::unique_ptr<pugi::xml_document>> documents_;
};

} // namespace kv
