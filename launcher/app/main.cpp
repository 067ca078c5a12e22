// quendal: the launcher of the suite's module programs.
//   quendal <installation> <S|N> <user> <company> <unused> <module or (password)> [NoRestore]

#include "launcher/app/QuendalMain.h"
#include "launcher/app/ToolkitNotices.h"
#include "launcher/ui/TWebBrowserBR.h"

#include <QLocale>

int main(int argc, char** argv)
{
    // The launcher speaks Spanish: the web engine's processes take their language from this locale,
    // whatever the session's own.
    QLocale::setDefault(QLocale(QLocale::Spanish));
    kv::launcher::KeepToolkitNoticesInTheLog();
    // The web engine must be prepared before the application object is made: run as root, this is
    // where its sandbox goes off (the engine would end the whole process at the first browser page).
    kv::launcher::PrepareWebBrowserBR();
    auto dependencies = kv::launcher::SystemStartUpDependencies();
    dependencies.browserViewFactory = kv::launcher::MakeWebBrowserBR();
    return kv::launcher::quendalMain(argc, argv, std::move(dependencies));
}
