/*
 * Runs the SDL2 window that shows the machine and feeds it input. open creates the window and a
 * renderer; pumpEvents turns key, text and mouse events into BIOS key words and mouse-driver
 * calls; presentIfChanged redraws only when the adapter's VRAM, DAC or mode generation counters
 * moved or a window event set the dirty flag; waitForNextFrame paces the loop at the refresh rate.
 * Window::Impl holds the SDL handles and the state these share: presentIfChanged records the frame
 * size and placement, which toFrame later reads to map mouse positions back to frame pixels.
 * placeFrame and biosKeyWord are free helpers with no SDL state.
 */
#include "pc/host/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "pc/console.h"
#include "pc/host/frame.h"
#include "pc/keyboard.h"
#include "pc/mouse.h"

namespace pc::host {

Placement placeFrame(int frameW, int frameH, int winW, int winH, bool stretch) {
    // Stretch, or a frame with no size, fills the window.
    if (stretch || frameW <= 0 || frameH <= 0) return {0, 0, winW, winH};
    // Every mode is shown at 4:3, as a CRT showed it.
    const int shownW = frameW, shownH = frameW * 3 / 4;
    // The picture is sized from its width alone, as 4:3. For 640x400 in a 1000x700 window: shown
    // 640x480, k = min(1, 1) = 1, placed at (180, 110); in 1280x960, k = 2 fills it.
    int k = std::min(winW / shownW, winH / shownH);
    Placement p;
    if (k >= 1) {
        p.w = shownW * k;
        p.h = shownH * k;
    } else if (winW * 3 <= winH * 4) {  // window smaller than the picture: fit it, still 4:3
        p.w = winW;
        p.h = winW * 3 / 4;
    } else {
        p.h = winH;
        p.w = winH * 4 / 3;
    }
    p.x = (winW - p.w) / 2;
    p.y = (winH - p.h) / 2;
    return p;
}

uint16_t biosKeyWord(int sym, uint16_t mod, uint32_t typedChar) {
    (void)typedChar;
    // SDL keycodes for letters are their lowercase ASCII, so the name becomes e.g. "ctrl+c", which
    // keyWordForName turns into scan code 0x2E and control code 3, word 0x2E03.
    if ((mod & KMOD_CTRL) != 0 && sym >= SDLK_a && sym <= SDLK_z) {
        const char name[] = {'c', 't', 'r', 'l', '+', static_cast<char>(sym), 0};
        uint16_t w = 0;
        return keyWordForName(name, w) ? w : 0;
    }
    struct Map {
        int sym;
        const char* name;
    };
    // The names are looked up in keyWordForName's table without case, so "PgUp" matches its
    // "pgup"; the keypad Enter gives the same word as the main one.
    static const Map kMap[] = {
        {SDLK_RETURN, "Enter"}, {SDLK_KP_ENTER, "Enter"}, {SDLK_ESCAPE, "Esc"},    {SDLK_BACKSPACE, "Backspace"},
        {SDLK_TAB, "Tab"},      {SDLK_F1, "F1"},          {SDLK_F2, "F2"},         {SDLK_F3, "F3"},
        {SDLK_F4, "F4"},        {SDLK_F5, "F5"},          {SDLK_F6, "F6"},         {SDLK_F7, "F7"},
        {SDLK_F8, "F8"},        {SDLK_F9, "F9"},          {SDLK_F10, "F10"},       {SDLK_F11, "F11"},
        {SDLK_F12, "F12"},      {SDLK_UP, "Up"},          {SDLK_DOWN, "Down"},     {SDLK_LEFT, "Left"},
        {SDLK_RIGHT, "Right"},  {SDLK_HOME, "Home"},      {SDLK_END, "End"},       {SDLK_PAGEUP, "PgUp"},
        {SDLK_PAGEDOWN, "PgDn"}, {SDLK_INSERT, "Ins"},    {SDLK_DELETE, "Del"},
    };
    for (const auto& k : kMap) {
        if (k.sym == sym) {
            uint16_t w = 0;
            return keyWordForName(k.name, w) ? w : 0;
        }
    }
    return 0;  // printable keys arrive as text input
}

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int texW = 0, texH = 0;
    bool stretch = false;
    bool dirty = true;
    // All-ones counters, together with dirty, make the first presentIfChanged draw whatever the
    // adapter holds.
    uint32_t lastVram = ~0u, lastDac = ~0u, lastMode = ~0u;
    uint32_t frameMs = 16;
    uint32_t nextFrameAt = 0;
    Placement placement;
    // These and placement are rewritten by each drawn frame; toFrame reads them, so mouse events
    // before the first frame map against a 640x400 frame and an empty placement, giving 0.
    int frameW = 640, frameH = 400;
    bool recordToggle = false, recordVideo = false;  // Ctrl+Alt+R (with Shift: video)

