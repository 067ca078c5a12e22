// The built-in alternatives: statements of the system that the dialect pass cannot adapt, with the
// texts PostgreSQL and SQLite run in their place. Keys are the statements byte for byte as the
// readers build them.

#include "platform/sql/DialectAlternativeTable.h"

namespace kv::sql::dialect_detail {

// The company configuration reader without a condition: "=*" is the old right outer join (every
// configuration row, with its mask variables when there are any). SQL Server sorts nulls first;
// PostgreSQL is told to do the same.
extern const BuiltInAlternative kBuiltInAlternatives[] = {
    {
        "Select VME.IDVariableMascara as IDVarMascara, CE.IDEmpresa as IDEmpresa, SignoDecimal, SeparadorMil, "
        "SeparadorFecha, ColorNumeroNegativo as ColorNumNeg, FormatoNumeroNegativo as FormaNumNeg, "
        "FormatoPorcentajePositivo as FormaPorcPos, FormatoPorcentajeNegativo as FormaPorcNeg, "
        "FormatoImportePositivo as FormaImpPos, FormatoImporteNegativo as FormaImpNeg, FormatoFecha, CantDigitos, "
        "DigitoObligatorio From VariableMascaraEmpresa VME, ConfiguracionEmpresa CE Where (VME.IDEmpresa =* "
        "CE.IDEmpresa) Order by VME.IDEmpresa, VME.IDVariableMascara ",

        "Select VME.IDVariableMascara as IDVarMascara, CE.IDEmpresa as IDEmpresa, SignoDecimal, SeparadorMil, "
        "SeparadorFecha, ColorNumeroNegativo as ColorNumNeg, FormatoNumeroNegativo as FormaNumNeg, "
        "FormatoPorcentajePositivo as FormaPorcPos, FormatoPorcentajeNegativo as FormaPorcNeg, "
        "FormatoImportePositivo as FormaImpPos, FormatoImporteNegativo as FormaImpNeg, FormatoFecha, CantDigitos, "
        "DigitoObligatorio From VariableMascaraEmpresa VME Right Join ConfiguracionEmpresa CE On (VME.IDEmpresa = "
        "CE.IDEmpresa) Order by VME.IDEmpresa NULLS FIRST, VME.IDVariableMascara NULLS FIRST ",

        "Select VME.IDVariableMascara as IDVarMascara, CE.IDEmpresa as IDEmpresa, SignoDecimal, SeparadorMil, "
        "SeparadorFecha, ColorNumeroNegativo as ColorNumNeg, FormatoNumeroNegativo as FormaNumNeg, "
        "FormatoPorcentajePositivo as FormaPorcPos, FormatoPorcentajeNegativo as FormaPorcNeg, "
        "FormatoImportePositivo as FormaImpPos, FormatoImporteNegativo as FormaImpNeg, FormatoFecha, CantDigitos, "
        "DigitoObligatorio From VariableMascaraEmpresa VME Right Join ConfiguracionEmpresa CE On (VME.IDEmpresa = "
        "CE.IDEmpresa) Order by VME.IDEmpresa, VME.IDVariableMascara ",
    },
};

extern const std::size_t kBuiltInAlternativeCount = sizeof(kBuiltInAlternatives) / sizeof(kBuiltInAlternatives[0]);

} // namespace kv::sql::dialect_detail
