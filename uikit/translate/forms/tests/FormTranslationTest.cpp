/*
 * Checks the form walk end to end on a sample window with one component of each kind, using both
 * the country wording and a marking translation. SampleForm parents its widgets so that
 * OwnedComponents reaches them in creation order. expectations() pairs each visible text with its
 * Chilean and Argentine result. Further tests cover a main window's menu bar and scroll area, and
 * captions the table has no word for.
 */
#include "uikit/translate/forms/TranslateControls.h"

#include "runtime/data/Recordset.h"
#include "runtime/dataset/DataSet.h"
#include "runtime/dataset/DataSource.h"
#include "runtime/dataset/FieldKinds.h"
#include "uikit/Frame.h"
#include "uikit/Panel.h"
#include "uikit/grid/TDBGridBr.h"
#include "uikit/translate/forms/DataSetComponent.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMainWindow>
#include <QMenuBar>
#include <QScrollArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Lets gtest show QString values in failure messages as quoted text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace kv::uikit {
namespace {

// A window with one component of each kind the translation knows, a control of another kind, a
// frame and a dialog with a control of their own, an action shown both in a menu and on a tool bar,
// and a dataset.
struct SampleForm {
    // A dataset the form does not own, shown by its grid: only the grid's title is the form's.
    TDataSet gridData;
    TDataSource gridSource{&gridData};
    // Declared after gridData and gridSource, so form and its grid are destroyed before the source
    // and dataset the grid shows.
    QWidget form;
    QAction* action;
    QMenu* menu;
    QAction* menuItem;
    QToolBar* toolBar;
    QGroupBox* group;
    QLabel* label;
    TPanel* panel;
    QTabWidget* tabs;
    QCheckBox* check;
    QRadioButton* radio;
    QPushButton* button;
    QListWidget* list;
    QLineEdit* edit;
    Frame* frame;
    QLabel* frameLabel;
    QDialog* dialog;
    QLabel* dialogLabel;
    TDBGridBr* grid;
    TDataSet dataSet;
    TField* labelled;
    TField* unlabelled;
    TField* blankInArgentina;

    SampleForm()
    {
        form.setWindowTitle("Datos de la Provincia");
        form.setToolTip("Provincias");
        // A child of form, so the walk lists the action itself, once, whether it is shown in the
        // menu or on the tool bar.
        action = new QAction("Tel.", &form);
        auto* bar = new QMenuBar(&form);
        // addMenu parents the menu to the bar. A menu is a pop-up rather than a form, so the walk
        // enters it and reaches menuItem.
        menu = bar->addMenu("Localidad");
        menu->addAction(action);
        menuItem = menu->addAction("Cuit");
        toolBar = new QToolBar(&form);
        // Adding the action makes the bar create a tool button for it. That button has no texts of
        // its own; toolButton() fetches it.
        toolBar->addAction(action);
        group = new QGroupBox("ObraSocial", &form);
        // The label's parent is the group, not form, so the check covers a control two levels
        // down.
        label = new QLabel("Provincia:", group);
        label->setToolTip("Teléfono");
        panel = new TPanel(&form);
        panel->setCaption("Mopre");
        tabs = new QTabWidget(&form);
        // page has no parent until addTab moves it under the tab widget's
        // "qt_tabwidget_stackedwidget", the inner part that the walk still enters.
        auto* page = new QWidget;
        tabs->addTab(page, "Retenciones");
        check = new QCheckBox("S.A.C.", page);
        radio = new QRadioButton("Brumo", page);
        button = new QPushButton("Retención", &form);
        list = new QListWidget(&form);
        list->addItems({"Provincia", "Tel", "Otro"});
        // A line edit is not a kind the table names. Its tool tip is translated, but its text is
        // not.
        edit = new QLineEdit("Provincia", &form);
        edit->setToolTip("Cuit");
        // The frame's own hint is translated, but frameLabel belongs to the frame and keeps both
        // its texts.
        frame = new Frame(&form);
        frame->setToolTip("Provincia");
        frameLabel = new QLabel("Provincia", frame);
        frameLabel->setToolTip("Provincia");
        // A QDialog child is a window of its own. Its title is translated as one of form's
        // components, but its label is not.
        dialog = new QDialog(&form);
        dialog->setWindowTitle("Provincia");
        dialogLabel = new QLabel("Provincia", dialog);
        // A one-column recordset gives the grid a PROVINCIA column titled by the field's display
        // label. The title is translated while the label in gridData stays as it is.
        auto rows = Recordset::Create();
        rows->Fields().Append("PROVINCIA", adVarWChar, 20, adFldUpdatable);
        rows->Open();
        gridData.setRecordset(rows);
        gridData.Open();
        gridData.FieldByName("PROVINCIA").setDisplayLabel("Provincia");
        grid = new TDBGridBr(&form);
        grid->setDataSource(&gridSource);

        // The only dataset the form holds, through the DataSetComponent below. Its three fields
        // follow it in the component list.
        dataSet.setName("cdsEmpleados");
        labelled = &field("LOCALIDAD", "Localidad");
        // Empty display label: the expectations show the translation giving it the translated
        // field name as its label.
        unlabelled = &field("Provincia", "");
        // The expectations keep this label as it is for Argentina and give a sentence for Chile.
        blankInArgentina = &field("NOTA", "_TextoMsgIndicesCl");
        // Parented to form, which deletes it. It borrows dataSet rather than owning it.
        new DataSetComponent(dataSet, &form);
    }

