#pragma once
// The viewer's own pages: the built-in indicator template (used when no template file is found)
// and the message page it shows while fetching and after a failure.

#include <string>
#include <string_view>

namespace kv::dashboard {

// The name that stands for the built-in template.
inline constexpr std::string_view kBuiltInTemplateName = "PlantillaPorDefecto";
inline constexpr std::string_view kFetchingPicture = "Buscando_Indicadores.gif";
inline constexpr std::string_view kFailurePicture = "tablero_x.gif";

// The built-in template: link bar, one band per panel, a row per indicator, the legend.
const std::string& builtInTemplate();

// The "Desconectado" page: the fetching or the failure picture and the message (escaped) below it.
std::string messagePage(std::string_view message, bool fetching);

} // namespace kv::dashboard
