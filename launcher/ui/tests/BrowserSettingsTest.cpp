// What the browser panel keeps in [BrowsersConfig], the typed addresses it offers, and which
// addresses another program may open.

#include "launcher/ui/TFrameBrowserSettings.h"
#include "runtime/ini/IniFile.h"
#include "runtime/ini/tests/TempFolder.h"
#include "runtime/registry/Registry.h"
#include "runtime/registry/tests/ScopedEnv.h"

#include <gtest/gtest.h>

namespace kv::launcher {
namespace {

// Each line of [BrowsersConfig] as a user's file may hold it, and the pages it reads back as.
TEST(BrowserSettings, PagesReadKeyByKeyWithTheirDefaults)
{
    struct Case {
        const char* section;
        bool initialized;
        std::vector<std::string> urls;
        int active;
    };
    // The cases cover these rules. Only "1" marks the file initialized, so "0" and "True" ignore
    // everything else. Count caps the URL keys read, so URL_2 is ignored with Count=2. A missing
    // URL_i reads as an empty address. A non-numeric ActiveTab gives 0. A negative or non-numeric
    // Count gives no pages, while ActiveTab=7 is kept even with no pages.
    const std::vector<Case> cases{
        {"", false, {}, 0},
        {"Initialized=0\r\nCount=2\r\nURL_0=a\r\n", false, {}, 0},
        {"Initialized=1\r\n", true, {}, 0},
        {"Initialized=1\r\nCount=0\r\nURL_0=viejo\r\n", true, {}, 0},
        {"Initialized=1\r\nCount=2\r\nURL_0=http://a.example/\r\nURL_1=file:///srv/b.htm\r\nURL_2=sobra\r\nActiveTab=1\r\n",
         true, {"http://a.example/", "file:///srv/b.htm"}, 1},
        {"Initialized=1\r\nCount=3\r\nURL_1=solo\r\nActiveTab=x\r\n", true, {"", "solo", ""}, 0},
        {"Initialized=1\r\nCount=-4\r\nActiveTab=7\r\n", true, {}, 7},
        {"Initialized=1\r\nCount=muchas\r\n", true, {}, 0},
        {"Initialized=True\r\nCount=1\r\n", false, {}, 0},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case keeps one case's keys from leaking into the next.
        testfs::TempFolder folder;
        IniFile(folder / "menu_ana.ini").save(IniDocument::parse(std::string("[BrowsersConfig]\r\n") + c.section));
        const BrowserPages pages = ReadBrowserPages(folder / "menu_ana.ini");
        EXPECT_EQ(pages.initialized, c.initialized) << c.section;
        EXPECT_EQ(pages.urls, c.urls) << c.section;
        EXPECT_EQ(pages.activeTab, c.active) << c.section;
    }
}

TEST(BrowserSettings, AHugeCountReadsAtMostTheCap)
{
    testfs::TempFolder folder;
    // A Count of two billion still yields only MaxBrowserPages addresses.
    IniFile(folder / "menu_ana.ini").save(IniDocument::parse("[BrowsersConfig]\r\nInitialized=1\r\nCount=2000000000\r\n"));
    EXPECT_EQ(ReadBrowserPages(folder / "menu_ana.ini").urls.size(), static_cast<std::size_t>(MaxBrowserPages));
}

// Saving writes its own keys only: the window's [Menu] keys stay, higher URL keys of earlier saves
// stay, and a line break in an address cannot add a key.
TEST(BrowserSettings, SavingWritesOnlyItsKeys)
{
    testfs::TempFolder folder;
    const auto file = folder / "menu_ana.ini";
    // The file already holds a [Menu] key and a stale URL_5 that saving must leave alone.
    IniFile(file).save(IniDocument::parse("[Menu]\r\nLeft=10\r\n[BrowsersConfig]\r\nURL_5=antiguo\r\n"));
    MarkBrowserPagesInitialized(file);
    // The second address carries a CR LF. It is saved with each break character written as a
    // space, so it cannot start an ActiveTab line of its own.
    WriteBrowserPages(file, {"http://a.example/", "http://b.example/\r\nActiveTab=9"}, 1);
    const IniFile ini(file);
    EXPECT_EQ(ini.readString("Menu", "Left", ""), "10");
    EXPECT_EQ(ini.readString("BrowsersConfig", "Initialized", ""), "1");
    EXPECT_EQ(ini.readString("BrowsersConfig", "Count", ""), "2");
    EXPECT_EQ(ini.readString("BrowsersConfig", "URL_0", ""), "http://a.example/");
    EXPECT_EQ(ini.readString("BrowsersConfig", "URL_1", ""), "http://b.example/  ActiveTab=9");
    // URL_5 stays because saving writes only URL_0 to URL_<Count-1>. Reading stops at Count, so
    // this key is never read.
    EXPECT_EQ(ini.readString("BrowsersConfig", "URL_5", ""), "antiguo");
    EXPECT_EQ(ini.readString("BrowsersConfig", "ActiveTab", ""), "1");
    // Reading back gives two pages and ActiveTab 1, so the injected ActiveTab=9 never took effect.
    const BrowserPages pages = ReadBrowserPages(file);
    EXPECT_EQ(pages.urls.size(), 2u);
    EXPECT_EQ(pages.activeTab, 1);
}

TEST(BrowserSettings, TypedAddressesComeFromTheUserHiveInOrder)
{
    testfs::TempFolder root;
    testfs::ScopedEnv kovexRoot{"KOVEX_ROOT", root.path().string()};
    // With no TypedURLs key the list is empty.
    EXPECT_TRUE(ReadTypedUrls().empty());   // no key
    auto key = RegistryKey::open(Hive::CurrentUser, "\\Software\\Microsoft\\Internet Explorer\\TypedURLs",
                                 RegistryKey::Mode::Create);
    ASSERT_TRUE(key);
    // The values are written out of order, yet come back ordered by number from Url1 to Url25. The
    // empty Url3 is skipped, Url26 lies past the last number read, and "Otro" does not follow the
    // UrlN pattern.
    key->writeString("Url2", "http://dos.example/");
    key->writeString("Url1", "http://uno.example/");
    key->writeString("Url3", "");
    key->writeString("Url25", "http://ultimo.example/");
    key->writeString("Url26", "http://fuera.example/");
    key->writeString("Otro", "http://otro.example/");
    EXPECT_EQ(ReadTypedUrls(),
              (std::vector<std::string>{"http://uno.example/", "http://dos.example/", "http://ultimo.example/"}));
}

TEST(BrowserAddresses, CtrlEnterCompletesTheWord)
{
    EXPECT_EQ(CompletedAddress("empresa"), "http://www.empresa.com");
    EXPECT_EQ(TypedAddressUrl("http://www.empresa.com").toString(), "http://www.empresa.com");
    EXPECT_EQ(TypedAddressUrl("/srv/doc/a.htm"), QUrl::fromLocalFile("/srv/doc/a.htm"));
}

// Another program may hand over only web and file addresses; everything else opens nothing.
TEST(BrowserAddresses, NotifiedAddressesAreRefusedByScheme)
{
    struct Case { const char* address; const char* opened; };
    // The scheme is matched case-insensitively and comes back lower-case. Surrounding spaces are
    // trimmed, and an absolute path becomes a file URL. http with no host, a relative path and an
    // empty text are refused like any other scheme.
    const std::vector<Case> cases{
        {"http://intranet/informe", "http://intranet/informe"},
        {"HTTPS://portal.example/a?b=1", "https://portal.example/a?b=1"},
        {"file:///srv/documentos/a.pdf", "file:///srv/documentos/a.pdf"},
        {"/srv/documentos/Factura 0041.pdf", "file:///srv/documentos/Factura 0041.pdf"},
        {"  http://x.example/  ", "http://x.example/"},
        {"javascript:alert(1)", nullptr},
        {"data:text/html,<script>x</script>", nullptr},
        {"ftp://files.example/a", nullptr},
        {"smb://server/share", nullptr},
        {"chrome://settings", nullptr},
        {"view-source:http://a.example/", nullptr},
        {"mailto:a@b.example", nullptr},
        {"http:///sin-host", nullptr},
        {"relativo/archivo.htm", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        // An empty result means the address is refused and nothing opens.
        const auto url = NotifiedAddressUrl(QString::fromUtf8(c.address));
        if (c.opened) {
            ASSERT_TRUE(url) << c.address;
            EXPECT_EQ(url->toString().toStdString(), c.opened);
        } else {
            EXPECT_FALSE(url) << c.address;
        }
    }
}

} // namespace
} // namespace kv::launcher
