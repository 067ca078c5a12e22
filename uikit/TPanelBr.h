#pragma once
// The panel that lets its owner draw on it: after the face, the bevels and the caption are painted,
// OnPaint runs with the panel's painter (the launcher draws its thin separator panels this way).

#include "uikit/Panel.h"

#include <functional>

namespace kv::uikit {

class TPanelBr : public TPanel {
    Q_OBJECT
public:
    explicit TPanelBr(QWidget* parent = nullptr) : TPanel(parent) {}

    // Sender and the painter of the paint in progress, already past the panel's own drawing.
    std::function<void(QObject* sender, QPainter& canvas)> OnPaint;

protected:
    void paintOver(QPainter& painter) override;
};

} // namespace kv::uikit
