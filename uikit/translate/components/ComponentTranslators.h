#pragma once
// The eleven translators of the component texts, one per group of components, and the start-up
// that makes every component speak Spanish.

#include "uikit/translate/components/TBaseTranslator.h"

#include <span>

namespace kv {

class TdxNavBarConstsTranslate final : public TTableTranslator {
public:
    TdxNavBarConstsTranslate() : TTableTranslator("TdxNavBarConstsTranslate") {}
};
class TcxPivotGridStrsTranslate final : public TTableTranslator {
public:
    TcxPivotGridStrsTranslate() : TTableTranslator("TcxPivotGridStrsTranslate") {}
};
class TdxPSResTranslate final : public TTableTranslator {
public:
    TdxPSResTranslate() : TTableTranslator("TdxPSResTranslate") {}
};
class TdxExtCtrlsStrsTranslate final : public TTableTranslator {
public:
    TdxExtCtrlsStrsTranslate() : TTableTranslator("TdxExtCtrlsStrsTranslate") {}
};
class TcxGridStrsTranslate final : public TTableTranslator {
public:
    TcxGridStrsTranslate() : TTableTranslator("TcxGridStrsTranslate") {}
};
class TcxLibraryStrsTranslate final : public TTableTranslator {
public:
    TcxLibraryStrsTranslate() : TTableTranslator("TcxLibraryStrsTranslate") {}
};
class TcxExportStrsTranslate final : public TTableTranslator {
public:
    TcxExportStrsTranslate() : TTableTranslator("TcxExportStrsTranslate") {}
};
class TcxEditConstsTranslate final : public TTableTranslator {
public:
    TcxEditConstsTranslate() : TTableTranslator("TcxEditConstsTranslate") {}
};
class TdxBarManagerTranslate final : public TTableTranslator {
public:
    TdxBarManagerTranslate() : TTableTranslator("TdxBarManagerTranslate") {}
};
class TcxFilterControlStrsTranslate final : public TTableTranslator {
public:
    TcxFilterControlStrsTranslate() : TTableTranslator("TcxFilterControlStrsTranslate") {}
};
class TcxFilterConstsTranslate final : public TTableTranslator {
public:
    TcxFilterConstsTranslate() : TTableTranslator("TcxFilterConstsTranslate") {}
};

// The eleven, in the order start-up runs them.
std::span<const TBaseTranslator* const> componentTranslators();

// Translate(0) on every translator. The program's main calls it once, after the application object
// is made and before the first window; nothing runs it implicitly.
void translateComponentTexts();

} // namespace kv
