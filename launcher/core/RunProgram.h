#pragma once
// Starting a program as the launcher does: through the shell, and, when the program file is
// missing, by handing it to the outside update administrator object, which fetches and starts it.

#include <cstdint>
#include <string>
#include <string_view>

namespace kv::launcher {

inline constexpr const char* UpdateAdministratorProgId = "TalvoUpdateAdministrator.UpdateAdministrator";
// The environment variable that names the launcher's installation to the programs it starts.
inline constexpr const char* InstallationVariable = "KOVEX_INSTALLATION";

// The shell's answer: above 32 for success. A file name without extension gets ".Exe", unless a file
// of that very name exists (as it stands, or a relative one in the working folder). The program
// gets the installation identifier in its environment (InstallationVariable), and its failure in
// its first seconds is reported (EarlyFailureNotice.h). A missing file (2) goes to the update
// administrator, and the answer is then 33; without the object, or when it fails, the answer stays 2.
std::intptr_t ShellExecuteProgram(std::intptr_t ownerWindow, std::string_view verb, std::string file,
                                  const std::string& installationId, int showMode, const std::string& workingFolder,
                                  const std::string& commandLine);

// What a failed start shows beside its message, by the shell's answer (in Spanish).
std::string ShellResultDetail(std::intptr_t result);

// The launcher's own program file, to start it again ("Nueva Ventana"): the running program's path
// without the " (deleted)" the system adds once that file was replaced while the program ran (an
// update, a new build), since the name now holds the program that replaced it.
std::string OwnProgramFile();
std::string WithoutReplacedMark(std::string path);

// One field of a module program's command line: the text in double quotes, then one blank.
std::string QuoteParam(std::string_view text);

} // namespace kv::launcher
