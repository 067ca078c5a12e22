/*
 * Hands the paint in progress to OnPaint, if a handler is set.
 */
#include "uikit/TPanelBr.h"

namespace kv::uikit {

void TPanelBr::paintOver(QPainter& painter)
{
    if (OnPaint) OnPaint(this, painter);
}

} // namespace kv::uikit
