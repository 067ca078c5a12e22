#pragma once
// What the main window's tests share: a platform adapter that answers from its fields and records
// the boxes it is asked to show, a fresh working folder per test, and a window made over them.

#include "dashboard/viewer/IndicatorSource.h"
#include "launcher/testing/FakeMenuPlatformAdapter.h"
#include "launcher/ui/TfrmMenuKovex.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv::launcher::testing {

// An indicator source that never fetches: the viewer shows its message page ("sin servicio").
class IdleIndicatorSource final : public dashboard::IndicatorSource {
public:
    bool Suspended() const override { return true; }
    void Resume() override {}
    void setCompanyFilter(std::string) override {}
    std::string ValuesAsText() const override { return {}; }
    bool Success() const override { return false; }
    std::string ErrorText() const override { return "sin servicio"; }
    TDateTime FetchTime() const override { return 0; }
};

// The window's platform: the base's answers, except that a box it has no answer left for cannot be
// shown (ShowMessage raises).
class FakeWindowAdapter final : public FakeMenuPlatformAdapter {
public:
    FakeWindowAdapter() { answerWhenNoneLeft.reset(); }
};

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest();
    ~MainWindowTest() override;

    // A window over `adapter` with the given parameters (parameter 1 first) and screen width.
    std::unique_ptr<TfrmMenuKovex> MakeWindow(std::vector<std::string> parameters = {}, int screenWidth = 1280);
    std::filesystem::path File(const std::string& name) const { return folder / name; }
    void WriteFile(const std::string& name, const std::string& content) const;
    // The file names in the working folder, sorted (lock files left out).
    std::vector<std::string> FolderFiles() const;

    std::filesystem::path folder;
    std::shared_ptr<FakeWindowAdapter> adapter = std::make_shared<FakeWindowAdapter>();
    int splashFreed = 0;
    // The window's indicator viewer factory, when a test gives one.
    decltype(MenuWindowOptions::indicatorViewerFactory) indicatorViewerFactory;
    // Changes a test makes to the window's options before the window is made.
    std::function<void(MenuWindowOptions&)> adjustOptions;

private:
    // KOVEX_ROOT and KOVEX_RUNTIME_DIR point into the test's folder: the favourites and the message
    // bus stay there.
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnvironment_;
};

} // namespace kv::launcher::testing
