/*
 * Each toolkit message is logged as a technical "Qt: " line; warnings and worse also go on to the
 * handler that was installed before.
 */
#include "launcher/app/ToolkitNotices.h"

#include "platform/log/TLogFile.h"

#include <QtGlobal>

namespace kv::launcher {

namespace {

QtMessageHandler terminalHandler = nullptr;

void Route(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    LogFile().WriteLog(ltTech, "Qt: " + text.toStdString());
    if (type == QtInfoMsg || type == QtDebugMsg) return;
    if (terminalHandler) terminalHandler(type, context, text);
}

} // namespace

void KeepToolkitNoticesInTheLog()
{
    // Keeps the previous handler for Route to forward to.
    terminalHandler = qInstallMessageHandler(Route);
}

} // namespace kv::launcher
