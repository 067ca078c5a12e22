#pragma once
// What the browser panel keeps and reads, free of widgets: the pages of [BrowsersConfig] in the
// user's "menu_<user>.ini" (Initialized, Count, "URL_%d", ActiveTab; each write one key under the
// file's lock, so the window's own [Menu] keys written meanwhile stay), the addresses the user typed
// before (the user hive's TypedURLs, Url1 to Url25), the start page beside the program, and which
// addresses another program may have opened.

#include <QString>
#include <QUrl>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kv::launcher {

// At most this many pages are read back: a damaged Count must not open thousands of browsers.
inline constexpr int MaxBrowserPages = 64;

struct BrowserPages {
    bool initialized = false;
    bool saved = false;              // a list was ever saved (its Count is there)
    std::vector<std::string> urls;   // Count entries ("" for a missing key)
    int activeTab = 0;
};

BrowserPages ReadBrowserPages(const std::filesystem::path& settingsFile);
// First use: writes Initialized = true and nothing else.
void MarkBrowserPagesInitialized(const std::filesystem::path& settingsFile);
// Count, each "URL_%d", then ActiveTab. Keys of higher indices from earlier saves stay.
void WriteBrowserPages(const std::filesystem::path& settingsFile, const std::vector<std::string>& urls,
                       int activeTab);

// The current user's typed addresses, Url1 to Url25 in that order, empty ones left out.
std::vector<std::string> ReadTypedUrls();

// "inicio.htm" in the folder of the running program.
std::filesystem::path StartPagePath();
// The address the web view serves the start page under ("kovex:inicio"): the page shows, and is
// saved, without the path of the folder the program is installed in.
QUrl StartPageAddress();

// Ctrl+Enter in the address box: the typed word made into a whole address.
QString CompletedAddress(const QString& typed);
// The typed text as an address for the view (a local path becomes a file address).
QUrl TypedAddressUrl(const QString& typed);
// An address handed over by another program, opened only with http, https or file (a local path
// counts as file); nothing for any other scheme.
std::optional<QUrl> NotifiedAddressUrl(const QString& address);

} // namespace kv::launcher
