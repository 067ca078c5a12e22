#pragma once
// The "Buscar..." panel of the main window: the older search form, a text field, the scope ("En el
// módulo actual" / "En todos los módulos"), a "Buscar" button and a grid of what was found. It
// searches as the tool bar's box does (the same words, folding and order) through the window's
// modules, keeps the matches of the chosen scope in a client dataset, and "Abrir" opens the current
// row as picking it in the box's drop-down would.
//
// A row holds what the search yields: IDMenu is the node's place in its module's tree (with
// NumeroModulo it names the node), DescripcionMenu its path inside the module, NombreExe,
// ParametroExe and NumeroAcceso come from its record, NombreModulo is the module's listed name and
// the calculated NombreModulo2 drops its "&". IDPadre, Nivel, OrdenEnNivel, Imagen16 and Imagen32
// stay Null: the search's results do not carry them.
//
// The window hands it its hooks and, once its panels are ready, calls SetPanelsReady: from then on
// each width change of the grid scales its two columns by the new width over the old one.

#include "launcher/ui/MenuSearch.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kv {
class TClientDatasetBR;
class TDataSource;
}
namespace kv::uikit {
class TDBGridBr;
}

namespace kv::launcher {

class IMainWindowModules;
class IMenuPlatformAdapter;

class MenuSearchPanel final : public QWidget {
    Q_OBJECT
public:
    // What the panel asks of the window; a hook left empty finds nothing or does nothing.
    struct Hooks {
        // The tool bar box's search: every module's matches, the current module first.
        std::function<std::vector<MenuSearchResult>(const std::vector<std::string>& foldedWords)> search;
        // The module shown now; -1 before the first.
        std::function<std::int32_t()> currentModule;
        // The name of a module as the company lists it (may hold "&").
        std::function<std::string(std::int32_t moduleNumber)> moduleName;
        // Opens a result as the box's drop-down does.
        std::function<void(const MenuSearchResult& result)> open;
    };

    explicit MenuSearchPanel(QWidget* parent = nullptr);
    ~MenuSearchPanel() override;

    void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    // The panels are arranged: the grid's width now (none while it was never shown) is the one the
    // next width change is measured against.
    void SetPanelsReady();
    // The grid is `newWidth` wide now: once the panels are ready each column takes its width times
    // the new width over the stored one (truncated), and the new width is stored. The grid's own
    // resizes call it.
    void GridWidthChanged(int newWidth);

    // "Buscar": the rows of the field's words in the chosen scope replace the dataset's.
    void Search();
    // "Abrir": the current row opened; nothing while the action is disabled.
    void Open();
    // The company changed: rows found in the previous company's menus are searched for again in the
    // new company's (the field and the scope as they are), or go when the field holds no words.
    void CompanyChanged();

    QLineEdit& Field() const { return *field_; }
    QRadioButton& CurrentModuleOption() const { return *currentModule_; }
    QRadioButton& AllModulesOption() const { return *allModules_; }
    QPushButton& SearchButton() const { return *searchButton_; }
    QAction& OpenAction() const { return *openAction_; }
    uikit::TDBGridBr& Grid() const { return *grid_; }
    TClientDatasetBR& DataSet() const { return *dataSet_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void CreateDataSet();
    void CreateForm();
    void FillDataSet(const std::vector<MenuSearchResult>& results);
    void UpdateActions();
    std::string ModuleName(std::int32_t moduleNumber) const;

    Hooks hooks_;
    std::unique_ptr<TClientDatasetBR> dataSet_;
    std::unique_ptr<TDataSource> source_;
    QLineEdit* field_ = nullptr;
    QRadioButton* currentModule_ = nullptr;
    QRadioButton* allModules_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QAction* openAction_ = nullptr;
    uikit::TDBGridBr* grid_ = nullptr;
    std::vector<MenuSearchResult> results_;   // the rows' results, found again by module and node
    bool panelsReady_ = false;
    int gridWidth_ = 0;                        // 0: no width known yet, the next one is only stored
};

// The hooks of a window's panel: its modules' search and open, its current module, and the module
// names of the adapter's module list.
MenuSearchPanel::Hooks MenuSearchPanelHooks(IMainWindowModules& modules, IMenuPlatformAdapter& adapter);

} // namespace kv::launcher
