#pragma once
// The detailed message-box object that the log-on session creates by its ProgID when it can:
//   MessageBox(owner, text, caption, flags)                   the system's box
//   MessageDetailedBox(owner, text, detail, caption, flags)   the box with the detail under the text
// each answering the pressed button. The detailed box offers "Más información" (answer 11) when the
// flags carry 0x200000, except on its second showing (0x40000), which already holds that information.
// Owners are window numbers, as MessageBoxService::OwnerWidget reads them.

#include "runtime/com/DispatchTable.h"

#include <cstdint>
#include <string>

namespace kv::launcher {

class TalvoMessageBox final : public DispatchObject {
public:
    static constexpr const char* ProgId = "BTMsg.TalvoMessageBox";
    static constexpr std::int32_t OfferDetailFlag = 0x200000;
    static constexpr std::int32_t SecondShowingFlag = 0x40000;

    std::int32_t MessageBox(std::int32_t owner, const std::string& text, const std::string& caption,
                            std::int32_t flags);
    std::int32_t MessageDetailedBox(std::int32_t owner, const std::string& text, const std::string& detail,
                                    const std::string& caption, std::int32_t flags);

protected:
    const DispatchTable& dispatchTable() const noexcept override;
};

// Adds the class to the launcher's automation classes (automationClasses()); the program calls it
// once it has windows. Calling it again changes nothing.
void RegisterTalvoMessageBox();

} // namespace kv::launcher
