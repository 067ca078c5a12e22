// The splash form: which logo shows for the installation's kind and country, and the fixed layout of
// its pictures and captions.

#include "launcher/ui/TKvFrmTransient.h"
#include "launcher/ui/tests/PictureFiles.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace kv::launcher {
namespace {

// The four logo labels; the logo test expects exactly one of them visible once the splash is
// shown.
std::vector<QLabel*> Logos(const TKvFrmTransient& form)
{
    return {form.imgTalvo, form.imgCavel, form.imgBrumo, form.imgIni};
}

// The white application-name caption and its four shadow copies, which are checked together for
// text, visibility and placement.
std::vector<QLabel*> Captions(const TKvFrmTransient& form)
{
    return {form.lblSombra_SupIzq, form.lblSombra_InfIzq, form.lblSombra_SupDer, form.lblSombra_InfDer,
            form.lblNomAplic};
}

// The restaurant edition wins over the country; then Chile and Argentina have their logos and any
// other country the neutral picture. The setters upper-case, so the case given does not matter.
TEST(SplashForm, ShowsExactlyTheLogoOfKindAndCountry)
{
    // Each case gives the kind and country passed to the setters and the object name of the one
    // logo that must show; for example "1" with "ar" gives imgBrumo, since only the CAVEL kind
    // outranks the country.
    struct Case { const char* kind; const char* country; const char* logo; };
    for (const Case& c : std::vector<Case>{
             {"CAVEL", "CL", "imgCavel"},
             {"cavel", "ar", "imgCavel"},
             {"Cavel", "UY", "imgCavel"},
             {"GESTION", "AR", "imgBrumo"},
             {"1", "ar", "imgBrumo"},
             {"GESTION", "CL", "imgTalvo"},
             {"", "cl", "imgTalvo"},
             {"GESTION", "UY", "imgIni"},
             {"GESTION", "", "imgIni"},
             {"CAVELX", "PE", "imgIni"},
         }) {
        TKvFrmTransient form;
        form.SetSystemKind(c.kind);
        form.SetCountryCode(c.country);
        // Visibility is read only after ShowSplash, because isVisible is false for any label of a
        // form that was never shown.
        form.ShowSplash();
        std::vector<std::string> visible;
        for (QLabel* logo : Logos(form))
            if (logo->isVisible())
                visible.push_back(logo->objectName().toStdString());
        // Comparing against a one-name vector fails both when no logo shows and when a second one
        // shows beside the expected one.
        EXPECT_EQ(visible, std::vector<std::string>{c.logo}) << c.kind << " / " << c.country;
        // The picture is named after the expected logo, so cases that expect the same logo share
        // one name.
        testing::KeepShot(form, std::string("splash-") + c.logo);
    }
}

TEST(SplashForm, HoldsKindAndCountryUpperCased)
{
    TKvFrmTransient form;
    form.SetSystemKind("cavel");
    form.SetCountryCode("cl");
    EXPECT_EQ(form.SystemKind(), "CAVEL");
    EXPECT_EQ(form.CountryCode(), "CL");
}

TEST(SplashForm, IsAFramelessStartingWindowWithEmptyCaptions)
{
    TKvFrmTransient form;
    form.ShowSplash();
    EXPECT_EQ(form.windowTitle(), "Iniciando ...");
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    // The form's 360x132 size is the full height of the caption strip: 90 + 42 = 132.
    EXPECT_EQ(form.size(), QSize(360, 132));
    EXPECT_EQ(form.imgScreenShot->geometry(), QRect(0, 0, 360, 132));
    for (QLabel* caption : Captions(form)) {
        EXPECT_TRUE(caption->text().isEmpty()) << caption->objectName().toStdString();
        // The captions must be shown even with empty text, so that text set later appears without
        // another show call.
        EXPECT_TRUE(caption->isVisible()) << caption->objectName().toStdString();
    }
    // Offscreen the screen cannot be copied: the client shows the form's colour.
    EXPECT_EQ(testing::PictureColour(*form.imgScreenShot), form.palette().color(QPalette::Window));
}

TEST(SplashForm, LogosAndCaptionsSitWhereTheLayoutPutsThem)
{
    TKvFrmTransient form;
    for (QLabel* logo : Logos(form)) {
        // Every logo fills the top 360x106 strip, and its picture is exactly that size, so no
        // scaling is involved.
        EXPECT_EQ(logo->geometry(), QRect(0, 0, 360, 106)) << logo->objectName().toStdString();
        EXPECT_EQ(logo->pixmap().size(), QSize(360, 106)) << logo->objectName().toStdString();
    }
    struct Case { QLabel* label; QPoint at; QColor colour; };
    const QColor shadow(0x40, 0x40, 0x40);
    // The white caption starts at y 90; each shadow sits one pixel off it on both axes, for
    // example the upper-left shadow at (-1, 89).
    for (const Case& c : std::vector<Case>{{form.lblNomAplic, {0, 90}, Qt::white},
                                           {form.lblSombra_SupIzq, {-1, 89}, shadow},
                                           {form.lblSombra_InfIzq, {-1, 91}, shadow},
                                           {form.lblSombra_SupDer, {1, 89}, shadow},
                                           {form.lblSombra_InfDer, {1, 91}, shadow}}) {
        const std::string name = c.label->objectName().toStdString();
        EXPECT_EQ(c.label->geometry(), QRect(c.at, QSize(360, 42))) << name;
        EXPECT_EQ(c.label->palette().color(QPalette::WindowText), c.colour) << name;
        EXPECT_EQ(c.label->font().family(), "Verdana") << name;
        EXPECT_TRUE(c.label->font().bold()) << name;
        EXPECT_EQ(c.label->font().pixelSize(), 13) << name;
        EXPECT_EQ(c.label->alignment(), Qt::AlignCenter) << name;
        EXPECT_TRUE(c.label->wordWrap()) << name;
    }
    // The white caption lies above its four shadows, and all of them above the logos.
    const QObjectList& order = form.children();
    // Sibling widgets stack in children() order, later ones on top, so a lower index means drawn
    // beneath.
    const auto place = [&](QLabel* label) { return order.indexOf(label); };
    for (QLabel* shadowLabel : {form.lblSombra_SupIzq, form.lblSombra_InfIzq, form.lblSombra_SupDer,
                                form.lblSombra_InfDer})
        EXPECT_LT(place(shadowLabel), place(form.lblNomAplic)) << shadowLabel->objectName().toStdString();
    // One logo and one shadow stand for their groups here; the screenshot label must lie under the
    // first logo.
    EXPECT_LT(place(form.imgIni), place(form.lblSombra_SupIzq));
    EXPECT_LT(place(form.imgScreenShot), place(form.imgTalvo));
}

} // namespace
} // namespace kv::launcher
