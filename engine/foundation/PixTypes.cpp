// The named colours. Constant-initialised, so they hold their values before
// any other static initialiser of the engine or a plug-in reads them.
#include "PixTypes.h"

ZKT_BEGIN_NAMESPACE

const Pix32 Pix32::Transparent{0, 0, 0, 0};
// Arguments run alpha, red, green, blue. The leading 255 makes a colour opaque; Transparent alone
// has 0 there. Passing just three values would pick the constructor that takes red first and sets
// alpha itself.
const Pix32 Pix32::Black{255, 0, 0, 0};
const Pix32 Pix32::White{255, 255, 255, 255};
const Pix32 Pix32::Red{255, 255, 0, 0};
const Pix32 Pix32::Green{255, 0, 255, 0};
const Pix32 Pix32::Blue{255, 0, 0, 255};
// Controls and Light share the value 189, 189, 189 but are separate objects, so changing one
// leaves the other as it was. White and SelectLight are paired in the same way.
const Pix32 Pix32::Controls{255, 189, 189, 189};
const Pix32 Pix32::DarkShade{255, 33, 33, 33};
const Pix32 Pix32::Shade{255, 66, 66, 66};
const Pix32 Pix32::LightShade{255, 82, 82, 82};
const Pix32 Pix32::DarkBack{255, 115, 115, 115};
const Pix32 Pix32::LightBack{255, 165, 165, 165};
const Pix32 Pix32::_1{255, 214, 49, 66};
const Pix32 Pix32::_2{255, 255, 98, 0};
const Pix32 Pix32::Light{255, 189, 189, 189};
const Pix32 Pix32::VeryLight{255, 222, 222, 222};
const Pix32 Pix32::Back{255, 57, 115, 148};
const Pix32 Pix32::VeryDark{255, 7, 7, 7};
const Pix32 Pix32::Select{255, 132, 222, 255};
const Pix32 Pix32::Unselect{255, 115, 156, 181};
const Pix32 Pix32::SelectLight{255, 255, 255, 255};
const Pix32 Pix32::SelectShade{255, 16, 49, 66};
const Pix32 Pix32::UnselectLight{255, 181, 206, 222};
const Pix32 Pix32::UnselectShade{255, 33, 82, 107};
const Pix32 Pix32::Header{255, 82, 132, 165};
const Pix32 Pix32::HeaderLight{255, 41, 99, 132};
const Pix32 Pix32::HeaderShade{255, 16, 33, 41};

// Each is the 8-to-16-bit conversion of its 8-bit twin.
const Pix64 Pix64::Transparent{Pix32(0, 0, 0, 0)};
// The inner Pix32 goes through the constexpr converting constructor, which keeps this initialiser
// a constant expression. Alpha 255 becomes 0x8000 here, the full scale of a 16-bit channel.
const Pix64 Pix64::Black{Pix32(255, 0, 0, 0)};
const Pix64 Pix64::White{Pix32(255, 255, 255, 255)};
const Pix64 Pix64::Red{Pix32(255, 255, 0, 0)};
const Pix64 Pix64::Green{Pix32(255, 0, 255, 0)};
const Pix64 Pix64::Blue{Pix32(255, 0, 0, 255)};
// 189 widens to (189 * 257) >> 1 = 24286, and 24286 >> 7 gives 189 again. The 8-bit values are
// spelled out in both lists, so a colour changed in one has to be changed in the other to stay its
// twin.
const Pix64 Pix64::Controls{Pix32(255, 189, 189, 189)};
const Pix64 Pix64::DarkShade{Pix32(255, 33, 33, 33)};
const Pix64 Pix64::Shade{Pix32(255, 66, 66, 66)};
const Pix64 Pix64::LightShade{Pix32(255, 82, 82, 82)};
const Pix64 Pix64::DarkBack{Pix32(255, 115, 115, 115)};
const Pix64 Pix64::LightBack{Pix32(255, 165, 165, 165)};
const Pix64 Pix64::_1{Pix32(255, 214, 49, 66)};
const Pix64 Pix64::_2{Pix32(255, 255, 98, 0)};
const Pix64 Pix64::Light{Pix32(255, 189, 189, 189)};
const Pix64 Pix64::VeryLight{Pix32(255, 222, 222, 222)};
const Pix64 Pix64::Back{Pix32(255, 57, 115, 148)};
const Pix64 Pix64::VeryDark{Pix32(255, 7, 7, 7)};
const Pix64 Pix64::Select{Pix32(255, 132, 222, 255)};
const Pix64 Pix64::Unselect{Pix32(255, 115, 156, 181)};
const Pix64 Pix64::SelectLight{Pix32(255, 255, 255, 255)};
const Pix64 Pix64::SelectShade{Pix32(255, 16, 49, 66)};
const Pix64 Pix64::UnselectLight{Pix32(255, 181, 206, 222)};
const Pix64 Pix64::UnselectShade{Pix32(255, 33, 82, 107)};
const Pix64 Pix64::Header{Pix32(255, 82, 132, 165)};
const Pix64 Pix64::HeaderLight{Pix32(255, 41, 99, 132)};
const Pix64 Pix64::HeaderShade{Pix32(255, 16, 33, 41)};

ZKT_END_NAMESPACE
