#pragma once
// The three programs beside the launcher that the viewer starts, and the one way it starts them:
// the argument vector exactly as built (never a command line, never a shell), the child reaped when
// it ends. Their names are this installation's; they live in the program folder.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kv::dashboard {

inline constexpr std::string_view kConfigurationTool = "kvtablero-config";
inline constexpr std::string_view kAdministrationTool = "kvtablero-admin";
inline constexpr std::string_view kDashboardViewerTool = "kvtablero-visor";

// A program text from a link or a setting: "\" taken as "/", a relative one under `programFolder`.
std::filesystem::path programPath(std::string_view file, const std::filesystem::path& programFolder);

// Starts `program` with `arguments` (without the program itself) in `folder` (empty: ours).
// Answers whether it started; the arguments are never logged (one of them may be a password).
bool startSibling(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                  const std::filesystem::path& folder);

} // namespace kv::dashboard
