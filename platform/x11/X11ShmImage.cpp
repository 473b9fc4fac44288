/*
 * Reads rectangles of a drawable's pixels into a buffer sized at creation. It uses a shared-memory
 * segment when the server has the SHM extension and plain GetImage replies otherwise. create
 * checks the size and the display's pixel layout and tries to attach the segment; read
 * bounds-checks a rectangle and picks the path by whether a segment is attached. The returned span
 * points into the segment or into the last plain reply, so it holds only until the next read or
 * until the image is destroyed.
 */
#include "X11ShmImage.h"
#include "X11Connection.h"
#include "X11Reply.h"

#include <capture/StreamConfiguration.h>

#include <xcb/shm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

namespace Ferrowind {

namespace {

/// Whether the display keeps each pixel of its root depth in one little-endian 32-bit word.
bool hasWordPixels(X11Connection& connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection.get());
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
        return false;
    }
    const uint8_t depth = connection.screen().root_depth;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0;
         xcb_format_next(&formats)) {
        // The first pixmap format of the root depth decides: a depth of 24 or 32 bits, stored in
        // 32 bits per pixel.
        if (formats.data->depth == depth) {
            return (depth == 24 || depth == 32) && formats.data->bits_per_pixel == 32;
        }
    }
    return false;
}

CaptureError readError(const xcb_generic_error_t* error) {
    // 0 stands in the message when no error object came back, as for a reply that is too short.
    return CaptureError::platform("The X server could not read the pixels (error " +
                                  std::to_string(error != nullptr ? error->error_code : 0) + ").");
}

} // namespace

Expected<std::unique_ptr<X11ShmImage>, CaptureError> X11ShmImage::create(X11Connection& connection,
                                                                         int64_t width, int64_t height) {
    // Capacity example: 1920×1080 gives 1920 × 1080 × 4 = 8,294,400 bytes, computed in 64 bits.
    if (width < 1 || height < 1 || width > StreamConfiguration::maximumSide ||
        height > StreamConfiguration::maximumSide) {
        return unexpected(CaptureFailure::imageTooLarge());
    }
    if (!hasWordPixels(connection)) {
        return unexpected(CaptureError::platform("The X display does not use 24-bit colour."));
    }
    std::unique_ptr<X11ShmImage> image(new X11ShmImage(connection, width * height * 4));
    if (connection.hasExtension(xcb_shm_id)) {
        // A failed attach leaves m_shared null, so reads fall back to plain requests.
        image->attachSharedMemory(); // without it, pixels come through the protocol
    }
    return image;
}

bool X11ShmImage::attachSharedMemory() {
    // A private segment that only its owner may read and write.
    m_shmID = shmget(IPC_PRIVATE, static_cast<size_t>(m_capacity), IPC_CREAT | 0600);
    if (m_shmID < 0) {
        return false;
    }
    void* address = shmat(m_shmID, nullptr, 0);
    // shmat signals failure with (void*)-1, not null; the segment is removed because nothing uses
    // it yet.
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(m_shmID, IPC_RMID, nullptr);
        m_shmID = -1;
        return false;
    }
    m_shared = static_cast<uint8_t*>(address);
    m_segment = xcb_generate_id(m_connection.get());
    // The segment is attached writable, since the server writes the pixels into it; the check
    // waits for the server's answer.
    const X11Reply<xcb_generic_error_t> error(xcb_request_check(
        m_connection.get(), xcb_shm_attach_checked(m_connection.get(), m_segment, m_shmID, 0)));
    // Marked for removal now: the segment goes when both sides have detached, even after a crash.
    shmctl(m_shmID, IPC_RMID, nullptr);
    if (error) {
        // On refusal the local mapping goes too, which leaves the image on plain reads.
        shmdt(m_shared);
        m_shared = nullptr;
        m_segment = 0;
        return false;
    }
    return true;
}

X11ShmImage::~X11ShmImage() {
    if (m_shared != nullptr) {
        // The server's detach is flushed so that it is sent before the local mapping is removed.
        xcb_shm_detach(m_connection.get(), m_segment);
        xcb_flush(m_connection.get());
        shmdt(m_shared);
    }
}

Expected<std::span<const uint8_t>, CaptureError> X11ShmImage::read(xcb_drawable_t drawable,
                                                                   const QRect& rect) {
    // The rectangle must fit the buffer, and its coordinates must fit the protocol's 16-bit
    // fields: an x of 40000 or a right edge past 32767 is refused.
    if (rect.isEmpty() || static_cast<int64_t>(rect.width()) * rect.height() * 4 > m_capacity ||
        rect.x() < INT16_MIN || rect.y() < INT16_MIN || rect.right() > INT16_MAX ||
        rect.bottom() > INT16_MAX) {
        return unexpected(CaptureFailure::invalidRegion());
    }
    return m_shared != nullptr ? readShared(drawable, rect) : readPlain(drawable, rect);
}

Expected<std::span<const uint8_t>, CaptureError> X11ShmImage::readShared(xcb_drawable_t drawable,
                                                                         const QRect& rect) {
    // The shared read takes all planes in Z-pixmap layout, written at offset 0 of the segment, and
    // the server reports how many bytes it wrote.
    xcb_generic_error_t* rawError = nullptr;
    const X11Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
        m_connection.get(),
        xcb_shm_get_image(m_connection.get(), drawable, static_cast<int16_t>(rect.x()),
                          static_cast<int16_t>(rect.y()), static_cast<uint16_t>(rect.width()),
                          static_cast<uint16_t>(rect.height()), ~0U, XCB_IMAGE_FORMAT_Z_PIXMAP, m_segment, 0),
        &rawError));
    const X11Reply<xcb_generic_error_t> error(rawError);
    const size_t bytes = static_cast<size_t>(rect.width()) * static_cast<size_t>(rect.height()) * 4;
    // Fewer bytes than the rectangle needs counts as failure, so the span never extends past what
    // this read wrote.
    if (!reply || error || reply->size < bytes) {
        return unexpected(readError(error.get()));
    }
    return std::span<const uint8_t>(m_shared, bytes);
}

Expected<std::span<const uint8_t>, CaptureError> X11ShmImage::readPlain(xcb_drawable_t drawable,
                                                                        const QRect& rect) {
    xcb_generic_error_t* rawError = nullptr;
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        m_connection.get(),
        xcb_get_image(m_connection.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, static_cast<int16_t>(rect.x()),
                      static_cast<int16_t>(rect.y()), static_cast<uint16_t>(rect.width()),
                      static_cast<uint16_t>(rect.height()), ~0U),
        &rawError);
    const X11Reply<xcb_generic_error_t> error(rawError);
    // The reply is kept, which frees the previous one, because the returned span points into it.
    m_plainReply.reset(reinterpret_cast<uint8_t*>(reply));
    const size_t bytes = static_cast<size_t>(rect.width()) * static_cast<size_t>(rect.height()) * 4;
    if (reply == nullptr || error || static_cast<size_t>(xcb_get_image_data_length(reply)) < bytes) {
        return unexpected(readError(error.get()));
    }
    return std::span<const uint8_t>(xcb_get_image_data(reply), bytes);
}

} // namespace Ferrowind
