#pragma once
// The shortcut items as the form stores them: the defined property "Items", one list of form-stream
// values holding the version, the count and, per item, Caption, ImageIndex, Data and Enabled.
// Captions travel in Windows-1252. Tag and the item positions are not stored.

#include <string>
#include <string_view>

namespace kv::uikit {

class TShortcutItems;

// The property is stored only when the collection holds at least one item.
bool ItemsStored(const TShortcutItems& items);

// The property's value, always as version "1.7". A caption holding a character that Windows-1252
// cannot carry raises EWriteError: the stream never stores an altered caption.
std::string WriteItems(const TShortcutItems& items);

// Replaces the collection with the items of a stored value. Every version reads Caption and
// ImageIndex; "1.13" and "1.7" also Data; only "1.7" also Enabled; fields not read keep the new
// item's defaults (Data 0, Enabled True). A malformed value raises EReadError and leaves the
// collection as it was.
void ReadItems(TShortcutItems& items, std::string_view value);

} // namespace kv::uikit
