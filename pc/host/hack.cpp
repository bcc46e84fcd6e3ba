/*
 * Runs the host as an XScreenSaver display hack. It parses the target window from the options or
 * the environment and turns SIGTERM, SIGINT and X errors into flags that the main loop polls.
 * HackDisplay::open connects, checks the window and records its visual and size. A caller then
 * loops over pumpEvents, presentIfChanged and waitForNextFrame. Impl owns every X resource: the
 * connection, the GC and a window-sized XImage, held in MIT-SHM shared memory when the server
 * accepts it and in client memory otherwise. The image is rebuilt after a resize, and the frame is
 * scaled into it by nearest pixel.
 */
#include "pc/host/hack.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pc/host/frame.h"
#include "pc/host/window.h"

namespace pc::host {
namespace {

// Written from the signal handler and from the I/O-error exit handler; volatile sig_atomic_t is
// the type a handler may set.
volatile sig_atomic_t gSignalled = 0;
// Set by the X error handlers: the window went away (BadWindow and its
// kind), or the connection broke. Errors are recorded, never printed, so a
// vanished window gives no storm of messages.
std::atomic<bool> gWindowGone{false};
std::atomic<bool> gConnectionBroken{false};
std::atomic<bool> gShmRefused{false};
// The serial of the pending XShmAttach request, or 0 when none is pending, so that only an error
// on that one request counts as a refusal.
std::atomic<unsigned long> gShmAttachSerial{0};

void onSignal(int) { gSignalled = 1; }

int onXError(Display*, XErrorEvent* e) {
    // Errors arrive asynchronously. Matching the serial tells a refused shared-memory attach apart
    // from a vanished window. Xlib ignores the handler's return value.
    if (gShmAttachSerial.load() != 0 && e->serial == gShmAttachSerial.load()) {
        gShmRefused = true;  // a server on another machine cannot share our memory
    } else if (e->error_code == BadWindow || e->error_code == BadDrawable) {
        gWindowGone = true;
    }
    return 0;
}

// Marks the window gone. Because an exit handler is installed, Xlib calls onXIoErrorExit
// afterwards instead of exiting the process.
int onXIoError(Display*) {
    gWindowGone = true;
    return 0;
}

void onXIoErrorExit(Display*, void*) {
    // Xlib cannot be used after a broken connection: the flags make the host
    // end the program and exit as on SIGTERM without calling it again.
    gWindowGone = true;
    gConnectionBroken = true;
    gSignalled = 1;
}

// Nanoseconds on the monotonic clock, so changes to the wall clock do not disturb frame pacing.
int64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// The shift that aligns an 8-bit channel with its mask: 0xFF00 gives 8, 0xFF0000 gives 16, and a
// zero mask gives 0.
int lowBit(unsigned long mask) {
    int s = 0;
    while (mask != 0 && (mask & 1UL) == 0) {
        mask >>= 1;
        ++s;
    }
    return s;
}

}  // namespace

// A "0x" prefix needs at least one digit after it, so "0x" alone is read as decimal and fails on
// 'x'. For example, "0x1a00003" gives 27262979. Zero and values above 0xFFFFFFFF are rejected.
bool parseWindowId(std::string_view text, unsigned long& id) {
    if (text.empty()) return false;
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    unsigned long v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        // The overflow check comes before the multiply: it ensures v * base + d stays within
        // 0xFFFFFFFF.
        if (v > (0xFFFFFFFFUL - static_cast<unsigned long>(d)) / static_cast<unsigned long>(base)) return false;
        v = v * static_cast<unsigned long>(base) + static_cast<unsigned long>(d);
    }
    if (v == 0) return false;
    id = v;
    return true;
}

// Returns true for every recognised option, even a malformed one, so callers must also check
// `error`. On failure, `out` keeps its earlier values.
bool takeHackOption(int argc, char** argv, int& i, HackTarget& out, std::string& error) {
    const std::string_view a = argv[i];
    if (a == "-root" || a == "--root") {
        out.enabled = true;
        out.root = true;
        return true;
    }
    std::string_view value;
    if (a.rfind("--window-id=", 0) == 0) {
        value = a.substr(12);
    } else if (a == "-window-id" || a == "--window-id") {
        if (i + 1 >= argc) {
            error = std::string(a) + ": the window id is missing";
            return true;
        }
        // Consumes the following argument as the value and leaves i on it.
        value = argv[++i];
    } else {
        return false;
    }
    if (!parseWindowId(value, out.window)) {
        // The substring up to '=' names the option, so "--window-id=zz" is reported as
        // "--window-id". For a separate value, find returns npos and the whole option is kept.
        error = std::string(a.substr(0, a.find('='))) + ": '" + std::string(value) + "' is not an X window id";
        return true;
    }
    out.enabled = true;
    out.root = false;
    return true;
}