    // Released in reverse order of creation; this also runs on open's failure paths, so the video
    // subsystem init is always matched by a quit.
    ~Impl() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Example on a high-DPI screen: a 640x480 window with 1280x960 renderer pixels gives sx = 2; a
    // point at (320, 240) is (640, 480) in pixels, and with placement 0, 0, 1280, 960 and a
    // 640x400 frame lands on (320, 200). Points in the black border give values outside the frame,
    // unclamped here.
    void toFrame(int wx, int wy, int& fx, int& fy) const {
        int rw = 0, rh = 0, ww = 0, wh = 0;
        SDL_GetRendererOutputSize(renderer, &rw, &rh);
        SDL_GetWindowSize(window, &ww, &wh);
        // Window coordinates to renderer pixels (they differ on high-DPI screens).
        const double sx = ww ? static_cast<double>(rw) / ww : 1.0, sy = wh ? static_cast<double>(rh) / wh : 1.0;
        const double px = wx * sx - placement.x, py = wy * sy - placement.y;
        fx = placement.w ? static_cast<int>(px * frameW / placement.w) : 0;
        fy = placement.h ? static_cast<int>(py * frameH / placement.h) : 0;
    }

    // Takes the first of SHOT0001.PNG to SHOT9999.PNG in the working directory that cannot be
    // opened for reading; when all exist nothing is written.
    void screenshot(Machine& m) {
        for (int n = 1; n < 10000; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "SHOT%04d.PNG", n);
            if (std::FILE* f = std::fopen(name, "rb")) {
                std::fclose(f);
                continue;
            }
            std::string error;
            if (!writeScreenshot(m, name, error)) std::fprintf(stderr, "velmora: %s\n", error.c_str());
            return;
        }
    }
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() = default;

