/*
 * Receives one PipeWire node's video on a PipeWire thread loop and hands cropped, paced frames to
 * the handlers. start builds the loop, context, core on the given fd, registry and stream under
 * the loop lock, registers listeners on core, registry and stream, and connects the stream with
 * the formats it takes. State carries everything the callbacks share and is their data pointer.
 * Once a format settles, formatChanged works out the crop area and asks for mappable buffers; each
 * process callback keeps the newest buffer and deliver copies it through copyArea. Every ending
 * goes through State::stop, which reports once.
 */
#include "PipeWireStream.h"
#include "PortalLogging.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <spa/utils/result.h>

#include <unistd.h>

#include <atomic>
#include <mutex>

namespace Ferrowind {

namespace {

using Clock = std::chrono::steady_clock;

// The largest width and height offered in the size range.
constexpr int32_t largestSide = 16384;

// pw_init must precede other PipeWire calls; call_once runs it once per process even when streams
// start from several threads.
void initialisePipeWire() {
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

// Maps the negotiated SPA format to a layout copyArea knows; none for any other, which
// formatChanged turns into a stop.
std::optional<PipeWirePixelFormat> pixelFormat(uint32_t format) {
    switch (format) {
    case SPA_VIDEO_FORMAT_BGRx:
        return PipeWirePixelFormat::bgrx;
    case SPA_VIDEO_FORMAT_BGRA:
        return PipeWirePixelFormat::bgra;
    case SPA_VIDEO_FORMAT_RGBx:
        return PipeWirePixelFormat::rgbx;
    case SPA_VIDEO_FORMAT_RGBA:
        return PipeWirePixelFormat::rgba;
    default:
        return std::nullopt;
    }
}

/// The formats we take: raw video in a 32-bit RGB layout of any size and rate.
const spa_pod* enumFormat(spa_pod_builder& builder) {
    // The pod is built inside the caller's builder buffer, so the returned pointer is valid only
    // while that buffer lives.
    spa_pod_frame object{};
    spa_pod_builder_push_object(&builder, &object, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
    spa_pod_builder_prop(&builder, SPA_FORMAT_mediaType, 0);
    spa_pod_builder_id(&builder, SPA_MEDIA_TYPE_video);
    spa_pod_builder_prop(&builder, SPA_FORMAT_mediaSubtype, 0);
    spa_pod_builder_id(&builder, SPA_MEDIA_SUBTYPE_raw);

    spa_pod_frame choice{};
    spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_format, 0);
    // In an Enum choice the first value is the default and the rest the alternatives, which is why
    // BGRx appears twice.
    spa_pod_builder_push_choice(&builder, &choice, SPA_CHOICE_Enum, 0);
    for (const uint32_t format : {SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                                  SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA}) {
        spa_pod_builder_id(&builder, format); // the first is the preferred one
    }
    spa_pod_builder_pop(&builder, &choice);

    spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_size, 0);
    // A Range choice lists default, minimum and maximum: 1920×1080 by default, anything from 1×1
    // to largestSide square.
    spa_pod_builder_push_choice(&builder, &choice, SPA_CHOICE_Range, 0);
    spa_pod_builder_rectangle(&builder, 1920, 1080);
    spa_pod_builder_rectangle(&builder, 1, 1);
    spa_pod_builder_rectangle(&builder, largestSide, largestSide);
    spa_pod_builder_pop(&builder, &choice);

    spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_framerate, 0);
    // Default 30 frames per second, any rate from 0 to 360; pacing to the interval is done in
    // deliver, not here.
    spa_pod_builder_push_choice(&builder, &choice, SPA_CHOICE_Range, 0);
    spa_pod_builder_fraction(&builder, 30, 1);
    spa_pod_builder_fraction(&builder, 0, 1);
    spa_pod_builder_fraction(&builder, 360, 1);
    spa_pod_builder_pop(&builder, &choice);
    return static_cast<const spa_pod*>(spa_pod_builder_pop(&builder, &object));
}

/// Buffers we can read without a GPU: shared memory we map, or memory already mapped.
const spa_pod* mappableBuffers(spa_pod_builder& builder) {
    spa_pod_frame object{};
    spa_pod_builder_push_object(&builder, &object, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers);
    spa_pod_frame choice{};
    spa_pod_builder_prop(&builder, SPA_PARAM_BUFFERS_dataType, 0);
    spa_pod_builder_push_choice(&builder, &choice, SPA_CHOICE_Flags, 0);
    // The value is a bit mask of data types; only MemFd and MemPtr are offered, so no other buffer
    // type is accepted.
    spa_pod_builder_int(&builder, (1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr));
    spa_pod_builder_pop(&builder, &choice);
    return static_cast<const spa_pod*>(spa_pod_builder_pop(&builder, &object));
}

} // namespace

