// The service address built from the installation's server text, and the texts of a failed connect.

#include "dashboard/fetch/ThConsultaValoresIndicadores.h"

#include "dashboard/service/ServiceErrors.h"

namespace kv::dashboard {

namespace {

std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool blank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

std::size_t schemeLength(std::string_view text)
{
    const std::string head = upper(text.substr(0, 8));
    if (head.starts_with("HTTP://")) return 7;
    if (head.starts_with("HTTPS://")) return 8;
    return 0;
}

} // namespace

std::string NormalizeServiceURL(std::string_view text)
{
    if (blank(text)) return std::string(text);
    // A full address (a scheme and an explicit port or path) is the operator's choice: kept whole.
    if (const std::size_t scheme = schemeLength(text);
        scheme > 0 && text.substr(scheme).find_first_of(":/") != std::string_view::npos)
        return std::string(text);

    std::string url(text);
    if (upper(url).find(":9099/APERTURA") == std::string::npos) {
        if (url.ends_with('\\')) url.pop_back();
        url += ":9099/APERTURA";
    }
    if (url.starts_with("//")) url.erase(0, 2);
    if (schemeLength(url) == 0) url.insert(0, "http://");
    return url;
}

bool IsConnectionFailure(std::string_view message)
{
    return message == kConnectionFailedText || message == "No se ha podido establecer una conexión con el servidor";
}

std::string ConnectionErrorText(std::string_view message)
{
    return IsConnectionFailure(message) ? std::string(kNoConnectionText) : std::string(message);
}

} // namespace kv::dashboard
