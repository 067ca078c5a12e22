#pragma once
// The application server of the administration processes (logical component "ADM_PROC"), the
// class "KvAdmProc.Procesos" that kvadmprocd serves over the socket protocol. Its one member,
// Execute(client descriptor, process, var params, var owner data), runs a process by its name
// and answers a VResult; the process's data comes back in the owner data.
//
// Processes: "ADM_PROC\HOTFIX_INSTALADOS_EXECUTE" (ignoring ASCII case) answers the installed hot
// fixes (HotFixList.h) as text. Any other process, a descriptor the session server does not know,
// or a list that cannot be read answers an error result; nothing a caller sends names a file.

#include "runtime/com/DispatchTable.h"
#include "runtime/com/Guid.h"
#include "runtime/variant/Object.h"

#include <filesystem>
#include <string>

namespace kv::admproc {

inline constexpr const char* AdmProcProgId = "KvAdmProc.Procesos";
inline const Guid AdmProcClsid = Guid::parse("{BDE484FB-4354-4FFD-98FA-4A3387EA4A38}");
inline constexpr const char* HotFixProcess = "ADM_PROC\\HOTFIX_INSTALADOS_EXECUTE";

struct AdmProcPlace {
    std::filesystem::path folder;          // where the hot-fix list lies
    std::filesystem::path sessionSocket;   // vostreld's; empty: descriptors are not asked about
};

class TAdmProcServer : public DispatchObject, public Object {
public:
    explicit TAdmProcServer(AdmProcPlace place) : place_(std::move(place)) {}
    std::string className() const override { return "TAdmProcServer"; }

    Variant Execute(const std::string& descriptor, const std::string& process, Variant& ownerData);

protected:
    const DispatchTable& dispatchTable() const noexcept override;

private:
    bool DescriptorAccepted(const std::string& descriptor, std::string& reason) const;

    AdmProcPlace place_;
};

} // namespace kv::admproc
