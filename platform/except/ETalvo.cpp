/*
 * The public constructor has the catalogue build the result under kNoKey; the private one keeps
 * that result and uses its Message as the exception text.
 */
#include "platform/except/ETalvo.h"

#include "platform/except/CatalogueResult.h"
#include "platform/except/InstallationKey.h"

namespace kv {

ETalvo::ETalvo(const std::string& Component, const std::string& Method, std::int32_t Code, const std::string& Params)
    : ETalvo(VResultFromCatalogue(kNoKey, Component, Method, Params, "", Code))
{
}

ETalvo::ETalvo(std::shared_ptr<const TVarResult> result) : Exception(result->Message), result_(std::move(result)) {}

} // namespace kv
