#include "MainWindowTestSupport.h"

#include <algorithm>
#include <fstream>
#include <random>

namespace kv::launcher::testing {

namespace {

class User final : public IUserAdapter {
public:
    explicit User(std::string name) : name_(std::move(name)) {}
    std::string UserName() override { return name_; }
    std::string UserText2() override { return {}; }
    std::string CommandLineUser() override { return name_; }
    bool PlatformAccount() override { return true; }
    std::string EncryptedPassword() override { return {}; }
    Variant UserCompanies() override { return {}; }

private:
    std::string name_;
};

class Company final : public ICompanyAdapter {
public:
    std::string CompanyName() override { return "Distribuidora del Sur"; }
    std::string CompanyHint() override { return "Empresa 1"; }
    std::string CompanyId() override { return "1"; }
    Variant ModulesRecordset() override { return {}; }
};

} // namespace

std::int32_t FakeWindowAdapter::ShowMessage(std::int32_t, const std::string& text, const std::string& caption,
                                            std::int32_t flags)
{
    messages.push_back({text, caption, flags});
    if (answers.empty()) throw std::runtime_error("no box can be shown");
    const std::int32_t answer = answers.front();
    answers.pop_front();
    return answer;
}

std::shared_ptr<IUserAdapter> FakeWindowAdapter::GetUser() { return std::make_shared<User>(userName); }
std::shared_ptr<ICompanyAdapter> FakeWindowAdapter::GetCompany() { return std::make_shared<Company>(); }

MainWindowTest::MainWindowTest()
{
    std::random_device random;
    folder = std::filesystem::temp_directory_path() / ("kv-mainwindow-" + std::to_string(random())) / "Wrk";
    adapter->workingDir = folder.string();
}

MainWindowTest::~MainWindowTest()
{
    std::error_code ignored;
    std::filesystem::remove_all(folder.parent_path(), ignored);
}

std::unique_ptr<TfrmMenuKovex> MainWindowTest::MakeWindow(std::vector<std::string> parameters, int screenWidth)
{
    MenuWindowOptions options;
    options.adapterFactory = [this] { return adapter; };
    options.parameters = std::move(parameters);
    options.screenWidth = [screenWidth] { return screenWidth; };
    options.freeSplash = [this] { ++splashFreed; };
    auto window = std::make_unique<TfrmMenuKovex>(std::move(options));
    window->resize(1100, 700);
    return window;
}

void MainWindowTest::WriteFile(const std::string& name, const std::string& content) const
{
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << content;
}

std::vector<std::string> MainWindowTest::FolderFiles() const
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(".lock")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace kv::launcher::testing