// Shared by all callbacks through their data pointer. After start returns, its fields change on
// the loop thread, apart from the destructor, which stops that thread first.
struct PipeWireStream::State {
    Settings settings;
    Handlers handlers;
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    pw_registry* registry = nullptr;
    spa_hook coreListener{};
    spa_hook streamListener{};
    spa_hook registryListener{};
    std::optional<PipeWireVideoFormat> format;
    // Empty when the requested area falls outside the stream; deliver then refuses every frame.
    QRect area; ///< stream pixels
    // Earliest time the next frame may be delivered; it starts at the clock's epoch, so the first
    // frame passes.
    Clock::time_point nextFrame{};
    bool stopped = false;
    // The reason for the last dropped frame, so a run of drops for the same reason logs once.
    std::string lastRefusal;

    // The loop thread stops before anything is destroyed, so no callback runs on half-torn state;
    // then dependents go before what they hang on: registry and stream, then core, context and
    // loop.
    ~State() {
        if (loop != nullptr) {
            pw_thread_loop_stop(loop);
        }
        // Destroying the stream reports it unconnected: that is no failure to pass on.
        stopped = true;
        if (registry != nullptr) {
            pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
        }
        if (stream != nullptr) {
            pw_stream_destroy(stream);
        }
        if (core != nullptr) {
            pw_core_disconnect(core);
        }
        if (context != nullptr) {
            pw_context_destroy(context);
        }
        if (loop != nullptr) {
            pw_thread_loop_destroy(loop);
        }
    }

    // The only caller of handlers.onStop: the first error wins, and later ones, or any once
    // destruction has begun, are dropped.
    void stop(const CaptureError& error) {
        if (!stopped) {
            stopped = true;
            qCWarning(lcPortal).noquote() << "screen stream ended:" << QString::fromStdString(error.cause);
            handlers.onStop(error);
        }
    }

    // Runs each time the negotiated format changes. A pod that does not parse as raw video is
    // ignored, keeping any earlier format.
    void formatChanged(const spa_pod* param) {
        spa_video_info_raw info{};
        if (param == nullptr || spa_format_video_raw_parse(param, &info) < 0) {
            return;
        }
        const auto pixels = pixelFormat(info.format);
        if (!pixels) {
            stop(CaptureError::platform(
                "The desktop sends the screen in a pixel format Ferrowind cannot read."));
            return;
        }
        format = PipeWireVideoFormat{
            *pixels, QSize(static_cast<int>(info.size.width), static_cast<int>(info.size.height))};
        // The area is worked out again for every new size: rescaled by streamArea when an area was
        // asked for, which may give empty, otherwise the whole picture.
        area = settings.area ? streamArea(*settings.area, settings.display, format->size)
                             : QRect(QPoint(0, 0), format->size);
        qCInfo(lcPortal) << "screen stream format" << info.format << format->size << "area" << area;
        // The Buffers pod answers the format; it lives in this stack buffer only for this call.
        uint8_t memory[256];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(memory, sizeof memory);
        const spa_pod* params[] = {mappableBuffers(builder)};
        pw_stream_update_params(stream, params, 1);
    }

    // Logs at debug level only when the reason changes, so a persistently bad layout does not log
    // every frame.
    void refuse(std::string_view reason) {
        if (reason != lastRefusal) {
            lastRefusal = reason;
            qCDebug(lcPortal) << "screen frame dropped:" << reason.data();
        }
    }