    // Adds a wide-string field to dataSet and returns the reference the dataset hands back.
    TField& field(std::string name, std::string label)
    {
        auto f = std::make_unique<TWideStringField>();
        f->setFieldName(std::move(name));
        f->setDisplayLabel(std::move(label));
        return dataSet.addField(std::move(f));
    }

    QToolButton* toolButton() const { return qobject_cast<QToolButton*>(toolBar->widgetForAction(action)); }
};

// One checked text: a getter run on a sample after translation, with the expected value for each
// country.
struct Expected {
    const char* what;
    std::function<QString(SampleForm&)> text;
    QString chilean, argentine;
};

QString label(const TField* f) { return QString::fromStdString(f->DisplayLabel()); }

const std::vector<Expected>& expectations()
{
    // Rows with the same value for both countries are texts the walk must leave alone: the line
    // edit's text, the frame's and dialog's own controls, and gridData's label. "Otro" has no
    // wording in either country.
    static const std::vector<Expected> rows = {
        {"form title", [](SampleForm& s) { return s.form.windowTitle(); }, "Datos de la Región", "Datos de la Provincia"},
        {"form hint", [](SampleForm& s) { return s.form.toolTip(); }, "Regiones", "Provincias"},
        {"action", [](SampleForm& s) { return s.action->text(); }, "Fon.", "Tel."},
        {"menu title", [](SampleForm& s) { return s.menu->title(); }, "Comuna", "Localidad"},
        {"menu item", [](SampleForm& s) { return s.menuItem->text(); }, "R.U.T.", "C.U.I.T."},
        {"group box", [](SampleForm& s) { return s.group->title(); }, "Isapre", "Obra social"},
        {"label", [](SampleForm& s) { return s.label->text(); }, "Región:", "Provincia:"},
        {"label hint", [](SampleForm& s) { return s.label->toolTip(); }, "Fono", "Teléfono"},
        {"panel", [](SampleForm& s) { return s.panel->Caption(); }, "U.F.", "Mopre"},
        {"tab", [](SampleForm& s) { return s.tabs->tabText(0); }, "Descuentos", "Retenciones"},
        {"check box", [](SampleForm& s) { return s.check->text(); }, "Aguinaldo", "S.A.C."},
        {"radio button", [](SampleForm& s) { return s.radio->text(); }, "Talvo", "Brumo"},
        {"button", [](SampleForm& s) { return s.button->text(); }, "Descuento", "Retención"},
        {"list item 0", [](SampleForm& s) { return s.list->item(0)->text(); }, "Región", "Provincia"},
        {"list item 1", [](SampleForm& s) { return s.list->item(1)->text(); }, "Fon", "Tel"},
        {"list item 2", [](SampleForm& s) { return s.list->item(2)->text(); }, "Otro", "Otro"},
        {"other control's hint", [](SampleForm& s) { return s.edit->toolTip(); }, "R.U.T.", "C.U.I.T."},
        {"other control's text", [](SampleForm& s) { return s.edit->text(); }, "Provincia", "Provincia"},
        {"frame hint", [](SampleForm& s) { return s.frame->toolTip(); }, "Región", "Provincia"},
        {"frame's own label", [](SampleForm& s) { return s.frameLabel->text(); }, "Provincia", "Provincia"},
        {"frame's own hint", [](SampleForm& s) { return s.frameLabel->toolTip(); }, "Provincia", "Provincia"},
        {"grid column title", [](SampleForm& s) { return s.grid->ColumnTitle(0); }, "Región", "Provincia"},
        {"grid's dataset keeps its label", [](SampleForm& s) { return label(&s.gridData.FieldByName("PROVINCIA")); },
         "Provincia", "Provincia"},
        {"owned dialog's title", [](SampleForm& s) { return s.dialog->windowTitle(); }, "Región", "Provincia"},
        {"owned dialog's own label", [](SampleForm& s) { return s.dialogLabel->text(); }, "Provincia", "Provincia"},
        {"field label", [](SampleForm& s) { return label(s.labelled); }, "Comuna", "Localidad"},
        {"field name as label", [](SampleForm& s) { return label(s.unlabelled); }, "Región", "Provincia"},
        {"field with a blank wording", [](SampleForm& s) { return label(s.blankInArgentina); },
         " y en los parámetros de Sueldos para el certificado de renta", "_TextoMsgIndicesCl"},
    };
    return rows;
}

TEST(FormTranslation, EveryKindOfComponentTakesItsCountrysWording)
{
    for (const char* country : {"CL", "AR"}) {
        // A new sample for each country, since a second run over the same form would start from
        // texts already translated.
        SampleForm sample;
        // -1 is the width mode the main window passes, and the spare argument is unused.
        InternacionalizarFormulario(&sample.form, -1, country, 0);
        const bool chilean = std::string(country) == "CL";
        for (const Expected& e : expectations())
            EXPECT_EQ(e.text(sample), chilean ? e.chilean : e.argentine) << country << ": " << e.what;
    }
}

// Each text is translated exactly once: a translation that marks what it touches shows one mark on
// every translated text, none on a frame's own controls or on texts the table does not name, and
// one on a tool button that only shows an action (its texts follow the action).
TEST(FormTranslation, EachTextIsTranslatedOnce)
{
    SampleForm sample;
    // Empty text maps to empty, so a blank text gains no mark. Any other text gains one "*" per
    // translation, so "**" would show a text translated twice.
    TranslateForm(&sample.form, [](std::string_view text) { return text.empty() ? std::string() : std::string(text) + "*"; });
    EXPECT_EQ(sample.action->text(), "Tel.*");
    // One mark on the button's text and tool tip means they follow the action, not a second
    // translation.
    EXPECT_EQ(sample.toolButton()->text(), "Tel.*");
    EXPECT_EQ(sample.toolButton()->toolTip(), "Tel.*");
    EXPECT_EQ(sample.menu->title(), "Localidad*");
    EXPECT_EQ(sample.menuItem->text(), "Cuit*");
    EXPECT_EQ(sample.form.windowTitle(), "Datos de la Provincia*");
    EXPECT_EQ(sample.label->text(), "Provincia:*");
    EXPECT_EQ(sample.tabs->tabText(0), "Retenciones*");
    EXPECT_EQ(sample.list->item(2)->text(), "Otro*");
    // No mark: a line edit's text is not in the table, and frameLabel belongs to the frame.
    EXPECT_EQ(sample.edit->text(), "Provincia");
    EXPECT_EQ(sample.frame->toolTip(), "Provincia*");
    EXPECT_EQ(sample.frameLabel->text(), "Provincia");
    EXPECT_EQ(label(sample.labelled), "Localidad*");
}

// A main window's own menu bar, a scroll area's contents and a page of a tab widget are the window's
// controls, although Qt keeps them in parts of its own.
TEST(FormTranslation, MainWindowMenusAndScrolledControlsAreReached)
{
    QMainWindow window;
    window.setWindowTitle("Provincias");
    // menuBar() creates the bar as a child of the window. addMenu on a menu makes submenu a child
    // of menu, so the walk reaches it one level deeper.
    QMenu* menu = window.menuBar()->addMenu("Localidad");
    QAction* item = menu->addAction("Cuit");
    QMenu* submenu = menu->addMenu("Tel");
    auto* scroll = new QScrollArea;
    auto* contents = new QWidget;
    auto* scrolled = new QLabel("Provincia", contents);
    // setWidget moves contents under the scroll area's "qt_scrollarea_viewport", the inner part
    // that the walk enters.
    scroll->setWidget(contents);
    window.setCentralWidget(scroll);
    InternacionalizarFormulario(&window, -1, "CL", 0);
    EXPECT_EQ(window.windowTitle(), "Regiones");
    EXPECT_EQ(menu->title(), "Comuna");
    EXPECT_EQ(item->text(), "R.U.T.");
    EXPECT_EQ(submenu->title(), "Fon");
    EXPECT_EQ(scrolled->text(), "Región");
}

// A caption the table has no word for comes back unchanged, line break included, and an empty
// label stays empty.
TEST(FormTranslation, CaptionsWithoutTableWordsStayAsTheyAre)
{
    QWidget form;
    form.setWindowTitle("Nro. de cuenta:\n(Buenos Aires)");
    auto* empty = new QLabel("", &form);
    InternacionalizarFormulario(&form, -1, "CL", 0);
    EXPECT_EQ(form.windowTitle(), "Nro. de cuenta:\n(Buenos Aires)");
    EXPECT_EQ(empty->text(), "");
}

} // namespace
} // namespace kv::uikit
