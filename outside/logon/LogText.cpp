/*
 * Builds a log-safe form of a client descriptor. Its four parts are trimmed and joined by single
 * spaces; installation and server stay in clear, and the user and company descriptors go through
 * system::MaskDescriptor.
 */
#include "outside/logon/LogText.h"

#include "runtime/text/Text.h"
#include "server/objects/ClientDescriptor.h"
#include "server/system/Descriptor.h"

namespace kv::logond {

std::string MaskedDescriptor(const std::string& descriptor)
{
    const objects::DescriptorParts parts = objects::SplitClientDescriptor(descriptor);
    return text::trim(parts.installation) + " " + text::trim(parts.server) + " " +
           system::MaskDescriptor(text::trim(parts.userDescriptor)) + " " +
           system::MaskDescriptor(text::trim(parts.companyDescriptor));
}

} // namespace kv::logond
