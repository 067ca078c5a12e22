#pragma once
// The picture at the head of the change-password dialog: a small golden key, drawn rather than
// shipped, so that it is sharp at any device pixel ratio.

#include <QPixmap>

namespace kv::launcher {

QPixmap KeyPicture(int size = 32, qreal devicePixelRatio = 1.0);

} // namespace kv::launcher
