/*
 * Turns the emulated adapter's state into 0x00RRGGBB pixels and into a PNG file. frameGeometry
 * reads the picture size once. renderFrameInto then fills a caller's buffer of exactly that size.
 * In a graphics mode it looks up each frame-buffer byte in a 256-entry palette built from the DAC.
 * In text mode it first draws the cells as colour indices and then looks those up the same way.
 * renderFrame sizes a Frame and runs both steps, and writeScreenshot encodes such a Frame row by
 * row with libpng.
 */
#include "pc/host/frame.h"

#include <png.h>

#include <cstdio>
#include <string>

#include "pc/bios_fonts.h"
#include "pc/video.h"

namespace pc::host {
namespace {

// Packs every DAC entry into 0x00RRGGBB after widening each 6-bit component to 8 bits. For
// example, entry (63, 0, 32) becomes (255, 0, 130), which is 0xFF0082.
void buildLut(const Machine& m, uint32_t lut[256]) {
    const auto& dac = m.state().adapter.dac;
    for (int i = 0; i < 256; ++i)
        lut[i] = static_cast<uint32_t>(expandComponent(dac[i][0])) << 16 |
                 static_cast<uint32_t>(expandComponent(dac[i][1])) << 8 | expandComponent(dac[i][2]);
}

}  // namespace

FrameGeometry frameGeometry(Machine& m) {
    FrameGeometry g;
    const int w = screenWidth(m), h = screenHeight(m);
    // A zero width or height means no graphics mode is active, so the picture is the text screen:
    // kTextCols cells of 8 pixels across and kTextRows cells of 16 pixels down.
    if (w == 0 || h == 0) {
        g.width = kTextCols * 8;
        g.height = kTextRows * 16;
        g.text = true;
    } else {
        g.width = w;
        g.height = h;
        g.text = false;
    }
    return g;
}

void renderFrameInto(Machine& m, const FrameGeometry& g, uint32_t* pixels, int pitchPixels) {
    uint32_t lut[256];
    buildLut(m, lut);
    if (!g.text) {
        // Any geometry read from the adapter fits in the frame buffer. The
        // card's display, like its window, wraps at the card's memory: what
        // lies past it shows the start of video memory again, so a mode too
        // large for the card looks as garbled as it did.
        const uint8_t* src = frameBuffer(m);
        const size_t memory = m.state().vramBytes;
        for (int y = 0; y < g.height; ++y) {
            uint32_t* dst = pixels + static_cast<size_t>(y) * static_cast<size_t>(pitchPixels);
            const size_t start = static_cast<size_t>(y) * static_cast<size_t>(g.width);
            // This is the fast path, taken when the whole row lies inside video memory. Otherwise
            // each index is taken modulo the memory size. With 262144 bytes and width 640, row 409
            // starts at 261760, so from x = 384 it reads offset 0 onward.
            if (start + static_cast<size_t>(g.width) <= memory) {
                const uint8_t* row = src + start;
                for (int x = 0; x < g.width; ++x) dst[x] = lut[row[x]];
            } else {
                for (int x = 0; x < g.width; ++x) dst[x] = lut[src[(start + static_cast<size_t>(x)) % memory]];
            }
        }
        return;
    }
    // Text mode: attribute colours come from the first 16 DAC entries.
    std::vector<uint8_t> indices(static_cast<size_t>(g.width) * static_cast<size_t>(g.height));
    renderTextIndices(m, indices.data(), g.width);
    for (int y = 0; y < g.height; ++y) {
        uint32_t* dst = pixels + static_cast<size_t>(y) * static_cast<size_t>(pitchPixels);
        const uint8_t* src = indices.data() + static_cast<size_t>(y) * static_cast<size_t>(g.width);
        for (int x = 0; x < g.width; ++x) dst[x] = lut[src[x]];
    }
}

void renderTextIndices(Machine& m, uint8_t* out, int pitch) {
    const uint8_t* font = biosFont(16);
    const TextScreen& t = m.state().text;
    for (int row = 0; row < kTextRows; ++row) {
        for (int col = 0; col < kTextCols; ++col) {
            const uint16_t cell = t.cells[row][col];
            const uint8_t ch = static_cast<uint8_t>(cell & 0xFF);
            // An all-zero cell is shown as attribute 0x07 (foreground 7 on background 0) rather
            // than as black on black.
            const uint8_t attr = cell == 0 ? 0x07 : static_cast<uint8_t>(cell >> 8);
            // Only three bits give the background, so attribute bit 7 never changes the background
            // colour.
            const uint8_t fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
            for (int y = 0; y < 16; ++y) {
                // Each glyph takes 16 bytes, one per scanline. The most significant bit is the
                // leftmost pixel, which is why the mask is 0x80 >> b.
                const uint8_t bits = font[ch * 16 + y];
                uint8_t* dst =
                    out + static_cast<size_t>(row * 16 + y) * static_cast<size_t>(pitch) + static_cast<size_t>(col * 8);
                for (int b = 0; b < 8; ++b) dst[b] = (bits & (0x80 >> b)) ? fg : bg;
            }
        }
    }
}

void renderFrame(Machine& m, Frame& out) {
    const FrameGeometry g = frameGeometry(m);
    out.width = g.width;
    out.height = g.height;
    // The Frame's pitch equals its width, so the pixels are packed without gaps.
    out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    renderFrameInto(m, g, out.pixels.data(), out.width);
}

bool writeScreenshot(Machine& m, const std::string& path, std::string& error) {
    Frame f;
    renderFrame(m, f);
    std::FILE* fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr) {
        error = "screenshot " + path + ": cannot be written";
        return false;
    }
    std::vector<png_byte> row(static_cast<size_t>(f.width) * 3);  // made before setjmp: a jump back must not skip it
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // setjmp returns non-zero later, when libpng reports an error during encoding. Control then
    // comes back here and takes the same cleanup path as a failed creation.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        error = "screenshot " + path + ": PNG encoding failed";
        return false;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, static_cast<png_uint_32>(f.width), static_cast<png_uint_32>(f.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            // Splits each packed pixel into the R, G and B bytes that PNG_COLOR_TYPE_RGB expects.
            const uint32_t p = f.pixels[static_cast<size_t>(y) * static_cast<size_t>(f.width) + static_cast<size_t>(x)];
            row[static_cast<size_t>(x) * 3] = static_cast<png_byte>(p >> 16);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(p >> 8);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // A failure to close is reported too, because buffered writes may only fail when they are
    // flushed.
    const bool ok = std::fclose(fp) == 0;
    if (!ok) error = "screenshot " + path + ": cannot be written";
    return ok;
}

}  // namespace pc::host
