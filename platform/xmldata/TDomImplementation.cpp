/*
 * Each document is held in a unique_ptr, so the returned reference stays valid as the vector
 * grows, and it is freed by address.
 */
#include "platform/xmldata/TDomImplementation.h"

#include <algorithm>

namespace kv {

pugi::xml_document& TDomImplementation::CreateDocument()
{
    documents_.push_back(std::make_unique<pugi::xml_document>());
    return *documents_.back();
}

void TDomImplementation::FreeDocument(const pugi::xml_document& document)
{
    std::erase_if(documents_, [&](const auto& owned) { return owned.get() == &document; });
}

} // namespace kv
