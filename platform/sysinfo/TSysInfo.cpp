/*
 * Reads typed values out of system-information records and merges later sections into a client
 * record. Each TSysInfo reads through values_, which points at its own list when built from text,
 * or at another record's list when it is a section view. GetValue returns the raw value; the typed
 * getters strip their marker first and then convert. A TSysClient makes its section views lazily:
 * the first request merges the section text returned by OnRefresh into the record's own list, then
 * builds a view on that list, so the record and all its views read the same merged text.
 */
#include "platform/sysinfo/TSysInfo.h"

#include "platform/db/HexText.h"
#include "runtime/core/Exceptions.h"
#include "runtime/delphi/Delphi.h"
#include "runtime/text/Text.h"

namespace kv::sysinfo {

namespace {

// Every occurrence is removed, not only a leading one, and the search resumes at the erase point
// so adjoining markers go too: "<S>db01" becomes "db01", "<S><S>x" becomes "x".
std::string withoutMarker(std::string value, std::string_view marker)
{
    for (auto at = value.find(marker); at != std::string::npos; at = value.find(marker, at))
        value.erase(at, marker.size());
    return value;
}

// The run-time library's text-to-Boolean conversion: a number (non-zero is true) or the words
// True and False in any case.
bool textToBoolean(const std::string& value)
{
    // The words are tested before the number parse, so "true" or "FALSE" never reach StrToFloat;
    // "-1" parses to -1.0, which is non-zero and so true.
    if (text::asciiEqualsIgnoreCase(value, "True")) return true;
    if (text::asciiEqualsIgnoreCase(value, "False")) return false;
    try {
        return StrToFloat(value, formatSettings()) != 0.0;
    } catch (const EConvertError&) {
        // Any parse failure is raised again with the Boolean message, so a caller sees "'quizas'
        // is not a valid boolean value" instead of the float conversion's text.
        throw EConvertError("'" + value + "' is not a valid boolean value");
    }
}

} // namespace

// owned_ is declared before values_, so it is already built when owned_.get() is taken here.
TSysInfo::TSysInfo(std::string_view text) : owned_(std::make_unique<NameValueList>(text)), values_(owned_.get()) {}

// A view owns nothing: the list it points at must outlive it, as the client record's list does for
// the section views the record holds.
TSysInfo::TSysInfo(NameValueList& view) : values_(&view) {}

std::string TSysInfo::GetValue(std::string_view Name) const { return values_->Value(Name); }

std::string TSysInfo::GetStringValue(std::string_view Name) const { return withoutMarker(GetValue(Name), "<S>"); }

bool TSysInfo::GetBooleanValue(std::string_view Name, bool Default) const
{
    const std::string value = withoutMarker(GetValue(Name), "<B>");
    // An absent name and a bare "<B>" both yield Default, so an absent UpdateAutomatico reads as
    // true.
    return value.empty() ? Default : textToBoolean(value);
}

std::string TSysInfo::GetBytesValue(std::string_view Name, std::string_view Default) const
{
    const std::string value = withoutMarker(GetValue(Name), "<Y>");
    // The hexadecimal digits become bytes: "616263" gives "abc".
    return value.empty() ? std::string(Default) : HexToText(value);
}

// A record whose SysInfoException line holds an empty value is not a failure report.
bool TSysInfo::HasError() const { return !ErrorMessage().empty(); }

std::string TSysInfo::ErrorMessage() const { return GetValue("SysInfoException"); }

std::string TSysServiceLocation::Location() const
{
    return GetStringValue("{21C81521-EF92-4A79-94B3-9B0905DC6C9D}");
}

TSysInfoSrv::TSysInfoSrv(std::string_view text, std::string_view keyName) : TSysInfo(text)
{
    // The key is read only after the base constructor has parsed the text; the key's name differs
    // by record kind ("HLNumber" for clients, "HlNumber" for servers).
    key_ = GetStringValue(keyName);
}

void TSysInfoSrv::MergeSection(int section)
{
    // With no handler the record stays as it is, and the view sees only the names the record
    // already has.
    if (!OnRefresh) return;
    const std::string added = OnRefresh(key_, section);
    // The merged text replaces the list's whole text; existing views share this list and see the
    // change.
    Values().SetText(TSysClient::MergeValues(Values().Text(), added));
}

TSysServiceLocation& TSysClient::ServiceLocation()
{
    // The section is merged only when the view is first made; later calls return the same view
    // without asking the service again.
    if (!serviceLocation_) {
        MergeSection(1);
        serviceLocation_ = std::make_unique<TSysServiceLocation>(Values());
    }
    return *serviceLocation_;
}

TCUConfig& TSysClient::CUConfig()
{
    if (!cuConfig_) {
        MergeSection(3);
        cuConfig_ = std::make_unique<TCUConfig>(Values());
    }
    return *cuConfig_;
}

std::string TSysClient::MergeValues(std::string_view Current, std::string_view Added)
{
    NameValueList merged(Current);
    const NameValueList added(Added);
    for (const auto& line : added.Lines()) {
        const auto equals = line.find('=');
        // Lines without '=' or with an empty name are skipped; the rest are set in Added's order,
        // so a later line for the same name wins.
        if (equals == std::string::npos || equals == 0) continue;
        merged.SetValue(std::string_view(line).substr(0, equals), std::string_view(line).substr(equals + 1));
    }
    return merged.Text();
}

} // namespace kv::sysinfo
