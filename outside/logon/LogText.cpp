#include "outside/logon/LogText.h"

#include "runtime/text/Text.h"
#include "server/objects/ClientDescriptor.h"
#include "server/system/Descriptor.h"

#include <algorithm>

namespace kv::logond {

std::string OneLine(std::string text)
{
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
    return text;
}

std::string MaskedDescriptor(const std::string& descriptor)
{
    const objects::DescriptorParts parts = objects::SplitClientDescriptor(descriptor);
    return text::trim(parts.installation) + " " + text::trim(parts.server) + " " +
           system::MaskDescriptor(text::trim(parts.userDescriptor)) + " " +
           system::MaskDescriptor(text::trim(parts.companyDescriptor));
}

} // namespace kv::logond
