/*
 * Sets up and tears down each main-window test. The constructor picks a randomly named folder
 * under the system temp directory and hands its path to the shared adapter as the working
 * directory. It also points KOVEX_ROOT and KOVEX_RUNTIME_DIR at siblings of that folder,
 * remembering their earlier values. The destructor puts those values back and deletes the whole
 * random folder. MakeWindow builds each window over the same adapter, splash counter and factory,
 * so the test reads what the window did from the fixture.
 */
#include "MainWindowTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>

namespace kv::launcher::testing {

MainWindowTest::MainWindowTest()
{
    std::random_device random;
    // The random number keeps concurrent or leftover runs apart; this folder is not created here,
    // only by WriteFile when first needed.
    folder = std::filesystem::temp_directory_path() / ("kv-mainwindow-" + std::to_string(random())) / "Wrk";
    adapter->workingDir = folder.string();
    const std::pair<const char*, std::filesystem::path> environment[] = {
        {"KOVEX_ROOT", folder.parent_path() / "root"}, {"KOVEX_RUNTIME_DIR", folder.parent_path() / "run"}};
    for (const auto& [name, value] : environment) {
        const char* old = std::getenv(name);
        // nullopt records that the variable was unset, so the destructor unsets it rather than
        // setting it to an empty value.
        savedEnvironment_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name, value.c_str(), 1);
    }
}

MainWindowTest::~MainWindowTest()
{
    for (const auto& [name, value] : savedEnvironment_) {
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
        else ::unsetenv(name.c_str());
    }
    std::error_code ignored;
    // Removes the random parent, which holds Wrk, root and run; the error code keeps a missing
    // folder or a failed removal from throwing inside a destructor.
    std::filesystem::remove_all(folder.parent_path(), ignored);
}

std::unique_ptr<TfrmMenuKovex> MainWindowTest::MakeWindow(std::vector<std::string> parameters, int screenWidth)
{
    MenuWindowOptions options;
    options.adapterFactory = [this] { return adapter; };
    options.parameters = std::move(parameters);
    options.screenWidth = [screenWidth] { return screenWidth; };
    options.freeSplash = [this] { ++splashFreed; };
    options.indicatorViewerFactory = indicatorViewerFactory;
    // Runs last, so a test's changes override any of the defaults set above.
    if (adjustOptions) adjustOptions(options);
    auto window = std::make_unique<TfrmMenuKovex>(std::move(options));
    window->resize(1100, 700);
    return window;
}

void MainWindowTest::WriteFile(const std::string& name, const std::string& content) const
{
    std::filesystem::create_directories(folder);
    // Binary mode writes the bytes without newline translation; the temporary stream flushes and
    // closes at the end of the statement.
    std::ofstream(folder / name, std::ios::binary) << content;
}

std::vector<std::string> MainWindowTest::FolderFiles() const
{
    std::vector<std::string> names;
    std::error_code error;
    // If the folder does not exist yet, the error form yields no entries, so the result is empty
    // instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(".lock")) names.push_back(name);
    }
    // Directory order is unspecified, so sorting lets tests compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace kv::launcher::testing