std::unique_ptr<Window> Window::open(bool stretch, int refreshHz, std::string& error) {
    // Hints are read when the subsystem and renderer are created, so they are set first; nearest
    // scaling keeps enlarged pixels sharp.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // SDL falls back to drivers that show nothing when there is no display;
    // a window nobody can see is no display at all, unless asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && (wanted == nullptr || driver != wanted)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = "no X11 or Wayland display found";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->stretch = stretch;
    // Whole milliseconds: 60 Hz gives 16; a rate of 0 or less is treated as 1 Hz.
    impl->frameMs = static_cast<uint32_t>(1000 / std::max(refreshHz, 1));
    int w = 640, h = 480;
    SDL_Rect usable;
    // The larger window is twice the 640x480 picture and is chosen only when display 0's usable
    // area is at least 1400x1040.
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w >= 1400 && usable.h >= 1040) {
        w = 1280;
        h = 960;
    }
    impl->window = SDL_CreateWindow("Velmora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (impl->window == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    // SDL's software renderer on the window's own surface: the picture is one
    // 256-colour frame scaled up, which needs no GPU, and leaving the GL
    // stack unloaded keeps the host small (about 25 MB against 110 MB with
    // Mesa). SDL_RENDER_DRIVER still picks another renderer when set.
    if (SDL_getenv("SDL_RENDER_DRIVER") != nullptr) {
        impl->renderer = SDL_CreateRenderer(impl->window, -1, 0);
    } else {
        impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (impl->renderer == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    // SDL stops the screensaver by default; the hint and this call let it run.
    SDL_EnableScreenSaver();
    SDL_ShowCursor(SDL_DISABLE);  // the programs draw their own mouse cursor
    // Without text input SDL sends no SDL_TEXTINPUT events, and printable keys would never reach
    // the machine.
    SDL_StartTextInput();
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

bool Window::takeRecordToggle(bool& video) {
    // video is set even when no toggle is pending; the exchange clears the flag so each press is
    // reported once.
    video = impl_->recordVideo;
    return std::exchange(impl_->recordToggle, false);
}

bool Window::pumpEvents(Machine& m) {
    Impl& s = *impl_;
    SDL_Event e;
    // Drains every pending event; on SDL_QUIT it returns at once and the rest stay queued.
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                return false;
            case SDL_WINDOWEVENT:
                s.dirty = true;
                break;
            case SDL_KEYDOWN: {
                const SDL_Keycode sym = e.key.keysym.sym;
                const uint16_t mod = e.key.keysym.mod;
                // Alt+Enter, Print Screen and Ctrl+Alt+R are tested before biosKeyWord and never
                // reach the machine; otherwise Ctrl+Alt+R would also be sent as Ctrl+R.
                if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT)) {
                    const bool full = (SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
                    SDL_SetWindowFullscreen(s.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                    s.dirty = true;
                } else if (sym == SDLK_PRINTSCREEN) {
                    s.screenshot(m);
                } else if (sym == SDLK_r && (mod & KMOD_CTRL) && (mod & KMOD_ALT)) {
                    s.recordToggle = true;
                    s.recordVideo = (mod & KMOD_SHIFT) != 0;
                } else if (const uint16_t w = biosKeyWord(sym, mod, 0); w != 0) {
                    pushKey(m, w);
                }
                break;
            }
            case SDL_TEXTINPUT: {
                // Chords with Ctrl or Alt can also produce text; Ctrl+letter is already sent from
                // the key-down path, so the text is dropped to avoid a second key.
                if (SDL_GetModState() & (KMOD_CTRL | KMOD_ALT)) break;
                for (const char* p = e.text.text; *p != 0; ++p) {
                    const auto c = static_cast<unsigned char>(*p);
                    // Only bytes 32 to 126 pass, so the bytes of multi-byte UTF-8 characters, all
                    // 128 or above, are dropped.
                    if (c >= 32 && c < 127) pushKey(m, keyWordForChar(static_cast<char>(c)));
                }
                break;
            }
            case SDL_MOUSEMOTION: {
                int fx = 0, fy = 0;
                s.toFrame(e.motion.x, e.motion.y, fx, fy);
                mouseMoveTo(m, fx, fy);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // Left maps to 0 and right to 1; other buttons are ignored. The position is sent
                // before the button so the press lands where the click was.
                const int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : -1;
                if (button >= 0) {
                    int fx = 0, fy = 0;
                    s.toFrame(e.button.x, e.button.y, fx, fy);
                    mouseMoveTo(m, fx, fy);
                    mouseButton(m, button, e.type == SDL_MOUSEBUTTONDOWN);
                }
                break;
            }
            default:
                break;
        }
    }
    return true;
}

void Window::presentIfChanged(Machine& m) {
    Impl& s = *impl_;
    const auto& a = m.state().adapter;
    const uint32_t vram = a.vramGeneration.load(), dac = a.dacGeneration.load(), mode = a.modeGeneration.load();
    if (!s.dirty && vram == s.lastVram && dac == s.lastDac && mode == s.lastMode) return;
    s.lastVram = vram;
    s.lastDac = dac;
    s.lastMode = mode;
    s.dirty = false;
    const FrameGeometry g = frameGeometry(m);
    const int w = g.width, h = g.height;
    // The streaming texture has the frame's size, so a mode change with a new geometry replaces
    // it.
    if (s.texture == nullptr || w != s.texW || h != s.texH) {
        if (s.texture) SDL_DestroyTexture(s.texture);
        s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        s.texW = w;
        s.texH = h;
    }
    if (s.texture == nullptr) return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(s.texture, nullptr, &pixels, &pitch) != 0) return;
    // ARGB8888 has 4 bytes a pixel, so the pitch in bytes divided by 4 is the row stride in
    // pixels.
    renderFrameInto(m, g, static_cast<uint32_t*>(pixels), pitch / 4);
    SDL_UnlockTexture(s.texture);
    int rw = 0, rh = 0;
    SDL_GetRendererOutputSize(s.renderer, &rw, &rh);
    s.frameW = w;
    s.frameH = h;
    // Placement is computed in renderer pixels, matching the destination rectangle and what
    // toFrame converts to.
    s.placement = placeFrame(w, h, rw, rh, s.stretch);
    const SDL_Rect dst{s.placement.x, s.placement.y, s.placement.w, s.placement.h};
    // Clearing to black first paints the border around a picture that does not fill the window.
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    SDL_RenderCopy(s.renderer, s.texture, nullptr, &dst);
    SDL_RenderPresent(s.renderer);
}

void Window::waitForNextFrame() {
    Impl& s = *impl_;
    const uint32_t now = SDL_GetTicks();
    // The deadline carries over between calls so frames keep their spacing; it resets when already
    // passed or more than a frame ahead. With frameMs 16, now 1000 and a deadline of 1010, the
    // wait is 10 ms and the next deadline 1026.
    if (s.nextFrameAt <= now || s.nextFrameAt > now + s.frameMs) s.nextFrameAt = now + s.frameMs;
    // With a null event the wait ends early on any input without taking it from the queue.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(s.nextFrameAt - now));
    s.nextFrameAt += s.frameMs;
}

}  // namespace pc::host
