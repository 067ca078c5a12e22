/*
 * Keeps the browser panel's saved pages in one ini section, reads the user's typed addresses from
 * the registry, and turns typed or handed-over text into addresses. ReadBrowserPages returns early
 * until MarkBrowserPagesInitialized has written the Initialized flag; after that,
 * WriteBrowserPages puts Count first, then the "URL_<i>" keys, then ActiveTab. The address helpers
 * are pure functions of their text, except that TypedAddressUrl also depends on the current
 * directory.
 */
#include "launcher/ui/TFrameBrowserSettings.h"

#include "runtime/core/Exceptions.h"
#include "runtime/ini/IniFile.h"
#include "runtime/os/Os.h"
#include "runtime/registry/Registry.h"

#include <QDir>
#include <QFileInfo>

namespace kv::launcher {

namespace {
constexpr const char* Section = "BrowsersConfig";
constexpr const char* TypedUrlsKey = "\\Software\\Microsoft\\Internet Explorer\\TypedURLs";
constexpr int TypedUrlCount = 25;

std::string UrlKey(int index)
{
    return "URL_" + std::to_string(index);
}
} // namespace

BrowserPages ReadBrowserPages(const std::filesystem::path& settingsFile)
{
    const IniDocument ini = IniFile(settingsFile).load();   // one reading: a save meanwhile can't mix in
    BrowserPages pages;
    pages.initialized = ini.readBool(Section, "Initialized", false);
    if (!pages.initialized)
        return pages;
    // Tells a list that was never saved (no Count key) apart from one saved empty (Count written
    // as 0).
    pages.saved = !ini.readString(Section, "Count", "").empty();
    // A damaged count is bounded: a Count of 500 reads 64 pages, and one of -3 reads none.
    const int count = std::clamp(ini.readInteger(Section, "Count", 0), 0, MaxBrowserPages);
    for (int i = 0; i < count; ++i)
        pages.urls.push_back(ini.readString(Section, UrlKey(i), ""));
    pages.activeTab = ini.readInteger(Section, "ActiveTab", 0);
    return pages;
}

void MarkBrowserPagesInitialized(const std::filesystem::path& settingsFile)
{
    IniFile(settingsFile).writeBool(Section, "Initialized", true);
}

void WriteBrowserPages(const std::filesystem::path& settingsFile, const std::vector<std::string>& urls,
                       int activeTab)
{
    IniFile ini(settingsFile);
    // Each call writes one key, so the keys of higher indices from a longer earlier list stay;
    // Count alone decides how many are read back.
    ini.writeInteger(Section, "Count", static_cast<int>(urls.size()));
    for (std::size_t i = 0; i < urls.size(); ++i)
        ini.writeString(Section, UrlKey(static_cast<int>(i)), urls[i]);
    ini.writeInteger(Section, "ActiveTab", activeTab);
}

std::vector<std::string> ReadTypedUrls()
{
    std::vector<std::string> urls;
    try {
        const auto key = RegistryKey::open(Hive::CurrentUser, TypedUrlsKey, RegistryKey::Mode::Read);
        if (!key)
            return urls;
        // Reads names Url1 to Url25 in order; a missing or empty value is skipped without leaving
        // a gap.
        for (int n = 1; n <= TypedUrlCount; ++n)
            if (auto url = key->readString("Url" + std::to_string(n)); url && !url->empty())
                urls.push_back(*url);
    } catch (const Exception&) {
        // An unreadable hive leaves the list as far as it got.
    }
    return urls;
}

std::filesystem::path StartPagePath()
{
    return os::executablePath().parent_path() / "inicio.htm";
}

QUrl StartPageAddress()
{
    return QUrl(QStringLiteral("kovex:inicio"));
}

QString CompletedAddress(const QString& typed)
{
    return QStringLiteral("http://www.") + typed + QStringLiteral(".com");
}

QUrl TypedAddressUrl(const QString& typed)
{
    // Surrounding spaces are dropped. Relative text is resolved against the process's current
    // directory, and AssumeLocalFile makes text that could name a local file become a file
    // address.
    return QUrl::fromUserInput(typed.trimmed(), QDir::currentPath(), QUrl::AssumeLocalFile);
}

std::optional<QUrl> NotifiedAddressUrl(const QString& address)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // An absolute path without "://" is made a file address before any scheme check, so a plain
    // path is never rejected for its scheme.
    if (QFileInfo(text).isAbsolute() && !text.contains(QLatin1String("://")))
        return QUrl::fromLocalFile(text);
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
                           scheme != QLatin1String("file")))
        return std::nullopt;
    // An http or https address needs a host, so "http:page" is refused; a file address may have
    // none.
    if (scheme != QLatin1String("file") && url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace kv::launcher
