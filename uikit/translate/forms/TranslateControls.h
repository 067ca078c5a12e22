#pragma once
// The form translation: puts the country wording into every text a window shows (captions, tool
// tips, menu and action texts, tab texts, list items, field labels). The main window calls
// InternacionalizarFormulario once when it is shown, with the country code of the session's company:
// a Chilean company ("CL", any case) gets the Chilean wording, every other country the Argentine one.

#include "uikit/translate/forms/ControlTexts.h"
#include "uikit/translate/forms/FormComponents.h"

#include <string_view>

class QObject;
class QWidget;

namespace kv::uikit {

// Translates every component the form owns (FormComponents.h), in list order, then the form itself.
// The first component whose translation fails stops the walk with ETalvo ("uTranslateControls",
// "InternacionalizarComponente", 2007, the component's name): the components after it and the form's
// own caption stay as they were. `widthMode` goes to the translator (-1 from the main window);
// `spare` is not used.
void InternacionalizarFormulario(QWidget* form, int widthMode, std::string_view countryCode, int spare);

// One component's texts; any failure becomes the ETalvo above.
void InternacionalizarComponente(const FormComponent& component, int widthMode, std::string_view countryCode);

// One component's texts, through the country wording translator.
void InternacionalizarControl(const FormComponent& component, int widthMode, std::string_view countryCode);

// The translator's result column: 2 (Chilean) when the country code upper-cased is "CL", else 1.
int CountryWordingColumn(std::string_view countryCode);

// True when the object's class or one of its ancestors has that name, compared without namespaces
// after plain upper-casing (a to z) of both names.
bool InheritsFromClassName(const QObject* component, std::string_view className);

// The walk of InternacionalizarFormulario with any text translation.
void TranslateForm(QWidget* form, const TextTranslation& translation);

} // namespace kv::uikit
