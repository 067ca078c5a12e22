/*
 * Frame constructor; the class adds no state or drawing of its own.
 */
#include "uikit/Frame.h"

namespace kv::uikit {

Frame::Frame(QWidget* parent)
    : QFrame(parent)
{
}

} // namespace kv::uikit