    // Example: with buffers A, B and C waiting, A goes back when B is taken, B when C is taken,
    // and only C is delivered.
    void process() {
        // Only the newest picture matters: older ones go straight back.
        pw_buffer* newest = nullptr;
        while (pw_buffer* buffer = pw_stream_dequeue_buffer(stream)) {
            if (newest != nullptr) {
                pw_stream_queue_buffer(stream, newest);
            }
            newest = buffer;
        }
        if (newest == nullptr) {
            return;
        }
        deliver(*newest->buffer);
        // The delivered buffer goes back too, whether or not a frame was produced, so the producer
        // can fill it again.
        pw_stream_queue_buffer(stream, newest);
    }

    void deliver(const spa_buffer& buffer) {
        const auto now = Clock::now();
        // Nothing is taken before a format is known, after stop, before nextFrame, or from a
        // buffer without data planes.
        if (!format || stopped || now < nextFrame || buffer.n_datas < 1) {
            return;
        }
        const spa_data& data = buffer.datas[0];
        if (data.data == nullptr || data.chunk == nullptr) {
            refuse("the frame is not in memory Ferrowind can read");
            return;
        }
        if (area.isEmpty()) {
            refuse("the area lies outside the shared screen");
            return;
        }
        // Asked after the cheap refusals and before the copy, so a busy receiver costs no copying.
        if (handlers.wantsFrame && !handlers.wantsFrame()) {
            return;
        }
        // maxsize is the whole mapped region; copyArea checks offset, size and stride against it
        // before reading.
        const PipeWireChunk chunk{std::span(static_cast<const uint8_t*>(data.data), data.maxsize),
                                  data.chunk->offset,
                                  data.chunk->size,
                                  data.chunk->stride,
                                  (data.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) != 0,
                                  (data.chunk->flags & SPA_CHUNK_FLAG_EMPTY) != 0};
        auto pixels = copyArea(*format, chunk, area);
        if (!pixels) {
            refuse(pixels.error());
            return;
        }
        // A good frame clears the last reason so the next failure logs again. Pacing example with
        // a 33 ms interval: nextFrame 100 and a frame at 110 give 133; a frame arriving late at
        // 200 gives 233, since 133 has passed.
        lastRefusal.clear();
        // Frames keep to a grid of intervals, so that waking late does not lower the rate.
        nextFrame =
            nextFrame + settings.interval > now ? nextFrame + settings.interval : now + settings.interval;
        // onFrame runs on the PipeWire thread and receives the pixels by move.
        handlers.onFrame(CroppedFrame{area.width(), area.height(), std::move(*pixels)});
    }
};

namespace {

// Only errors on the core itself end the stream; errors reported for other ids are ignored.
void onCoreError(void* data, uint32_t id, int, int result, const char* message) {
    auto* state = static_cast<PipeWireStream::State*>(data);
    if (id == PW_ID_CORE) {
        state->stop(CaptureError::platform(std::string("The screen stream failed: ") + message + " (" +
                                           spa_strerror(result) + ")."));
    }
}

// Both the error state and the unconnected state end the stream; the unconnected one is also
// reported while the destructor destroys the stream, which it masks by setting stopped first.
void onStateChanged(void* data, pw_stream_state, pw_stream_state state, const char* error) {
    auto* self = static_cast<PipeWireStream::State*>(data);
    if (state == PW_STREAM_STATE_ERROR) {
        self->stop(CaptureError::platform(std::string("The screen stream failed: ") +
                                          (error != nullptr ? error : "unknown error") + "."));
    } else if (state == PW_STREAM_STATE_UNCONNECTED) {
        self->stop(CaptureError::platform("The desktop stopped sharing the screen."));
    }
}

void onParamChanged(void* data, uint32_t id, const spa_pod* param) {
    if (id == SPA_PARAM_Format) {
        static_cast<PipeWireStream::State*>(data)->formatChanged(param);
    }
}

void onProcess(void* data) {
    static_cast<PipeWireStream::State*>(data)->process();
}

/// A desktop that stops sharing removes the node; a stream bound to it would wait for frames for ever.
void onGlobalRemoved(void* data, uint32_t id) {
    // The node's id is compared with every removed global's id; removal of any other global is
    // ignored.
    auto* state = static_cast<PipeWireStream::State*>(data);
    if (id == state->settings.node) {
        state->stop(CaptureError::platform("The desktop stopped sharing the screen."));
    }
}

// The event tables are built once at namespace scope, unset callbacks left null, so they outlive
// every listener that refers to them.
const pw_core_events coreEvents = [] {
    pw_core_events events{};
    events.version = PW_VERSION_CORE_EVENTS;
    events.error = onCoreError;
    return events;
}();

const pw_registry_events registryEvents = [] {
    pw_registry_events events{};
    events.version = PW_VERSION_REGISTRY_EVENTS;
    events.global_remove = onGlobalRemoved;
    return events;
}();

const pw_stream_events streamEvents = [] {
    pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.state_changed = onStateChanged;
    events.param_changed = onParamChanged;
    events.process = onProcess;
    return events;
}();

} // namespace

