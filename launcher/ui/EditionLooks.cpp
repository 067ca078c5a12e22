/*
 * Maps a system kind and country code to an edition's logo, captions, main menu image number and
 * icon flag. The system kind is tested first, so CAVEL wins even with country CL.
 */
#include "launcher/ui/EditionLooks.h"

namespace kv::launcher {

EditionLooks EditionLooksFor(std::string_view systemKind, std::string_view countryCode)
{
    if (systemKind == "CAVEL")
        return {EditionLogo::Cavel, "CAVEL", "Acerca de CAVEL", "CAVEL en la Web...", 27, true};
    if (countryCode == "CL")
        return {EditionLogo::Talvo, "TALVO", "Acerca de TALVO", "TALVO en la Web...", 28, false};
    return {EditionLogo::Brumo, "BRUMO", "Acerca de BRUMO", "BRUMO en la Web...", 28, false};
}

} // namespace kv::launcher
