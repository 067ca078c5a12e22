// The data object's answers about an installation as a whole: its servers, version and update
// sources, and the library of a logical component; and its late-binding table.

#include "server/objects/TTalvoData.h"

#include "runtime/core/Exceptions.h"
#include "server/objects/TTalvoDataFrame.h"
#include "server/objects/TTalvoDataRecordsets.h"
#include "server/system/TTD_System.h"

#include <string>

namespace kv::objects {

using namespace kv::system;

namespace {

// The folder with one separator after it, never two.
std::string IncludeTrailingSeparator(const std::string& folder)
{
    // Example: "/srv/kv" gives "/srv/kv/" and "/srv/kv/" stays as it is; an empty folder gives
    // "/".
    return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

} // namespace

void TTalvoData::GetPropertyValue(const std::string& hlNumber, enData data, Variant& RS, Variant& Value)
{
    // The entry and exit lines sit outside Handled, so they are written even when the work fails.
    LogStart(MethodLine("GetPropertyValue"));
    // Only the installation is known here, so the failure texts carry just hlNumber.
    Handled("GetPropertyValue", CallTexts{hlNumber, {}, {}, {}}, Value, [&] {
        // Inside the frame, a failed cache build becomes this method's error result in Value.
        InitializeTalvoData();
        LogStart("TTalvoData.GetPropertyValue, enData: " + std::to_string(static_cast<std::int32_t>(data)));
        switch (data) {
        case spServers:
            // The servers and update-sources cases first replace the data module with one for this
            // installation; the version case builds none.
            NewDataModule(hlNumber);
            RS = Variant(ObjectRef(ServersRecordset(GetSystem(hlNumber))));
            break;
        case spSystemVersion:
            RS = Variant(GetSystem(hlNumber).SystemVersion());
            break;
        case spUpdateSources:
            NewDataModule(hlNumber);
            RS = Variant(ObjectRef(UpdateSourcesRecordset(GetSystem(hlNumber))));
            break;
        default:
            // Any other enData value, including an out-of-range integer from late binding, becomes
            // an error in Value and leaves RS unassigned.
            throw Exception("Parámetro Data inválido");
        }
        // Written only on success, showing the Variant type handed back.
        LogStart("TTalvoData.GetPropertyValue, VarType(rs): " + VarTypeAsText(VarType(RS)));
    });
    LogDown(MethodLine("GetPropertyValue"));
}

// Failures report the method under its older name, "GetDllFileByLCN".
void TTalvoData::GetLCNServerInformation(const std::string& hlNumber, const std::string& businessObjectKind,
                                         const std::string& componentName, std::string& aDllName,
                                         std::string& aProgId, std::string& aClassGuid, Variant& Value)
{
    LogStart(MethodLine("GetLCNServerInformation"));
    // Called outside Handled, unlike in GetPropertyValue: a gateway failure here leaves the method
    // as an exception rather than an error result in Value, and SetAbort is not called.
    InitializeTalvoData();
    Handled("GetDllFileByLCN", CallTexts{hlNumber, {}, {}, {}}, Value, [&] {
        LogStart("TTalvoData.GetLCNServerInformation LCN : " + componentName);
        // Cleared first so a failed lookup returns an empty DLL name; aProgId and aClassGuid keep
        // whatever they held.
        aDllName.clear();
        TTD_System& system = GetSystem(hlNumber);
        // Matched on component name and business object kind together; null is the not-found case.
        const TTD_DllFile* file = system.TD_Dictionary().TD_DllFiles().FindDllFile(componentName, businessObjectKind);
        if (!file)
            throw Exception("DllFileName no encontrado para el LCN : " + componentName +
                            " y el TipoObjNegocio : " + businessObjectKind);
        // Example: SystemDir "/opt/kv" and DllName "x.so" give "/opt/kv/x.so".
        aDllName = IncludeTrailingSeparator(system.SystemDir()) + file->DllName;
        aProgId = file->ProgId;
        aClassGuid = file->ClassGuid;
        LogDown("TTalvoData.GetLCNServerInformation DllFile : " + aDllName);
    });
    LogDown(MethodLine("GetLCNServerInformation"));
}

// ---- Late binding ---------------------------------------------------------------------------------

namespace dispid_ITalvoData {
// Late-bound callers invoke members by these numbers; identifiers not listed here are bound to
// nothing in this table.
constexpr DispId GetPropertyValue = 1;
constexpr DispId AddSession = 4;
constexpr DispId RemoveSession = 5;
constexpr DispId Refresh = 6;
constexpr DispId GetLCNServerInformation = 201;
} // namespace dispid_ITalvoData

// ITalvoData's members, arguments in the interface's order, outputs through by-reference
// arguments. The string in/out arguments are read and written back as texts.
const DispatchTable& TTalvoData::dispatchTable() const noexcept
{
    using T = TTalvoData;
    // Built once, on first use, under the language's rule for static locals, and shared by every
    // object of the class.
    static const DispatchTableOf<T> table =
        DispatchTableOf<T>(ProgId_TalvoData)
            .method(dispid_ITalvoData::GetPropertyValue, "GetPropertyValue", 4,
                    [](T& o, const DispatchArgs& a) {
                        // The count given with each entry is the argument total; indexes follow
                        // the interface order, so positions 2 and 3 receive RS and Value here.
                        Variant rs, value;
                        o.GetPropertyValue(a.get<std::string>(0), static_cast<enData>(a.get<std::int32_t>(1)), rs, value);
                        a.setOut(2, rs);
                        a.setOut(3, value);
                    })
            .method(dispid_ITalvoData::AddSession, "AddSession", 4,
                    [](T& o, const DispatchArgs& a) {
                        // The session text is in/out: copied in, possibly rewritten by AddSession,
                        // then written back to position 0 as a text.
                        std::string session = a.get<std::string>(0);
                        Variant value;
                        o.AddSession(session, a[1], a[2], value);
                        a.setOut(0, Variant(session));
                        a.setOut(3, value);
                    })
            .method(dispid_ITalvoData::RemoveSession, "RemoveSession", 4,
                    [](T& o, const DispatchArgs& a) {
                        Variant value;
                        o.RemoveSession(a.get<std::string>(0), a.get<std::string>(1), a.get<std::string>(2), value);
                        a.setOut(3, value);
                    })
            .method(dispid_ITalvoData::Refresh, "Refresh", 3,
                    [](T& o, const DispatchArgs& a) {
                        Variant value;
                        // The integer is cast to reInformation as sent, so Refresh receives
                        // whatever value the caller passed.
                        o.Refresh(static_cast<reInformation>(a.get<std::int32_t>(0)), a.get<std::string>(1), value);
                        a.setOut(2, value);
                    })
            .method(dispid_ITalvoData::GetLCNServerInformation, "GetLCNServerInformation", 7,
                    [](T& o, const DispatchArgs& a) {
                        // The three outputs start empty, so any the method leaves unset go back as
                        // empty texts.
                        std::string dll, progId, classGuid;
                        Variant value;
                        o.GetLCNServerInformation(a.get<std::string>(0), a.get<std::string>(1), a.get<std::string>(2),
                                                  dll, progId, classGuid, value);
                        a.setOut(3, Variant(dll));
                        a.setOut(4, Variant(progId));
                        a.setOut(5, Variant(classGuid));
                        a.setOut(6, value);
                    });
    return table;
}

} // namespace kv::objects
