/*
 * Builds result objects from an installation's message catalogue file. When the file is missing or
 * reading it throws, it falls back to the fixed failure result. VResultFromCatalogue resolves the
 * key, joins the folder with the file name, checks that the file exists, and only then asks
 * TVarResult to build from it. VResultToVariant follows the same path and writes the result into a
 * Variant.
 */
#include "platform/except/CatalogueResult.h"

#include "platform/except/InstallationKey.h"
#include "platform/log/TLogFile.h"
#include "runtime/delphi/Delphi.h"

#include <filesystem>

namespace kv {

namespace {

constexpr const char* kCatalogueName = "talvo_msg.atg";
constexpr const char* kNoCatalogue = "El archivo de mensajes %s no existe. #13#10 Mensaje original: Código (%d) - %s.";
constexpr const char* kCatalogueFailed =
    "No fue posible invocar al método de generación de la excepción. #13#10 Mensaje original: Código (%d) - %s.";

} // namespace

std::shared_ptr<TVarResult> FixedFailureResult(std::string Message, std::string NativeMessage, std::string Method,
                                               std::string Component)
{
    return std::make_shared<TVarResult>(16, std::move(Component), std::move(Method), 1000, "", std::move(Message),
                                        std::move(NativeMessage), "", 0, 0, 'T');
}

std::shared_ptr<TVarResult> VResultFromCatalogue(const std::string& Key, const std::string& Component,
                                                 const std::string& Method, const std::string& Params,
                                                 const std::string& NativeMessage, std::int32_t Code)
{
    const std::string key = ResolveInstallationKey(Key);
    // The folder text is joined to the file name without adding a separator.
    const std::string file = MessageFileFolder(key) + kCatalogueName;
    std::error_code ignored;
    // The error_code overload returns false on a filesystem error, so an unreadable path is
    // treated as a missing catalogue instead of throwing.
    if (!std::filesystem::exists(file, ignored)) {
        // The caller may be anyone, signed on or not: the result names the file, the log its folder.
        try {
            LogFile().WriteLog(ltError, Format(kNoCatalogue, {file, Code, NativeMessage}));
        } catch (...) {
            // a server thread with no logger yet: the result still says what is missing
        }
        return FixedFailureResult(Format(kNoCatalogue, {std::string(kCatalogueName), Code, NativeMessage}), "", Method,
                                  Component);
    }
    try {
        // Parameters and the native message go to the catalogue's builder unchanged.
        return TVarResult::CreateFromCatalogue(file, Component, Method, Code, NativeMessage, Params);
    } catch (const std::exception& error) {
        // The builder's own error text becomes the native message of the fixed failure result, and
        // only std::exception types are caught.
        return FixedFailureResult(Format(kCatalogueFailed, {Code, NativeMessage}), error.what(), Method, Component);
    }
}

void VResultToVariant(const std::string& Key, const std::string& Component, const std::string& Method,
                      std::int32_t Code, const std::string& NativeMessage, const std::string& Params,
                      Variant& VResult)
{
    // VResultFromCatalogue never returns null, so the dereference here needs no check.
    VResultFromCatalogue(Key, Component, Method, Params, NativeMessage, Code)->ToVResult(VResult);
}

} // namespace kv
