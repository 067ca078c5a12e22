// libFuzzer target for the shortcut item stream reader. Any input either replaces the items or
// raises EReadError and leaves them as they were; what it reads writes back to bytes that read the
// same again (the written captions are Windows-1252, so nothing read can be refused on the way out).
// Run from the build folder, e.g.
//   uikit_itemstream_fuzz -max_len=4096 -rss_limit_mb=512 -malloc_limit_mb=64 corpus/ \
//       uikit/tests/data/fuzz/shortcut-items
// so that a count the reader did not check against the bytes left shows up as a crash.

#include "uikit/ShortcutItemStream.h"
#include "uikit/ShortcutItems.h"

#include "runtime/core/Exceptions.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    kv::uikit::TShortcutItems items;
    items.Add()->setCaption(QStringLiteral("antes"));
    try {
        kv::uikit::ReadItems(items, value);
    } catch (const kv::EReadError&) {
        if (items.GetCount() != 1 || items.GetItem(0)->Caption() != QStringLiteral("antes")) std::abort();
        return 0;
    }
    const std::string written = kv::uikit::WriteItems(items);
    kv::uikit::TShortcutItems again;
    kv::uikit::ReadItems(again, written);
    if (kv::uikit::WriteItems(again) != written) std::abort();
    return 0;
}
