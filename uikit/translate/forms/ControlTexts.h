#pragma once
// The texts each kind of component shows, and how one component's texts are translated: a widget's
// tool tip first, then the texts of the first row of the class table that matches the component
// (ControlTexts.cpp). A widget that only shows an action (a tool button with a default action) has
// no texts of its own: they follow the action, which is translated in its own turn, once.
//
// The translation of one text is a parameter, so the walk can be exercised with any text function.

#include "uikit/translate/forms/FormComponents.h"

#include <functional>
#include <string>
#include <string_view>

namespace kv::uikit {

using TextTranslation = std::function<std::string(std::string_view)>;

void TranslateComponentTexts(const FormComponent& component, const TextTranslation& translation);

} // namespace kv::uikit
