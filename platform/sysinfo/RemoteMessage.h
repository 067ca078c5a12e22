#pragma once
// The remote-call messages of the system-information service (README.md describes the bytes).
// A request names the library, the service and the operation and carries the parameters in order,
// each under its name; an answer carries "Result" first and then the out parameters, or the
// message of the error the service raised. Every length and count read is checked against what is
// left and capped; a malformed message raises kv::EParserError.

#include "platform/sysinfo/SysInfoIntf.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::sysinfo {

inline constexpr std::size_t kMaxText = 1u << 20;
inline constexpr std::size_t kMaxValues = 32;
inline constexpr std::size_t kMaxServices = 4096;

enum class ValueType : std::uint8_t { Integer = 1, Boolean = 2, String = 3, WideString = 4, ServiceList = 5 };

struct RemoteValue {
    std::string name;
    ValueType type = ValueType::String;
    std::int32_t integer = 0;
    bool boolean = false;
    std::string text;
    ServiceList services;

    static RemoteValue Integer(std::string name, std::int32_t v);
    static RemoteValue Boolean(std::string name, bool v);
    static RemoteValue String(std::string name, std::string v);
    static RemoteValue WideString(std::string name, std::string v);
    static RemoteValue Services(std::string name, ServiceList v);
};

struct RemoteRequest {
    std::string library;
    std::string service;
    std::string operation;
    std::vector<RemoteValue> params;
};

struct RemoteAnswer {
    bool failed = false;
    std::string errorClass;          // when failed
    std::string errorMessage;        // when failed
    std::vector<RemoteValue> values; // "Result" first, then the out parameters

    static RemoteAnswer Failure(std::string errorClass, std::string message);
};

std::string EncodeRequest(const RemoteRequest& request);
RemoteRequest DecodeRequest(std::string_view bytes);
std::string EncodeAnswer(const RemoteAnswer& answer);
RemoteAnswer DecodeAnswer(std::string_view bytes);

// The value of that name and type; kv::EParserError when it is missing or of another type.
const RemoteValue& ExpectValue(const std::vector<RemoteValue>& values, std::size_t index, std::string_view name,
                               ValueType type);

} // namespace kv::sysinfo
