#pragma once
// Names for the temporary files that hold a persisted recordset on its way to or from text.

#include <string>

namespace kv {

// A new GUID from the CSPRNG (kv::randomSource()), version 4, in its braced upper-case text form:
// "{0F1E2D3C-4B5A-4978-8796-A5B4C3D2E1F0}".
std::string NewGuidText();

// The temporary folder (kv::os::knownFolder(Temp), created when missing) + "XML" + a new GUID text +
// ".Xml". The file is created empty before the name is returned, exclusively and readable by the
// owner only (0600), so no other user can take the name or read what goes into it; the caller
// writes it and deletes it. kv::EFCreateError when it cannot be created.
std::string GetTempXMLFileName();

} // namespace kv
