/*
 * Attaches the module program to the session already open and, when that works, asks the session
 * server for the user's companies. AttachToLiveSession signs on through the log-on server with
 * NoPassword and takes the company object's client descriptor. Only when that descriptor is
 * non-empty and KOVEX_SESSION_SOCKET names a socket does it call userCompanies, which opens its
 * own socket connection and invokes GetUserCompanies by dispatch. The answer is flattened by
 * textOfCompanies to "count: value|value" text. A std::exception thrown on the way becomes the
 * answer's message instead of leaving the function.
 */
#include "outside/module/LiveSession.h"

#include "platform/logon/CoLogOn.h"
#include "platform/logon/DispatchLogOn.h"
#include "platform/socket/TSocketConnection.h"
#include "runtime/com/ComErrors.h"
#include "runtime/data/Recordset.h"
#include "runtime/os/Os.h"

namespace kv::module {

namespace {

constexpr std::string_view sessionClassId = "{6C7C52C4-623D-11D3-8D8C-00002161471E}";
constexpr std::string_view sessionProgId = "Vostrel.TalvoSession";

// Anything that is not an array reads as "0:". An array holding a and b gives "2: a|b": the first
// element follows a blank and each later one a bar.
std::string textOfArray(const Variant& value)
{
    if (!value.isArray())
        return "0:";
    const SafeArray& array = value.array();
    std::string text = std::to_string(array.elementCount()) + ":";
    for (std::size_t i = 0; i < array.elementCount(); ++i)
        text += (i ? "|" : " ") + VarToStr(array.getFlat(i));
    return text;
}

// The session server answers the companies as a recordset: each company as its name and number.
std::string textOfCompanies(const Variant& value)
{
    // A value that does not convert to a recordset is read as an array instead, so either answer
    // shape gives the same kind of text.
    const RecordsetRef rows = VarToRecordsetRef(value);
    if (!rows)
        return textOfArray(value);
    std::string values;
    std::size_t count = 0;
    // An empty recordset is not moved through and gives "0:". Each company adds two values: rows
    // ("Norte", 1) and ("Sur", 2) give "2: Norte|1|Sur|2".
    if (rows->RecordCount() > 0)
        for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext(), ++count)
            values += (count ? "|" : " ") + VarToStr(rows->Value("NombreEmpresa")) + "|" +
                      VarToStr(rows->Value("IdEmpresa"));
    return std::to_string(count) + ":" + values;
}

// GetUserCompanies(descriptor, var companies, var value) on the session server.
std::string userCompanies(const std::string& socket, const std::string& descriptor)
{
    TSocketConnection connection("SessionConnection");
    // Only this one call is made over the connection, so no callbacks are taken.
    connection.SetSupportCallbacks(false);
    connection.SetSocketPath(socket);
    connection.SetServerGUID(std::string(sessionClassId));
    connection.SetServerName(std::string(sessionProgId));
    connection.SetConnected(true);
    auto session = connection.AppServer().objectAs<IDispatchObj>();
    if (!session)
        throw Exception("el servidor de sesiones no entregó el objeto de sesión");
    DispId id = 0;
    // The method's dispatch id is found by name; any result other than S_OK goes to
    // raiseInvokeFailure with empty exception info.
    if (HResult hr = session->GetIDsOfNames("GetUserCompanies", id); hr != S_OK)
        raiseInvokeFailure(hr, {});
    Variant companies;
    Variant value;
    // Dispatch arguments go last parameter first: value, companies, then the descriptor. The two
    // references receive GetUserCompanies's outputs.
    std::vector<Variant> args{Variant::reference(value), Variant::reference(companies), Variant(descriptor)};
    ExcepInfo excep;
    if (HResult hr = session->Invoke(id, DISPATCH_METHOD, args, nullptr, &excep); hr != S_OK)
        raiseInvokeFailure(hr, excep);
    session.reset();
    return textOfCompanies(companies);
}

} // namespace

SessionAnswer AttachToLiveSession(const ModuleCommandLine& line)
{
    SessionAnswer answer;
    try {
        logon::DispatchLogOn server(logon::CoLogOn());
        std::string message;
        // "N" marks a user that is not a platform account: a network user, for whom the account
        // flag of a sign-on is set, as the launcher's own sign-on sets it.
        const bool networkUser = line.accountLetter == "N";
        // A missing KOVEX_INSTALLATION passes an empty installation.
        answer.live = server.LogOn(os::environmentVariable("KOVEX_INSTALLATION").value_or(""), networkUser, line.user,
                                   NoPassword, line.company, "kvmodule", 0, 0, 0, message);
        answer.message = message;
        // On a refused sign-on the answer keeps live false and the server's message, with no
        // descriptor and no companies.
        if (!answer.live)
            return answer;
        const auto company = server.GetCompany();
        const std::string descriptor = company ? company->ClientDescriptor() : std::string();
        // Only whether a descriptor exists is kept; the descriptor's text stays inside this
        // function.
        answer.descriptor = !descriptor.empty();
        const auto socket = os::environmentVariable("KOVEX_SESSION_SOCKET");
        // Without the socket variable, or with it empty, companies stays empty, which the window
        // shows as not asked.
        if (answer.descriptor && socket && !socket->empty())
            answer.companies = userCompanies(*socket, descriptor);
    } catch (const std::exception& error) {
        // A failure after a successful sign-on leaves live true but puts the failure's text where
        // the log-on server's message was.
        answer.message = error.what();
    }
    return answer;
}

} // namespace kv::module
