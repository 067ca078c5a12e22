#pragma once
// The records of the system-information service: name=value texts whose values may carry a type
// marker ("<S>" text, "<B>" Boolean, "<Y>" bytes as hexadecimal digits). A record holding a
// non-empty "SysInfoException" value is a failure report. Records own their text; section views
// read the text of the record that made them.

#include "platform/sysinfo/NameValueList.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kv::sysinfo {

class TSysInfo {
public:
    explicit TSysInfo(std::string_view text);
    virtual ~TSysInfo() = default;
    TSysInfo(const TSysInfo&) = delete;
    TSysInfo& operator=(const TSysInfo&) = delete;

    NameValueList& Values() { return *values_; }
    const NameValueList& Values() const { return *values_; }

    std::string GetValue(std::string_view Name) const;
    std::string GetStringValue(std::string_view Name) const;
    // kv::EConvertError "'%s' is not a valid boolean value" for a value that is no Boolean.
    bool GetBooleanValue(std::string_view Name, bool Default) const;
    std::string GetBytesValue(std::string_view Name, std::string_view Default) const;
    bool HasError() const;
    std::string ErrorMessage() const;

protected:
    explicit TSysInfo(NameValueList& view);   // a view on another record's text

private:
    std::unique_ptr<NameValueList> owned_;
    NameValueList* values_;
};

// The dashboard service's location, from section 1 of a client record.
class TSysServiceLocation : public TSysInfo {
public:
    explicit TSysServiceLocation(NameValueList& values) : TSysInfo(values) {}
    std::string Location() const;
};

// The client's update settings, from section 3 of a client record.
class TCUConfig : public TSysInfo {
public:
    explicit TCUConfig(NameValueList& values) : TSysInfo(values) {}
    bool UpdateAutomatico() const { return GetBooleanValue("UpdateAutomatico", true); }
};

// A record of one installation; `OnRefresh` fetches a numbered section of it.
class TSysInfoSrv : public TSysInfo {
public:
    using RefreshHandler = std::function<std::string(const std::string& key, int section)>;

    TSysInfoSrv(std::string_view text, std::string_view keyName);
    const std::string& Key() const { return key_; }
    RefreshHandler OnRefresh;

protected:
    // Merges the section's text into the record (once per view, when the view is first made).
    void MergeSection(int section);

private:
    std::string key_;
};

class TSysClient : public TSysInfoSrv {
public:
    explicit TSysClient(std::string_view text) : TSysInfoSrv(text, "HLNumber") {}

    std::string CountryCustomization() const { return GetStringValue("CountryCustomization"); }
    std::string HLNumber() const { return GetStringValue("HLNumber"); }
    std::string SystemDir() const { return GetStringValue("SystemDir"); }
    std::string ConfigDir() const { return GetStringValue("ConfigDir"); }
    std::string TipoSistema() const { return GetStringValue("TipoSistema"); }
    std::string WorkingDir() const { return GetStringValue("WorkingDir"); }

    TSysServiceLocation& ServiceLocation();   // section 1
    TCUConfig& CUConfig();                    // section 3

    // `Current` with every name=value line of `Added` set in turn (an empty value removes the line).
    static std::string MergeValues(std::string_view Current, std::string_view Added);

private:
    std::unique_ptr<TSysServiceLocation> serviceLocation_;
    std::unique_ptr<TCUConfig> cuConfig_;
};

class TSysServer : public TSysInfoSrv {
public:
    explicit TSysServer(std::string_view text) : TSysInfoSrv(text, "HlNumber") {}

    std::string Category() const { return GetStringValue("Category"); }
    std::string CountryCustomization() const { return GetStringValue("CountryCustomization"); }
    std::string DictionaryName() const { return GetStringValue("DictionaryName"); }
    std::string DictionaryServer() const { return GetStringValue("DictionaryServer"); }
    std::string DictionaryTypeDB() const { return GetStringValue("DictionaryTypeDB"); }
    std::string DictionaryUserName() const { return GetStringValue("DictionaryUserName"); }
    std::string HlNumber() const { return GetStringValue("HlNumber"); }
    std::string ServerVersion() const { return GetStringValue("ServerVersion"); }
    std::string ServerSystemDir() const { return GetStringValue("ServerSystemDir"); }
    std::string TipoSistema() const { return GetStringValue("TipoSistema"); }
    // The enciphered dictionary password (bytes); empty when absent.
    std::string ConnectionStream() const { return GetBytesValue("ConnectionStream", ""); }
};

class TSysPlatformClient : public TSysInfo {
public:
    explicit TSysPlatformClient(std::string_view text) : TSysInfo(text) {}
    std::string CommonFilesKovexClient() const { return GetStringValue("CommonFilesKovexClient"); }
};

// A list of installation keys, one per line.
class TSysKeyList {
public:
    explicit TSysKeyList(std::string_view text) : text_(text), keys_(text) {}
    virtual ~TSysKeyList() = default;
    const NameValueList& Keys() const { return keys_; }
    bool HasError() const { return text_.find("SysInfoException") != std::string::npos; }
    std::string ErrorMessage() const { return keys_.Value("SysInfoException"); }

private:
    std::string text_;
    NameValueList keys_;
};

class TSysClients : public TSysKeyList {
public:
    using TSysKeyList::TSysKeyList;
};

class TSysServers : public TSysKeyList {
public:
    using TSysKeyList::TSysKeyList;
};

} // namespace kv::sysinfo