std::string hackTargetFromEnvironment(HackTarget& out) {
    const char* w = std::getenv("XSCREENSAVER_WINDOW");
    // An unset or empty variable leaves `out` untouched and is not an error.
    if (w == nullptr || *w == 0) return {};
    if (!parseWindowId(w, out.window)) return std::string("XSCREENSAVER_WINDOW: '") + w + "' is not an X window id";
    out.enabled = true;
    out.root = false;
    return {};
}

void installHackSignals() {
    struct sigaction sa {};
    // The handler only sets a flag, which is all a signal handler may do here; the loop reads it
    // through hackSignalled.
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no restart: a signal cuts the frame wait short
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

bool hackSignalled() { return gSignalled != 0; }

struct HackDisplay::Impl {
    Display* dpy = nullptr;
    ::Window win = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool useShm = false;
    int winW = 0, winH = 0;
    bool stretch = false;
    bool resized = true;  // the whole window needs drawing (borders too)
    // Together with resized starting as true, these guarantee that the first presentIfChanged
    // draws.
    uint32_t lastVram = ~0u, lastDac = ~0u, lastMode = ~0u;
    Frame frame;
    Placement placement;
    std::vector<int> columns;  // source column of each destination column
    // The default period is one 60 Hz frame. A nextFrameAt of 0 is always in the past, so the
    // first wait resets it.
    int64_t frameNs = 16666667, nextFrameAt = 0;

    ~Impl() {
        // The image goes first because detaching its segment needs the still-open display.
        destroyImage();
        if (dpy == nullptr || gConnectionBroken) return;  // Xlib cannot be called again
        if (gc != nullptr) XFreeGC(dpy, gc);
        XCloseDisplay(dpy);
    }

    void destroyImage() {
        if (image == nullptr) return;
        if (useShm) {
            // After a broken connection, only the local side of the segment is released.
            if (!gConnectionBroken) XShmDetach(dpy, &shm);
            XDestroyImage(image);  // frees the structure only: data is the segment
            shmdt(shm.shmaddr);
        } else {
            XDestroyImage(image);
        }
        image = nullptr;
    }

    // An image of the window's size, in shared memory when the server can
    // map it. The segment is marked for removal as soon as both sides have
    // it, so no segment outlives the process however it ends.
    bool makeImage() {
        destroyImage();
        if (winW <= 0 || winH <= 0) return false;
        useShm = false;
        if (XShmQueryExtension(dpy)) {
            image = XShmCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &shm,
                                    static_cast<unsigned>(winW), static_cast<unsigned>(winH));
            if (image != nullptr) {
                const size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(image->height);
                // The segment is sized from the row stride that Xlib chose, bytes_per_line times
                // the height.
                shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
                shm.shmaddr = shm.shmid >= 0 ? static_cast<char*>(shmat(shm.shmid, nullptr, 0)) : nullptr;
                if (shm.shmaddr == reinterpret_cast<char*>(-1)) shm.shmaddr = nullptr;
                bool ok = shm.shmaddr != nullptr;
                if (ok) {
                    image->data = shm.shmaddr;
                    shm.readOnly = False;
                    gShmRefused = false;
                    // The request's serial is recorded so that onXError can blame a failure on
                    // this attach. XSync makes any such error arrive before the flag is read.
                    gShmAttachSerial = NextRequest(dpy);
                    XShmAttach(dpy, &shm);
                    XSync(dpy, False);
                    gShmAttachSerial = 0;
                    ok = !gShmRefused;
                }
                if (shm.shmid >= 0) shmctl(shm.shmid, IPC_RMID, nullptr);
                if (ok) {
                    useShm = true;
                } else {
                    // On refusal, the segment is released and the code falls back to an ordinary
                    // image below. data is cleared first so that XDestroyImage does not free
                    // shared memory.
                    if (shm.shmaddr != nullptr) shmdt(shm.shmaddr);
                    image->data = nullptr;
                    XDestroyImage(image);
                    image = nullptr;
                }
            }
        }
        if (image == nullptr) {
            // The fallback image pads each scanline to 32 bits, and calloc supplies its pixel
            // data.
            image = XCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(winW), static_cast<unsigned>(winH), 32, 0);
            if (image == nullptr) return false;
            image->data =
                static_cast<char*>(std::calloc(static_cast<size_t>(image->bytes_per_line), static_cast<size_t>(winH)));
            if (image->data == nullptr) {
                XDestroyImage(image);
                image = nullptr;
                return false;
            }
        }
        // Starts all black, which is the colour of any border around the placed frame.
        std::memset(image->data, 0, static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(winH));
        return true;
    }

    // Scales the frame into the image's placement, nearest pixel; rows that
    // come from the same source row are copied.
    void scaleIntoImage() {
        const Placement& p = placement;
        columns.resize(static_cast<size_t>(std::max(p.w, 0)));
        for (int x = 0; x < p.w; ++x)
            columns[static_cast<size_t>(x)] = static_cast<int>(int64_t{x} * frame.width / p.w);
        const bool direct = image->bits_per_pixel == 32;
        const int rs = lowBit(image->red_mask), gs = lowBit(image->green_mask), bs = lowBit(image->blue_mask);
        // A plain 0x00RRGGBB little-endian layout lets whole pixels be stored without any
        // per-channel conversion.
        const bool plain = direct && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                           image->blue_mask == 0xFF && image->byte_order == LSBFirst;
        int lastSrc = -1;
        for (int y = 0; y < p.h; ++y) {
            const int dy = p.y + y;
            if (dy < 0 || dy >= winH) continue;
            const int sy = static_cast<int>(int64_t{y} * frame.height / p.h);
            char* rowBytes = image->data + static_cast<size_t>(dy) * static_cast<size_t>(image->bytes_per_line);
            // A destination row with the same source row as the last drawn row is copied from the
            // row above. This needs 4-byte pixels, and dy > 0 so that a row above exists.
            if (sy == lastSrc && direct && dy > 0) {
                std::memcpy(rowBytes + static_cast<size_t>(p.x) * 4, rowBytes - image->bytes_per_line + p.x * 4,
                            static_cast<size_t>(p.w) * 4);
                continue;
            }
            lastSrc = sy;
            const uint32_t* src = frame.pixels.data() + static_cast<size_t>(sy) * static_cast<size_t>(frame.width);
            if (plain) {
                auto* dst = reinterpret_cast<uint32_t*>(rowBytes) + p.x;
                for (int x = 0; x < p.w; ++x) dst[x] = src[columns[static_cast<size_t>(x)]];
                continue;
            }
            for (int x = 0; x < p.w; ++x) {
                const uint32_t c = src[columns[static_cast<size_t>(x)]];
                // The general path moves each channel to its mask's position and writes the pixel
                // with XPutPixel.
                const unsigned long v = (static_cast<unsigned long>((c >> 16) & 0xFF) << rs & image->red_mask) |
                                        (static_cast<unsigned long>((c >> 8) & 0xFF) << gs & image->green_mask) |
                                        (static_cast<unsigned long>(c & 0xFF) << bs & image->blue_mask);
                XPutPixel(image, p.x + x, dy, v);
            }
        }
    }

    void put(int x, int y, int w, int h) {
        if (w <= 0 || h <= 0) return;
        if (useShm)
            XShmPutImage(dpy, win, gc, image, x, y, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), False);
        else
            XPutImage(dpy, win, gc, image, x, y, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
        // Waits until the server has the picture: the next frame may then
        // overwrite the shared image, and a vanished window shows at once.
        XSync(dpy, False);
    }
};

