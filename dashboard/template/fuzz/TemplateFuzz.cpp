// libFuzzer target for the indicator template renderer: any template, with any value format, text
// and type, renders or fails with one of our exceptions, within a page size linear in the input,
// and never lets a value's "<" through unescaped (tests/TemplateFuzzCheck.h). Run from the build
// folder, e.g.
//   dashboard_template_fuzz -max_len=4096 -rss_limit_mb=512 corpus/ dashboard/template/tests/data/fuzz

#include "dashboard/template/tests/TemplateFuzzCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string failure =
        kv::dashboard::testing::checkTemplateInput(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
