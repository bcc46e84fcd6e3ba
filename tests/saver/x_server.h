// A private X server (Xvfb) for tests that need a real display, and the few
// lines of Xlib they use on it: a window, its picture read back, its end.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace velmora::test {

class XServer {
public:
    /// Starts Xvfb on a free display with one screen of `geometry`
    /// (e.g. "1280x1024x24"); false when Xvfb cannot be started.
    bool start(const std::string& geometry) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", geometry.c_str(), "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (pid_ < 0 || number.empty()) return false;
        display_ = ":" + number;
        return true;
    }
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    ~XServer() { stop(); }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

/// A client connection with a window of its own, as a screensaver makes one.
class XWindow {
public:
    XWindow(const std::string& display, int width, int height) : width_(width), height_(height) {
        dpy_ = XOpenDisplay(display.c_str());
        if (dpy_ == nullptr) return;
        win_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 0, 0, BlackPixel(dpy_, DefaultScreen(dpy_)));
        XMapWindow(dpy_, win_);
        XSync(dpy_, False);
    }
    ~XWindow() {
        if (dpy_ != nullptr) XCloseDisplay(dpy_);
    }
    bool ok() const { return dpy_ != nullptr && win_ != 0; }
    unsigned long id() const { return win_; }
    int width() const { return width_; }
    int height() const { return height_; }

    /// The window's picture as 0xRRGGBB, row after row.
    std::vector<uint32_t> read() {
        std::vector<uint32_t> px;
        XImage* img = XGetImage(dpy_, win_, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_),
                                AllPlanes, ZPixmap);
        if (img == nullptr) return px;
        px.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                px[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] =
                    static_cast<uint32_t>(XGetPixel(img, x, y) & 0xFFFFFF);
        XDestroyImage(img);
        return px;
    }
    void resize(int width, int height) {
        XResizeWindow(dpy_, win_, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XSync(dpy_, False);
        width_ = width;
        height_ = height;
    }
    void destroy() {
        XDestroyWindow(dpy_, win_);
        XSync(dpy_, False);
    }

private:
    Display* dpy_ = nullptr;
    ::Window win_ = 0;
    int width_, height_;
};

/// Pixels of `px` (a picture `width` wide) in [x0, x1) x [y0, y1) that are not black.
inline int inkIn(const std::vector<uint32_t>& px, int width, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += px[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] != 0;
    return n;
}

}  // namespace velmora::test
