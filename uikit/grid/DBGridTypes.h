#pragma once
// The grid's option set, its event types and its fixed texts. The option bits keep the order of the
// data grid's published option set, so a stored `Options` number (3325 by default) reads the same.

#include <functional>
#include <string>
#include <string_view>

class QObject;

namespace kv {
class TDataSet;
}

namespace kv::uikit {

enum TDBGridOption : unsigned {
    dgEditing = 1u << 0,
    dgAlwaysShowEditor = 1u << 1,
    dgTitles = 1u << 2,
    dgIndicator = 1u << 3,
    dgColumnResize = 1u << 4,
    dgColLines = 1u << 5,
    dgRowLines = 1u << 6,
    dgTabs = 1u << 7,
    dgRowSelect = 1u << 8,
    dgAlwaysShowSelection = 1u << 9,
    dgConfirmDelete = 1u << 10,
    dgCancelOnExit = 1u << 11,
    dgMultiSelect = 1u << 12,
};
using TDBGridOptions = unsigned;
// Editing, titles, indicator, column resize, column and row lines, tabs, confirm delete, cancel on exit.
inline constexpr TDBGridOptions kDefaultGridOptions = 3325;

// How a column's cell editor offers help.
enum class TColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };

using TNotifyEvent = std::function<void(QObject* sender)>;
using TNotifyEventContinue = std::function<void(QObject* sender, bool& Continue)>;
using TDataSetNotifyEventBR = std::function<void(TDataSet& dataset, const std::string& fieldName)>;
using TDblClickTitleEvent = std::function<void(QObject* sender, int colBr)>;

// Message box answers and styles the grid asks its message seam for.
enum class GridMessageKind { Confirm, Information };
enum class GridAnswer { Yes, No, Ok };

namespace grid_text {
inline constexpr std::string_view ConfirmCaption = "Confirmación";
inline constexpr std::string_view ConfirmOne = "El registro será borrado, ¿confirma?";
inline constexpr std::string_view ConfirmMany = "¿Los registros seleccionados serán borrados ¿Confirma?";
inline constexpr std::string_view NotNumeric = "El valor ingresado %s no es de tipo numérico";
inline constexpr int NotNumericCode = 165;
inline constexpr std::string_view InvalidDataware = "Tipo dataware invalido";
} // namespace grid_text

} // namespace kv::uikit
