#pragma once

#include <capture/CaptureError.h>
#include <common/Expected.h>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QRect>

#include <cstdint>
#include <memory>
#include <span>

namespace Ferrowind {

class X11Connection;

/// Reads rectangles of windows and pixmaps into memory shared with the server (MIT-SHM), or through the
/// plain protocol when the server cannot share memory. Pixels are 32 bits, blue, green, red, unused.
class X11ShmImage {
public:
    /// Room for rectangles up to `width` × `height`. Fails when the display's pixels are not 32-bit
    /// little-endian words (24-bit colour) or the memory cannot be had.
    static Expected<std::unique_ptr<X11ShmImage>, CaptureError> create(X11Connection& connection,
                                                                       int64_t width, int64_t height);
    X11ShmImage(const X11ShmImage&) = delete;
    X11ShmImage& operator=(const X11ShmImage&) = delete;
    ~X11ShmImage();

    /// The pixels of `rect` of a drawable, rows of `rect.width() × 4` bytes, valid until the next read; a
    /// platform error when the drawable is gone or the rectangle is not inside it.
    Expected<std::span<const uint8_t>, CaptureError> read(xcb_drawable_t drawable, const QRect& rect);

private:
    X11ShmImage(X11Connection& connection, int64_t capacity)
        : m_connection(connection), m_capacity(capacity) {}
    bool attachSharedMemory();
    Expected<std::span<const uint8_t>, CaptureError> readShared(xcb_drawable_t drawable, const QRect& rect);
    Expected<std::span<const uint8_t>, CaptureError> readPlain(xcb_drawable_t drawable, const QRect& rect);

    X11Connection& m_connection;
    int64_t m_capacity; ///< bytes
    int m_shmID = -1;
    uint8_t* m_shared = nullptr;
    xcb_shm_seg_t m_segment = 0;
    std::unique_ptr<uint8_t, void (*)(void*)> m_plainReply{nullptr, &std::free};
};

} // namespace Ferrowind
