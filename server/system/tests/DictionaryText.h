#pragma once
// A loaded dictionary written out as text, every collection and every field (companies' passwords
// in clear, links as the ids they point at, bitmaps as their non-zero bytes), in collection order:
// two dictionaries loaded from the same installation give the same text.

#include "server/system/TTD_Dictionary.h"

#include <string>

namespace kv::dictionary {
class TTalvo_DictionaryMtsR;
}

namespace kv::system::testing {

std::string DictionaryText(TTD_Dictionary& dictionary);

// Loads `dictionary` from the plain readers of `module`, one after the other, each failure raised:
// the reference a start-up's own reads are compared with.
void LoadThroughTheReaders(TTD_Dictionary& dictionary, dictionary::TTalvo_DictionaryMtsR& module);

} // namespace kv::system::testing
