#pragma once
// The look every test and benchmark of the kit runs under: Fusion, the style's standard palette and
// DejaVu Sans at 11 px, so that pixels and timings do not depend on the machine's desktop settings.

namespace kv::uikit::test {

// Call right after the application object is made.
void useFixedLook();

} // namespace kv::uikit::test
