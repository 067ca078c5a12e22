#pragma once
// The server objects' deployment settings: `Services.Ini` in the platform's common data folder,
// section [Vostrel]:
//   DescriptorTagKeyFile=Keys/DescriptorTag.pem     private key of descriptors sent with the tag
//   DescriptorLongKeyFile=Keys/DescriptorLong.pem   private key of long-form descriptors
//   ComputerName=                                   this server's name when the system's is not wanted
//                                                   (at most 20 bytes: the descriptor's server part)
//   SignOnFailures=5          wrong passwords (and unknown names) a source of sign-ons gets before
//                             its first back-off window, whatever names it gives (1..100)
//   SignOnBackOff=1           seconds of a source's first window; each next one doubles (1..3600)
//   SignOnBackOffLimit=300    seconds the window grows to at most (SignOnBackOff..86400); a
//                             source's failures are forgotten after a day without one (longer
//                             when this limit makes a fresh start worth more guesses)
//   CompanyStatusKept=5       seconds a company database found sound is not checked again at
//                             sign-on (0..60; 0 checks at every sign-on)
// Relative paths are taken from the folder of the ini file. Both keys must be readable by their
// owner only. Reading never creates the file; a missing file gives the defaults.

#include "runtime/core/Exceptions.h"
#include "platform/guard/GuessPolicy.h"

#include <chrono>
#include <filesystem>
#include <string>

namespace kv::objects {

// A value the server objects cannot run with; the text names the file, the key and the value.
KV_EXCEPTION_CLASS(EObjectSettings, Exception);

struct ObjectSettings {
    std::filesystem::path descriptorTagKeyFile;
    std::filesystem::path descriptorLongKeyFile;
    std::string computerName;   // empty: the system's own
    guard::GuessLimits signOnBackOff;
    std::chrono::seconds companyStatusKept{5};
};

std::filesystem::path ObjectSettingsPath();   // <common data>/Services.Ini
// EObjectSettings for a ComputerName longer than a descriptor's server part holds: every session
// made under it would name a cut server and be sent away from this one.
ObjectSettings LoadObjectSettings();
ObjectSettings LoadObjectSettings(const std::filesystem::path& servicesIni);
// The settings as LoadObjectSettings() reads them, for callers that ask on every call: the file is
// parsed again only when it changed.
ObjectSettings KeptObjectSettings();

// This computer's name: the configured one, else the system's; empty when the system cannot tell.
// At most 49 bytes, as the system's answer for a 50-byte buffer.
std::string ComputerName(const ObjectSettings& settings);
std::string ComputerName();

// The name this server goes by, in the descriptors it makes and among the installation's servers:
// the configured one, else the computer of the host running the current call (hosts of one process
// may stand for several computers), else the system's.
std::string ServerComputerName(const ObjectSettings& settings);

} // namespace kv::objects
