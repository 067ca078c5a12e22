#pragma once
// What kvpingd does with one call: checks that it is the usage ping ("brpingLibrary",
// "ruvavaRizodov", "ping" with the text "Version" and the wide text "Data"), appends one line to
// its log and answers. The line holds the time, the version and only the key names of the ping
// text and its size: the values describe a workstation and stay out of the log.

#include "outside/ping/PingCall.h"

#include <filesystem>
#include <mutex>
#include <string>

namespace kv::ping {

struct PingAnswer {
    int httpStatus = 200;
    std::string body;   // an EncodeAnswer
};

class PingService {
public:
    // `status` is the HTTP status every well-formed ping is answered with (tests set others);
    // `failText`, when not empty, makes every ping answer a failure with that message.
    PingService(std::filesystem::path logFile, int status, std::string failText);

    PingAnswer Handle(std::string_view body);

private:
    void LogPing(const RemoteCall& call);

    std::filesystem::path logFile_;
    int status_;
    std::string failText_;
    std::mutex mutex_;
};

// The log line's summary of a ping text: its key names (the part before "=" of each CR LF line)
// joined by ",".
std::string KeyNames(std::string_view pingText);

} // namespace kv::ping
