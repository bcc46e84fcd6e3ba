/*
 * Sends seven of the kit's drawing calls through record() and then on to the real functions, using
 * the linker's --wrap to reach them by their mangled names. While a DrawCallLog exists it is the
 * active log, and each call is added to its calls vector. The arguments are packed into a to d and
 * colour, following the layout in DrawCall, and the value of colsetting at that moment is stored
 * too. Constructing a log makes it active and destroying one clears the pointer. Tests then pick
 * out one kind of call with of().
 */
#include "tests/toolkit/draw_calls.h"

#include <cstring>

#include "toolkit/showframe.h"

namespace velmora::test {
namespace {
// The one log that receives records. It is null before any log is constructed and after one is
// destroyed, and calls made then are only forwarded.
DrawCallLog* active = nullptr;

// colsetting is read when the call happens, so a test can see which shared colour each drawing was
// made under.
void record(DrawCall::Kind kind, int a, int b, int c, int d, int colour) {
    if (active != nullptr) active->calls.push_back({kind, a, b, c, d, colour, colsetting});
}
}  // namespace

DrawCallLog::DrawCallLog() { active = this; }
// Clears the pointer whichever log set it last, so after this no calls are recorded until a new
// log is constructed.
DrawCallLog::~DrawCallLog() { active = nullptr; }

// Copies the matching calls in the order they were recorded. An empty result means the kind was
// never called while the log was active.
std::vector<DrawCall> DrawCallLog::of(DrawCall::Kind kind) const {
    std::vector<DrawCall> out;
    for (const DrawCall& c : calls)
        if (c.kind == kind) out.push_back(c);
    return out;
}

}  // namespace velmora::test

using velmora::test::DrawCall;
using velmora::test::record;

// The kit's operations by their linker names.
extern "C" {
// Under --wrap the linker resolves each __real_ name to the original definition. The extern "C"
// block keeps these mangled names exactly as they are, so they match the symbols.
void __real__Z7SV_linesssst(int16_t, int16_t, int16_t, int16_t, uint16_t);
void __real__Z12SV_rectanglesssst(int16_t, int16_t, int16_t, int16_t, uint16_t);
void __real__Z9SV_circlessst(int16_t, int16_t, int16_t, uint16_t);
void __real__Z17SV_putbytepatternPKhsssss(const uint8_t*, int16_t, int16_t, int16_t, int16_t, int16_t);
void __real__Z9SV_setDACtttt(uint16_t, uint16_t, uint16_t, uint16_t);
void __real__Z14SV_clearscreent(uint16_t);
void __real__Z14SV_putstringxyPKcsst(const char*, int16_t, int16_t, uint16_t);

void __wrap__Z7SV_linesssst(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t c) {
    record(DrawCall::Line, x1, y1, x2, y2, c);
    __real__Z7SV_linesssst(x1, y1, x2, y2, c);
}
void __wrap__Z12SV_rectanglesssst(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t c) {
    record(DrawCall::Rectangle, x1, y1, x2, y2, c);
    __real__Z12SV_rectanglesssst(x1, y1, x2, y2, c);
}
void __wrap__Z9SV_circlessst(int16_t x, int16_t y, int16_t r, uint16_t c) {
    // A circle has only three numbers, so d is always 0.
    record(DrawCall::Circle, x, y, r, 0, c);
    __real__Z9SV_circlessst(x, y, r, c);
}
void __wrap__Z17SV_putbytepatternPKhsssss(const uint8_t* p, int16_t x, int16_t y, int16_t w, int16_t h, int16_t mode) {
    // The pattern pointer is not recorded. The last argument goes in the colour slot.
    record(DrawCall::BytePattern, x, y, w, h, mode);
    __real__Z17SV_putbytepatternPKhsssss(p, x, y, w, h, mode);
}
void __wrap__Z9SV_setDACtttt(uint16_t index, uint16_t r, uint16_t g, uint16_t b) {
    // The DAC index goes in colour and the components go in a, b and c. The palette tests rely on
    // this layout when they skip entry 0 by checking w.colour.
    record(DrawCall::SetDac, r, g, b, 0, index);
    __real__Z9SV_setDACtttt(index, r, g, b);
}
void __wrap__Z14SV_clearscreent(uint16_t c) {
    record(DrawCall::ClearScreen, 0, 0, 0, 0, c);
    __real__Z14SV_clearscreent(c);
}
void __wrap__Z14SV_putstringxyPKcsst(const char* s, int16_t x, int16_t y, uint16_t c) {
    // Only the first byte and the length are kept. The byte is cast to unsigned first, so codes
    // above 127 are not recorded as negative. s must not be null, because it is read here before
    // the real call.
    record(DrawCall::Text, x, y, static_cast<uint8_t>(s[0]), static_cast<int>(std::strlen(s)), c);
    __real__Z14SV_putstringxyPKcsst(s, x, y, c);
}
}
