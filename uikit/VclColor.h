#pragma once
// A colour as the forms store it: an RGB value laid out 0x00BBGGRR, or a system colour (the high bit
// set, the low byte the index of the system colour). Two colours compare as stored, so clBtnFace is
// not equal to its own RGB value; conversion to RGB resolves a system colour through a palette.

#include <QColor>
#include <QPalette>

#include <cstdint>

namespace kv::uikit {

class VclColor {
public:
    constexpr VclColor() = default;
    constexpr explicit VclColor(std::uint32_t stored) : stored_(stored) {}

    static constexpr VclColor fromRgb(int red, int green, int blue)
    {
        return VclColor((std::uint32_t(blue & 0xFF) << 16) | (std::uint32_t(green & 0xFF) << 8) |
                        std::uint32_t(red & 0xFF));
    }
    static VclColor fromQColor(const QColor& color) { return fromRgb(color.red(), color.green(), color.blue()); }

    constexpr std::uint32_t stored() const { return stored_; }
    constexpr bool isSystem() const { return (stored_ & 0x80000000u) != 0; }

    // The RGB value this colour shows with the given palette (the active group); an unknown system
    // colour index shows as black, as the system answers for it.
    QColor toRgb(const QPalette& palette) const;

    friend constexpr bool operator==(VclColor, VclColor) = default;

private:
    std::uint32_t stored_ = 0;
};

inline constexpr VclColor clBlack{0x000000};
inline constexpr VclColor clNavy{0x800000};
inline constexpr VclColor clWhite{0xFFFFFF};
inline constexpr VclColor clBtnFace{0x8000000F};
inline constexpr VclColor clBtnShadow{0x80000010};
inline constexpr VclColor clBtnText{0x80000012};
inline constexpr VclColor clBtnHighlight{0x80000014};
inline constexpr VclColor clHighlight{0x8000000D};
inline constexpr VclColor clWindow{0x80000005};
inline constexpr VclColor clWindowText{0x80000008};

} // namespace kv::uikit