// Everything is built in State before the PipeWireStream exists; on any failure the partly built
// State is torn down by its destructor as the unique_ptr goes out of scope.
Expected<std::unique_ptr<PipeWireStream>, CaptureError> PipeWireStream::start(Settings settings,
                                                                              Handlers handlers) {
    initialisePipeWire();
    auto state = std::make_unique<State>();
    state->settings = settings;
    state->handlers = std::move(handlers);
    // The fd is closed here only while no core has taken it; once pw_context_connect_fd succeeds
    // the core owns it. The message adds errno's text from the failing call.
    const auto failed = [&](const char* what) {
        if (settings.fd >= 0 && state->core == nullptr) {
            close(settings.fd);
        }
        return unexpected(CaptureError::platform(std::string("The screen stream could not start: ") + what +
                                                 " (" + spa_strerror(-errno) + ")."));
    };
    state->loop = pw_thread_loop_new("ferrowind-screen", nullptr);
    if (state->loop == nullptr) {
        return failed("no PipeWire thread");
    }
    state->context = pw_context_new(pw_thread_loop_get_loop(state->loop), nullptr, 0);
    if (state->context == nullptr) {
        return failed("no PipeWire context");
    }
    // The thread runs before the core is made, so every later step happens under the loop lock,
    // away from callbacks.
    if (pw_thread_loop_start(state->loop) < 0) {
        return failed("the PipeWire thread did not start");
    }
    pw_thread_loop_lock(state->loop);
    // Failures after locking release the lock before the State is torn down.
    const auto unlockedFailure = [&](const char* what) {
        pw_thread_loop_unlock(state->loop);
        return failed(what);
    };
    state->core = pw_context_connect_fd(state->context, settings.fd, nullptr, 0); // owns the fd from now on
    if (state->core == nullptr) {
        return unlockedFailure("no connection to PipeWire");
    }
    pw_core_add_listener(state->core, &state->coreListener, &coreEvents, state.get());
    // The registry is kept only to learn, through onGlobalRemoved, when the node goes away.
    state->registry = pw_core_get_registry(state->core, PW_VERSION_REGISTRY, 0);
    if (state->registry == nullptr) {
        return unlockedFailure("no PipeWire registry");
    }
    pw_registry_add_listener(state->registry, &state->registryListener, &registryEvents, state.get());
    state->stream = pw_stream_new(state->core, "Ferrowind screen capture",
                                  pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                                    "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    if (state->stream == nullptr) {
        return unlockedFailure("no PipeWire stream");
    }
    pw_stream_add_listener(state->stream, &state->streamListener, &streamEvents, state.get());
    // The 1024-byte stack buffer holds the EnumFormat pod built below.
    uint8_t memory[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(memory, sizeof memory);
    const spa_pod* params[] = {enumFormat(builder)};
    // AUTOCONNECT links the stream to settings.node; MAP_BUFFERS has PipeWire map the buffers so
    // deliver can read data.data.
    const auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS);
    if (pw_stream_connect(state->stream, PW_DIRECTION_INPUT, settings.node, flags, params, 1) < 0) {
        return unlockedFailure("the node did not accept Ferrowind");
    }
    // Callbacks can run as soon as the lock is released; their data pointer stays valid because
    // only the unique_ptr moves into the PipeWireStream, not the State.
    pw_thread_loop_unlock(state->loop);
    qCInfo(lcPortal) << "screen stream of node" << settings.node << "started";
    return std::unique_ptr<PipeWireStream>(new PipeWireStream(std::move(state)));
}

PipeWireStream::PipeWireStream(std::unique_ptr<State> state) : m_state(std::move(state)) {}

// Defaulted: ~State stops the loop thread and tears everything down.
PipeWireStream::~PipeWireStream() = default;

} // namespace Ferrowind
