// kvregistrar: registers one exception from the command line into the registration log, as the
// server does for the platform's calls. For scripts and for checking an installation's log.
//
//   kvregistrar [--log FILE] Key User Terminal Company EventType ErrorType Component Method Message
//               NativeMessage ErrorCode

#include "outside/registrar/TExceptionRegistrarServer.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::filesystem::path log = kv::registrar::DefaultRegistrationLog();
    if (args.size() >= 2 && args[0] == "--log") {
        log = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() != 11) {
        std::fprintf(stderr, "usage: kvregistrar [--log FILE] Key User Terminal Company EventType ErrorType "
                             "Component Method Message NativeMessage ErrorCode\n");
        return 2;
    }
    char* end = nullptr;
    const long errorType = std::strtol(args[5].c_str(), &end, 10);
    const bool typeOk = *end == '\0' && !args[5].empty();
    const long errorCode = std::strtol(args[10].c_str(), &end, 10);
    if (!typeOk || *end != '\0' || args[10].empty()) {
        std::fprintf(stderr, "kvregistrar: ErrorType and ErrorCode must be integers\n");
        return 2;
    }
    kv::registrar::TExceptionRegistrarServer server(log);
    kv::Variant answer;
    const auto hresult = server.RegisterException(args[0], args[1], args[2], args[3], args[4],
                                                  static_cast<std::int32_t>(errorType), args[6], args[7], args[8],
                                                  args[9], static_cast<std::int32_t>(errorCode), answer);
    if (hresult < 0) {
        std::fprintf(stderr, "kvregistrar: cannot write %s\n", log.c_str());
        return 1;
    }
    return 0;
}
