#pragma once
// Errors of the compressed recordset text, named as the run-time library's zlib unit names them.

#include "runtime/core/Exceptions.h"

namespace kv {

KV_EXCEPTION_CLASS(EZlibError, Exception);
KV_EXCEPTION_CLASS(ECompressionError, EZlibError);
KV_EXCEPTION_CLASS(EDecompressionError, EZlibError);

} // namespace kv