HackDisplay::HackDisplay(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
HackDisplay::~HackDisplay() = default;

std::unique_ptr<HackDisplay> HackDisplay::open(const HackTarget& target, bool stretch, int refreshHz,
                                               std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->dpy = XOpenDisplay(nullptr);
    if (impl->dpy == nullptr) {
        error = "cannot open the X display";
        return nullptr;
    }
    // These handlers are process-wide and only set the flags read elsewhere.
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onXIoError);
    XSetIOErrorExitHandler(impl->dpy, onXIoErrorExit, nullptr);
    impl->win = target.root ? DefaultRootWindow(impl->dpy) : target.window;
    XWindowAttributes wa{};
    // A zero return or a BadWindow recorded by the handler means the id names no usable window.
    if (XGetWindowAttributes(impl->dpy, impl->win, &wa) == 0 || gWindowGone) {
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", impl->win);
        error = std::string("X window ") + id + " does not exist";
        return nullptr;
    }
    impl->visual = wa.visual;
    impl->depth = wa.depth;
    impl->winW = wa.width;
    impl->winH = wa.height;
    impl->stretch = stretch;
    // Rates below 1 count as 1. For example, 60 Hz gives a 16666666 ns period.
    impl->frameNs = 1000000000LL / std::max(refreshHz, 1);
    // scaleIntoImage builds pixels from the visual's channel masks, which only TrueColor and
    // DirectColor visuals provide.
    if (wa.visual->c_class != TrueColor && wa.visual->c_class != DirectColor) {
        error = "the window's visual is not a true-colour one";
        return nullptr;
    }
    // Size changes and the window's end; no keys or buttons, which belong
    // to the screensaver.
    XSelectInput(impl->dpy, impl->win, StructureNotifyMask | ExposureMask);
    impl->gc = XCreateGC(impl->dpy, impl->win, 0, nullptr);
    // Flushes the requests above so that a BadWindow from them is recorded before the check.
    XSync(impl->dpy, False);
    if (gWindowGone) {
        error = "the X window went away";
        return nullptr;
    }
    return std::unique_ptr<HackDisplay>(new HackDisplay(std::move(impl)));
}

