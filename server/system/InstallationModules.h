#pragma once
// The modules an installation offers: the module number of every root menu option of its
// dictionary, one a line in ascending order. The processes loaded at start-up and the module and
// menu lists the session object answers all use this one list.

#include <string>

namespace kv::dictionary {
class TTalvo_DictionaryMtsR;
}

namespace kv::system {

// Reads through the installation's data module; raises what the read raises.
std::string InstallationModules(dictionary::TTalvo_DictionaryMtsR& module);

} // namespace kv::system
