/*
 * Tests that CheckVResult raises EInfoVResult only for a failed VResult, and that the exception
 * carries the native message and the whole result. It also checks that EInfoVResult passes
 * variant-array errors through for a value of the wrong shape, and that EKovexControl keeps its
 * code, message and value.
 */
#include "platform/result/PlatformExceptions.h"

#include "platform/result/TVarResult.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Builds a VResult with the given error type and native message; every other property is a fixed
// filler value.
Variant vresultOf(std::int32_t errorType, const char* native)
{
    TVarResult r(errorType, "C", "M", 1, "", "mensaje", native, "", 0, 0, 'T');
    return r.ToVResult();
}

TEST(CheckVResult, RaisesOnlyForAFailedArrayOfVariants)
{
    EXPECT_NO_THROW(CheckVResult(vresultOf(0, "texto")));
    EXPECT_NO_THROW(CheckVResult(Variant()));
    EXPECT_NO_THROW(CheckVResult(Variant::null()));
    EXPECT_NO_THROW(CheckVResult(Variant(16)));
    EXPECT_NO_THROW(CheckVResult(VarArrayCreate({0, 12, 0, 0}, VT_I4)));   // not an array of variants
    Variant failed = vresultOf(16, "detalle técnico");
    try {
        // Passed by reference, so CheckVResult reads through the reference. The message comes from
        // the native text in element 6, not from "mensaje".
        CheckVResult(Variant::reference(failed));
        // Reached only when CheckVResult raised nothing.
        ADD_FAILURE();
    } catch (const EInfoVResult& e) {
        EXPECT_EQ(e.Message(), "detalle técnico");
        EXPECT_EQ(e.VResult(), failed);
        EXPECT_STREQ(e.ClassName(), "EInfoVResult");
        EXPECT_TRUE(e.InheritsFrom("Exception"));
    }
}

TEST(EInfoVResult, AVariantWithoutElementSixIsAVariantArrayError)
{
    EXPECT_THROW(EInfoVResult(Variant(1)), EVariantNotAnArrayError);
    // A one-element array has no index 6, so reading the native message raises a bad-index error.
    // CheckVResult reaches the same read because element 0 holds the failing type 16.
    EXPECT_THROW(EInfoVResult(VarArrayOf({Variant(1)})), EVariantBadIndexError);
    EXPECT_THROW(CheckVResult(VarArrayOf({Variant(16)})), EVariantBadIndexError);
}

TEST(EKovexControl, CarriesItsCodeMessageAndValue)
{
    EKovexControl e(165, "El valor ingresado 12a no es de tipo numérico", "12a");
    EXPECT_EQ(e.Code(), 165);
    EXPECT_EQ(e.Message(), "El valor ingresado 12a no es de tipo numérico");
    EXPECT_EQ(e.Value(), "12a");
    // The lowercase name still matches EKovexControl, so this lookup ignores case.
    EXPECT_TRUE(e.InheritsFrom("ekovexcontrol"));
}

} // namespace
} // namespace kv