bool HackDisplay::pumpEvents() {
    Impl& s = *impl_;
    if (gWindowGone) return false;
    // Drains only the events already queued, so the call never blocks.
    while (XPending(s.dpy) > 0) {
        XEvent e;
        XNextEvent(s.dpy, &e);
        // Events for other windows on the connection are ignored.
        if (e.xany.window != s.win) continue;
        switch (e.type) {
            case ConfigureNotify:
                if (e.xconfigure.width != s.winW || e.xconfigure.height != s.winH) {
                    s.winW = e.xconfigure.width;
                    s.winH = e.xconfigure.height;
                    // A new size discards the image; presentIfChanged builds one of the new size.
                    s.destroyImage();
                }
                s.resized = true;
                break;
            case Expose:
                s.resized = true;
                break;
            case DestroyNotify:
                gWindowGone = true;
                break;
            default:
                break;
        }
    }
    return !gWindowGone;
}

void HackDisplay::presentIfChanged(Machine& m) {
    Impl& s = *impl_;
    if (gWindowGone) return;
    const auto& a = m.state().adapter;
    const uint32_t vram = a.vramGeneration.load(), dac = a.dacGeneration.load(), mode = a.modeGeneration.load();
    // The adapter's generation counters change whenever video memory, the DAC or the mode changes.
    // Unchanged counters and no window change mean the picture on screen is still current.
    if (!s.resized && vram == s.lastVram && dac == s.lastDac && mode == s.lastMode) return;
    s.lastVram = vram;
    s.lastDac = dac;
    s.lastMode = mode;
    // The image is missing after a resize or a failed creation. A new one is blank, so the whole
    // window must be sent again.
    if (s.image == nullptr) {
        if (!s.makeImage()) return;
        s.resized = true;
    }
    renderFrame(m, s.frame);
    const Placement p = placeFrame(s.frame.width, s.frame.height, s.winW, s.winH, s.stretch);
    const bool moved = p.x != s.placement.x || p.y != s.placement.y || p.w != s.placement.w || p.h != s.placement.h;
    // A new placement clears the image so that none of the old picture is left in the borders.
    if (moved) {
        std::memset(s.image->data, 0, static_cast<size_t>(s.image->bytes_per_line) * static_cast<size_t>(s.winH));
        s.placement = p;
    }
    s.scaleIntoImage();
    // After a resize, a window change or a move, the whole window is sent. Otherwise only the
    // frame's rectangle is sent, clipped to the window.
    if (s.resized || moved)
        s.put(0, 0, s.winW, s.winH);
    else
        s.put(std::max(p.x, 0), std::max(p.y, 0), std::min(p.w, s.winW), std::min(p.h, s.winH));
    s.resized = false;
}

void HackDisplay::waitForNextFrame() {
    Impl& s = *impl_;
    const int64_t now = monotonicNs();
    // Resynchronises when the deadline has passed or lies more than one period ahead, such as
    // after a long stall or an early wakeup.
    if (s.nextFrameAt <= now || s.nextFrameAt > now + s.frameNs) s.nextFrameAt = now + s.frameNs;
    if (gWindowGone || gSignalled) return;
    pollfd pfd{ConnectionNumber(s.dpy), POLLIN, 0};
    // Rounds up to whole milliseconds: 16.6 ms left becomes a 17 ms poll.
    const int ms = static_cast<int>((s.nextFrameAt - now + 999999) / 1000000);
    poll(&pfd, 1, ms);  // a window event or a signal wakes it early
    // Advances the schedule by one period whatever woke the poll. An early wakeup therefore leaves
    // the deadline more than a period ahead, and the check above resets it on the next call.
    s.nextFrameAt += s.frameNs;
}

}  // namespace pc::host
