#pragma once
// The edition the main window presents, chosen by the session's system kind and country code: the
// restaurant edition "CAVEL" whatever the country, "TALVO" in Chile, "BRUMO" anywhere else.

#include <string>
#include <string_view>

namespace kv::launcher {

enum class EditionLogo { Cavel, Talvo, Brumo };

struct EditionLooks {
    EditionLogo logo;
    std::string title;          // the application title and window caption
    std::string aboutCaption;
    std::string webCaption;
    int mainMenuImage;          // the image of the main menu action
    bool ownIcon;               // the edition has its own application icon
};

// Both codes compared exactly as the session gives them.
EditionLooks EditionLooksFor(std::string_view systemKind, std::string_view countryCode);

} // namespace kv::launcher
