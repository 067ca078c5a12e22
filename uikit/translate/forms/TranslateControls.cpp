/*
 * Runs the component translation over a window, with country-specific entry points around it.
 * TranslateForm translates the owned components first and the form last, each through
 * translateComponent. translateComponent turns any exception into ETalvo error 2007 naming the
 * component. InternacionalizarControl calls TranslateComponentTexts directly, so its failures pass
 * through as thrown. The country code picks the translator column once per call.
 */
#include "uikit/translate/forms/TranslateControls.h"

#include "platform/except/ETalvo.h"
#include "uikit/translate/country/TTalvoTranslator.h"
#include "uikit/translate/country/WordingCase.h"

#include <QMetaObject>
#include <QObject>
#include <QWidget>

namespace kv::uikit {
namespace {

constexpr int kTranslationFailed = 2007;

TextTranslation countryTranslation(int widthMode, std::string_view countryCode)
{
    const int column = CountryWordingColumn(countryCode);
    // The lambda captures width mode and column by value, so it stays usable after countryCode's
    // storage is gone.
    return [widthMode, column](std::string_view text) { return TTalvoTranslator::Translate(text, widthMode, column); };
}

void translateComponent(const FormComponent& component, const TextTranslation& translation)
{
    try {
        TranslateComponentTexts(component, translation);
    } catch (...) {
        // catch (...) also catches an ETalvo thrown inside, so the caller always sees error 2007.
        // The first exception is not passed on.
        throw ETalvo("uTranslateControls", "InternacionalizarComponente", kTranslationFailed, component.Name());
    }
}

std::string_view unqualified(std::string_view className)
{
    // rfind finds the last separator, so "kv::uikit::Frame" gives "Frame". A name without "::" is
    // returned whole.
    const std::size_t colons = className.rfind("::");
    return colons == std::string_view::npos ? className : className.substr(colons + 2);
}

} // namespace

void TranslateForm(QWidget* form, const TextTranslation& translation)
{
    if (!form)
        return;
    for (const FormComponent& component : OwnedComponents(form))
        translateComponent(component, translation);
    // The form comes last, so a failure in any component leaves the form's own texts untranslated.
    translateComponent(FormComponent(form), translation);
}

void InternacionalizarFormulario(QWidget* form, int widthMode, std::string_view countryCode, int /*spare*/)
{
    TranslateForm(form, countryTranslation(widthMode, countryCode));
}

void InternacionalizarComponente(const FormComponent& component, int widthMode, std::string_view countryCode)
{
    translateComponent(component, countryTranslation(widthMode, countryCode));
}

void InternacionalizarControl(const FormComponent& component, int widthMode, std::string_view countryCode)
{
    TranslateComponentTexts(component, countryTranslation(widthMode, countryCode));
}

int CountryWordingColumn(std::string_view countryCode)
{
    // Exact comparison after upper-casing: "cl" gives kChilean, while " CL" or "CLP" give
    // kArgentine.
    return wording::PlainUpperCase(countryCode) == "CL" ? TTalvoTranslator::kChilean : TTalvoTranslator::kArgentine;
}

bool InheritsFromClassName(const QObject* component, std::string_view className)
{
    const std::string wanted = wording::PlainUpperCase(unqualified(className));
    // Walks the moc class chain from the object's own class up to QObject. A null object starts no
    // chain and so gives false.
    for (const QMetaObject* meta = component ? component->metaObject() : nullptr; meta; meta = meta->superClass())
        if (wording::PlainUpperCase(unqualified(meta->className())) == wanted)
            return true;
    return false;
}

} // namespace kv::uikit
