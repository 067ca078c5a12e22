#pragma once
// What the demo's two sign-on walks share, the one through the session objects in process and the
// one through the server host daemon: the demo user, company and process, the user's password, the
// forms in which descriptors and error results are shown, and the server's files on this computer.

#include "runtime/data/Recordset.h"
#include "runtime/variant/Variant.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace kv::demo {

// ana, of the domain CENTRAL, is an accountant (a role with partial access) at Distribuidora
// Pacífico; process 2020 is the access to "Asientos contables" of the accounting module.
inline constexpr const char* DemoDomain = "CENTRAL";
inline constexpr const char* DemoUser = "ana";
inline constexpr const char* DemoCompany = "Distribuidora Pacífico S.A.";
inline constexpr std::int32_t DemoProcess = 2020;

// A step whose call failed, with the error result's message.
class StepFailure : public std::runtime_error {
public:
    StepFailure(const std::string& step, const std::string& message) : std::runtime_error(step + ": " + message) {}
};

// One line of a walk: "  what: value".
void Say(const std::string& what, const std::string& value);

// KOVEX_DEMO_PASSWORD when set, else the one the demo dictionary's seed gives the demo user,
// enciphered with the installation's public dictionary key as a program sends it. The clear text
// is never shown.
std::string EncipheredDemoPassword();

// The installation and server in clear, each session descriptor masked.
std::string MaskedClientDescriptor(const std::string& descriptor);

// The rows of a recordset a call answered, each as `describe` words it.
template <class Describe>
std::vector<std::string> Rows(const Variant& recordset, Describe describe)
{
    std::vector<std::string> rows;
    RecordsetRef records = VarToRecordsetRef(recordset);
    if (!records || records->RecordCount() == 0) return rows;
    for (records->MoveFirst(); !records->Eof(); records->MoveNext()) rows.push_back(describe(*records));
    return rows;
}

// The first `shown` items joined with commas, ", ..." when there are more.
std::string Joined(const std::vector<std::string>& items, std::size_t shown);

// An error result's message: catalogue text, native message, component, method and code.
std::string ResultMessage(const Variant& value);

// What a deployed server finds on its computer: the name it goes by among the installation's
// servers (Services.Ini [Vostrel] ComputerName, the demo dictionary's server of the session
// objects: this machine is not called so) and the installation's message catalogue in its server
// folder, where error results take their texts from. What is there already is kept. Needs the
// system-information service serving `installation`.
void PrepareServerFiles(const std::string& installation);

} // namespace kv::demo
