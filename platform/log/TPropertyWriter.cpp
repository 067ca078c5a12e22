/*
 * Decides level selection for the log writers and gives the text writer its default file name.
 */
#include "platform/log/TPropertyWriter.h"

#include "platform/log/LogNames.h"
#include "runtime/text/Text.h"

namespace kv {

bool TPropertyWriter::Selects(TLogType kind) const
{
    if (!IsLogType(kind))
        return false;
    int bit = LogTypeBit(kind);
    // With level 12, ltAudit (4) passes and ltTCPIP (16) fails, while ltForced's bit 0 always
    // passes.
    return (level_ & bit) == bit;
}

TPropertyTextWriter::TPropertyTextWriter(std::string executableName)
    : TPropertyWriter(1), executableName_(std::move(executableName))
{
    SetFileName({});
}

void TPropertyTextWriter::SetFileName(std::string_view fileName)
{
    if (text::trim(fileName).empty())
        fileName_ = logname::changeExtension(executableName_, ".log");
    else
        fileName_ = std::string(fileName);
}

} // namespace kv
