/*
 * Loads a server library and has it register itself. Every class it reports goes into a new
 * ComPlusHost, and the CLSIDs marked for sockets are collected as creatable. A library that offers
 * none of those stops the start with EHostStart.
 */
#include "server/host/HostedClasses.h"

#include "server/host/ServerLibrary.h"

namespace kv::host {

HostedClasses LoadHostedClasses(const std::filesystem::path& library, const std::string& computerName)
{
    const ServerLibrary server(library);
    server.registerServer();
    HostedClasses classes;
    classes.host = computerName.empty() ? std::make_shared<ComPlusHost>() : std::make_shared<ComPlusHost>(computerName);
    for (const ComPlusClass& info : server.classes()) {
        classes.host->registerClass(info);
        if (info.sockets) classes.creatable.insert(info.clsid);
    }
    if (classes.creatable.empty())
        throw EHostStart("La librería " + library.string() + " no ofrece ninguna clase creable por socket");
    return classes;
}

} // namespace kv::host
