// Changing the company (from its menu or the company list) and an item's help (F1).

#include "launcher/ui/TMainWindowModules.h"

#include "launcher/ui/HtmlHelpBinding.h"
#include "launcher/ui/TMenuTreeView.h"
#include "launcher/ui/TfrmCompanySelect.h"
#include "launcher/ui/TfrmMenuKovex.h"
#include "launcher/ui/WindowProgress.h"
#include "runtime/core/Exceptions.h"
#include "runtime/delphi/Delphi.h"
#include "runtime/text/Text.h"

#include <QDockWidget>

#include <filesystem>

namespace kv::launcher {

namespace {

constexpr std::int32_t MB_ICONEXCLAMATION = 48;

// The platform's catalogue codes, and what the other platform says in their place.
constexpr std::int32_t UnexpectedCode = 1000;
constexpr const char* UnexpectedText =
    "Se detectó una situación inesperada. Por favor comuníquese con el administrador del sistema.";
constexpr std::int32_t NoItemHelpCode = 1344;
constexpr const char* NoItemHelpText = "No se encuentra disponible ayuda para este ítem.";
constexpr std::int32_t MissingHelpFileCode = 1476;
constexpr const char* MissingHelpFileText = "No se encontró el archivo de ayuda (%s)";

std::string WithTrailingSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

} // namespace

// A company id that, once trimmed, already matches the decimal text of the one asked for ends
// here, so picking the current company shows no progress and saves nothing. Otherwise the adapter
// switches; if it refuses, its message is shown and the previous company is restored.
void TMainWindowModules::ChangeCompany(std::int32_t companyId)
{
    const std::string previous = text::trim(CompanyId());
    if (previous == IntToStr(companyId)) return;
    WindowProgress progress(window_, QStringLiteral("Cambiando de empresa..."));
    // This runs before the adapter switches, while the trees shown are still those of the old
    // company.
    SaveLastPositions();
    SetProcessCaption({});
    std::string message;
    if (!adapter_.ChangeCompany(companyId, message)) {
        try {
            adapter_.ShowMessage(Owner(), message, "", MB_ICONEXCLAMATION);
        } catch (...) {
            // Going back matters more than the box.
        }
        std::string ignored;
        // StrToIntDef turns a non-numeric previous id into 0, so an empty id tries company 0. This
        // second attempt's message is discarded.
        if (!adapter_.ChangeCompany(StrToIntDef(previous, 0), ignored)) {
            // On the Talvo platform the catalogue error is raised first; the Exception with the
            // same text is thrown only if raisePlatformError returns.
            if (adapter_.IsTalvoPlatform()) edges_.raisePlatformError(UnexpectedCode, "");
            throw Exception(UnexpectedText);
        }
    }
    // This is reached after a successful switch and after a successful return to the previous
    // company, so the module list matches whichever company is now active.
    BuildModuleList();
    window_.CompanyChanged();
}

void TMainWindowModules::ShowCompanyList()
{
    const auto user = adapter_.GetUser();
    TfrmCompanySelect dialog(&window_);
    std::int32_t company = 0;
    // With no user, an empty Variant is passed. The trimmed current id lets the dialog mark the
    // current company, and picking it again does nothing because ChangeCompany compares ids first.
    if (dialog.SelectCompany(user ? user->UserCompanies() : Variant(), smallImages_.get(),
                             Variant(text::trim(CompanyId())), company))
        ChangeCompany(company);
}

void TMainWindowModules::ShowItemHelp(TMenuTreeView& tree)
{
    const IMenuNode* node = tree.SelectedNode();
    const TMenuItemData* data = node ? node->Data() : nullptr;
    // Folders and records without a process number have no item help, so F1 on them does nothing.
    if (!data || data->ProcessNumber.empty()) return;
    std::int32_t context = data->HelpContext;
    std::string file;
    // context and file are in/out: the adapter may replace the record's help context and fill in a
    // file. An empty file makes ShowHelp fall back to the module's help file.
    adapter_.GetItemHelp(tree.ModuleNumber(), ProcessNumberOf(data->ProcessNumber), context, file);
    ShowHelp(tree.ModuleNumber(), file, context);
}

void TMainWindowModules::ShowHelp(std::int32_t moduleNumber, std::string file, std::int32_t helpContext)
{
    // Without a viewer no help file can be shown: say so before looking for one.
    edges_.requireHelpViewer();
    const bool talvo = adapter_.IsTalvoPlatform();
    if (file.empty()) {
        const std::string name = adapter_.GetModuleHelpFile(moduleNumber);
        if (name.empty()) {
            if (talvo) edges_.raisePlatformError(NoItemHelpCode, "");
            throw Exception(NoItemHelpText);
        }
        // For example, a system dir of "/opt/sys" and a name of "mod.chm" give "/opt/sys/mod.chm";
        // an empty system dir leaves the bare name relative.
        file = WithTrailingSlash(adapter_.GetSystemDir()) + name;
    }
    std::error_code error;
    // The error_code overload reports an unreadable or missing path as false instead of throwing,
    // so both cases give the missing-file error.
    if (!std::filesystem::is_regular_file(file, error)) {
        if (talvo) edges_.raisePlatformError(MissingHelpFileCode, file);
        throw Exception(Format(MissingHelpFileText, {file}));
    }
    // A nonzero context opens that topic; zero opens the file's table of contents.
    if (helpContext != 0)
        edges_.showHelp(&window_, file, HH_HELP_CONTEXT, static_cast<std::uintptr_t>(helpContext));
    else
        edges_.showHelp(&window_, file, HH_DISPLAY_TOC, 0);
}

} // namespace kv::launcher
