// Records the drawing calls the system's code makes (the test programs are
// linked with --wrap for them), so that tests can check what was asked of
// the kit even where the kit would clip it.
#pragma once

#include <cstdint>
#include <vector>

namespace velmora::test {

struct DrawCall {
    enum Kind { Line, Rectangle, Circle, BytePattern, SetDac, ClearScreen, Text } kind;
    int a = 0, b = 0, c = 0, d = 0;  // coordinates, or x, y, r; or x, y, width, height; or x, y, first code, length
    int colour = 0;                  // or the DAC index
    int colsetting = 0;              // the shared colour when the call was made
};

/// Records every wrapped call while it exists.
class DrawCallLog {
public:
    DrawCallLog();
    ~DrawCallLog();
    DrawCallLog(const DrawCallLog&) = delete;
    DrawCallLog& operator=(const DrawCallLog&) = delete;

    std::vector<DrawCall> calls;
    std::vector<DrawCall> of(DrawCall::Kind kind) const;
};

}  // namespace velmora::test
