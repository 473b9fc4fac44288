/*
 * Runs a PipeWire video source for tests that stands in for a desktop's shared screen. start
 * connects through the given fd on a thread loop of its own and offers one fixed format. When a
 * format is negotiated, the producer answers with its buffer needs. From then on a 10 ms timer
 * makes the stream, as driver of its graph, produce one frame per tick; each frame holds the
 * picture set by show, in the configured byte order and stride. A registry listener records nodes
 * that receive video and links this node to each one when its input port appears. The test thread
 * and the loop thread share State through atomics and a mutex.
 */
#include "TestVideoProducer.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace Ferrowind::Testing {

namespace {

// Values outside the four enumerators fall back to BGRx.
uint32_t spaFormat(PipeWirePixelFormat format) {
    switch (format) {
    case PipeWirePixelFormat::bgrx:
        return SPA_VIDEO_FORMAT_BGRx;
    case PipeWirePixelFormat::bgra:
        return SPA_VIDEO_FORMAT_BGRA;
    case PipeWirePixelFormat::rgbx:
        return SPA_VIDEO_FORMAT_RGBx;
    case PipeWirePixelFormat::rgba:
        return SPA_VIDEO_FORMAT_RGBA;
    }
    return SPA_VIDEO_FORMAT_BGRx;
}

// Red-first formats take the source bytes in order; the others swap red and blue.
bool isRedFirst(PipeWirePixelFormat format) {
    return format == PipeWirePixelFormat::rgbx || format == PipeWirePixelFormat::rgba;
}

} // namespace

// Owns every PipeWire object of the producer; the loop-thread callbacks receive it as their user
// data.
struct TestVideoProducer::State {
    Settings settings;
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    pw_registry* registry = nullptr;
    spa_hook streamListener{};
    spa_hook registryListener{};
    spa_source* timer = nullptr;
    // Link proxies this node has created; they are destroyed with State.
    std::vector<pw_proxy*> links;
    std::vector<uint32_t> receivers; ///< video streams that came to receive

    // Written on the loop thread and read by the test thread; 0 means the daemon has not yet
    // assigned an id.
    std::atomic<uint32_t> node{0};
    std::atomic<bool> corrupted{false};
    std::atomic<int64_t> sent{0};
    // Guards screen between show on the test thread and fill on the loop thread.
    std::mutex mutex;
    PixelFrame screen;

    // Bytes per row, for example width 320 with 16 bytes of padding gives 1296.
    int stride() const { return settings.width * 4 + settings.stridePadding; }

    ~State() {
        // The loop stops first, so no callback runs while the objects below are torn down. The
        // timer is removed through the loop, which is destroyed last. Members that start never set
        // stay null and are skipped.
        if (loop != nullptr) {
            pw_thread_loop_stop(loop);
        }
        for (pw_proxy* link : links) {
            pw_proxy_destroy(link);
        }
        if (registry != nullptr) {
            pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
        }
        if (stream != nullptr) {
            pw_stream_destroy(stream);
        }
        if (timer != nullptr) {
            pw_loop_destroy_source(pw_thread_loop_get_loop(loop), timer);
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

    // Offers a single value for each property: raw video in the configured format, the configured
    // size, and 60 frames a second.
    const spa_pod* format(spa_pod_builder& builder) const {
        spa_pod_frame object{};
        spa_pod_builder_push_object(&builder, &object, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
        spa_pod_builder_prop(&builder, SPA_FORMAT_mediaType, 0);
        spa_pod_builder_id(&builder, SPA_MEDIA_TYPE_video);
        spa_pod_builder_prop(&builder, SPA_FORMAT_mediaSubtype, 0);
        spa_pod_builder_id(&builder, SPA_MEDIA_SUBTYPE_raw);
        spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_format, 0);
        spa_pod_builder_id(&builder, spaFormat(settings.format));
        spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_size, 0);
        spa_pod_builder_rectangle(&builder, static_cast<uint32_t>(settings.width),
                                  static_cast<uint32_t>(settings.height));
        spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_framerate, 0);
        spa_pod_builder_fraction(&builder, 60, 1);
        return static_cast<const spa_pod*>(spa_pod_builder_pop(&builder, &object));
    }

    // Asks for 4 single-block buffers of stride × height bytes, in memfd memory only. For example,
    // 320×240 without padding needs 1280 × 240 = 307200 bytes.
    const spa_pod* buffers(spa_pod_builder& builder) const {
        spa_pod_frame object{};
        spa_pod_builder_push_object(&builder, &object, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers);
        spa_pod_builder_prop(&builder, SPA_PARAM_BUFFERS_buffers, 0);
        spa_pod_builder_int(&builder, 4);
        spa_pod_builder_prop(&builder, SPA_PARAM_BUFFERS_blocks, 0);
        spa_pod_builder_int(&builder, 1);
        spa_pod_builder_prop(&builder, SPA_PARAM_BUFFERS_size, 0);
        spa_pod_builder_int(&builder, stride() * settings.height);
        spa_pod_builder_prop(&builder, SPA_PARAM_BUFFERS_stride, 0);
        spa_pod_builder_int(&builder, stride());
        spa_pod_frame choice{};
        spa_pod_builder_prop(&builder, SPA_PARAM_BUFFERS_dataType, 0);
        spa_pod_builder_push_choice(&builder, &choice, SPA_CHOICE_Flags, 0);
        spa_pod_builder_int(&builder, 1 << SPA_DATA_MemFd);
        spa_pod_builder_pop(&builder, &choice);
        return static_cast<const spa_pod*>(spa_pod_builder_pop(&builder, &object));
    }

    void fill(spa_buffer& buffer) {
        spa_data& data = buffer.datas[0];
        // Without mapped memory there is nothing to write, and the buffer goes back unchanged.
        if (data.data == nullptr) {
            return;
        }
        auto* target = static_cast<uint8_t*>(data.data);
        const int rowBytes = settings.width * 4;
        // Every byte starts as 0x5a, padding included, so padding read as pixels shows up. A
        // screen of the wrong size leaves the whole frame at 0x5a.
        std::memset(target, 0x5a, static_cast<size_t>(stride()) * settings.height); // padding shows
        {
            std::lock_guard lock(mutex);
            if (screen.width == settings.width && screen.height == settings.height) {
                for (int y = 0; y < settings.height; ++y) {
                    const uint8_t* source = screen.bytes.data() + int64_t{y} * rowBytes;
                    uint8_t* row = target + int64_t{y} * stride();
                    // Source pixels are red, green, blue, alpha. For BGR formats byte 0 takes blue
                    // from source[2] and byte 2 takes red from source[0].
                    for (int x = 0; x < rowBytes; x += 4) {
                        const bool redFirst = isRedFirst(settings.format);
                        row[x] = redFirst ? source[x] : source[x + 2];
                        row[x + 1] = source[x + 1];
                        row[x + 2] = redFirst ? source[x + 2] : source[x];
                        row[x + 3] = 0x33; // unused or alpha: the receiver makes it opaque
                    }
                }
            }
        }
        data.chunk->offset = 0;
        data.chunk->size = static_cast<uint32_t>(stride() * settings.height);
        // With leavesStrideOut the chunk reports a stride of 0 instead of the real one.
        data.chunk->stride = settings.leavesStrideOut ? 0 : stride();
        data.chunk->flags = corrupted ? SPA_CHUNK_FLAG_CORRUPTED : SPA_CHUNK_FLAG_NONE;
    }

    void linkTo(uint32_t receiver) {
        const uint32_t own = node;
        // No link is made before the daemon has assigned this node an id, and none to the node
        // itself.
        if (own == 0 || receiver == own) {
            return;
        }
        pw_properties* properties = pw_properties_new(nullptr, nullptr);
        pw_properties_setf(properties, PW_KEY_LINK_OUTPUT_NODE, "%u", own);
        pw_properties_setf(properties, PW_KEY_LINK_INPUT_NODE, "%u", receiver);
        // Asks the daemon's link factory for a link from this node's output to the receiver's
        // input; a null proxy is not kept.
        auto* link = static_cast<pw_proxy*>(pw_core_create_object(
            core, "link-factory", PW_TYPE_INTERFACE_Link, PW_VERSION_LINK, &properties->dict, 0));
        pw_properties_free(properties);
        if (link != nullptr) {
            links.push_back(link);
        }
    }
};

namespace {

void onParamChanged(void* data, uint32_t id, const spa_pod* param) {
    auto* state = static_cast<TestVideoProducer::State*>(data);
    // Only a negotiated format gets an answer; a null param, which clears the format, is ignored.
    if (id != SPA_PARAM_Format || param == nullptr) {
        return;
    }
    uint8_t memory[512];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(memory, sizeof memory);
    const spa_pod* params[] = {state->buffers(builder)};
    pw_stream_update_params(state->stream, params, 1);
}

void onStateChanged(void* data, pw_stream_state, pw_stream_state, const char*) {
    auto* state = static_cast<TestVideoProducer::State*>(data);
    // The node id is taken once, the first time it is valid. onTimer does the same, so whichever
    // of the two runs first after the id exists records it.
    if (state->node == 0 && pw_stream_get_node_id(state->stream) != SPA_ID_INVALID) {
        state->node = pw_stream_get_node_id(state->stream);
    }
}

void onProcess(void* data) {
    auto* state = static_cast<TestVideoProducer::State*>(data);
    pw_buffer* buffer = pw_stream_dequeue_buffer(state->stream);
    // With no free buffer, this tick sends nothing and sent stays unchanged.
    if (buffer == nullptr) {
        return;
    }
    state->fill(*buffer->buffer);
    pw_stream_queue_buffer(state->stream, buffer);
    // Counts only the buffers handed back to the stream.
    ++state->sent;
}

/// Links to a receiver once its input port exists: the link needs ports on both ends.
void onGlobal(void* data, uint32_t id, uint32_t, const char* type, uint32_t, const spa_dict* properties) {
    auto* state = static_cast<TestVideoProducer::State*>(data);
    if (properties == nullptr) {
        return;
    }
    // Receiving video nodes are remembered by id. Later their ports announce themselves with a
    // node id, and only an input port of a remembered node leads to a link.
    if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0) {
        const char* mediaClass = spa_dict_lookup(properties, PW_KEY_MEDIA_CLASS);
        if (mediaClass != nullptr && std::strcmp(mediaClass, "Stream/Input/Video") == 0) {
            state->receivers.push_back(id);
        }
        return;
    }
    if (std::strcmp(type, PW_TYPE_INTERFACE_Port) == 0) {
        const char* node = spa_dict_lookup(properties, PW_KEY_NODE_ID);
        const char* direction = spa_dict_lookup(properties, PW_KEY_PORT_DIRECTION);
        if (node == nullptr || direction == nullptr || std::strcmp(direction, "in") != 0) {
            return;
        }
        // The owning node's id arrives as decimal text in the port's properties.
        const auto receiver = static_cast<uint32_t>(std::strtoul(node, nullptr, 10));
        if (std::find(state->receivers.begin(), state->receivers.end(), receiver) != state->receivers.end()) {
            state->linkTo(receiver);
        }
    }
}

void onTimer(void* data, uint64_t) {
    auto* state = static_cast<TestVideoProducer::State*>(data);
    if (state->node == 0 && pw_stream_get_node_id(state->stream) != SPA_ID_INVALID) {
        state->node = pw_stream_get_node_id(state->stream);
    }
    // As driver, the stream produces only when triggered, so each tick asks for one process call.
    pw_stream_trigger_process(state->stream);
}

// Event tables are zero-filled, with only the handled events set and their version tagged.
const pw_stream_events streamEvents = [] {
    pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.state_changed = onStateChanged;
    events.param_changed = onParamChanged;
    events.process = onProcess;
    return events;
}();

const pw_registry_events registryEvents = [] {
    pw_registry_events events{};
    events.version = PW_VERSION_REGISTRY_EVENTS;
    events.global = onGlobal;
    return events;
}();

} // namespace

std::unique_ptr<TestVideoProducer> TestVideoProducer::start(const Settings& settings) {
    pw_init(nullptr, nullptr);
    auto state = std::make_unique<State>();
    state->settings = settings;
    // The loop thread runs from here on, so the setup below holds the loop lock to keep callbacks
    // out until everything is in place.
    state->loop = pw_thread_loop_new("test-producer", nullptr);
    state->context = pw_context_new(pw_thread_loop_get_loop(state->loop), nullptr, 0);
    pw_thread_loop_start(state->loop);
    pw_thread_loop_lock(state->loop);
    state->core = pw_context_connect_fd(state->context, settings.fd, nullptr, 0);
    // On failure the lock is released, and State's destructor cleans up whatever was already made.
    if (state->core == nullptr) {
        pw_thread_loop_unlock(state->loop);
        return nullptr;
    }
    state->stream = pw_stream_new(state->core, "test screen",
                                  pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source", nullptr));
    pw_stream_add_listener(state->stream, &state->streamListener, &streamEvents, state.get());
    uint8_t memory[512];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(memory, sizeof memory);
    const spa_pod* params[] = {state->format(builder)};
    // DRIVER makes this stream pace its own graph, since no session manager runs. MAP_BUFFERS maps
    // the buffer memory so that fill can write through data.data.
    pw_stream_connect(state->stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                      static_cast<pw_stream_flags>(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS),
                      params, 1);
    // Binding the registry reports the objects that already exist as well as later ones, so a
    // receiver created earlier is still seen.
    state->registry = pw_core_get_registry(state->core, PW_VERSION_REGISTRY, 0);
    pw_registry_add_listener(state->registry, &state->registryListener, &registryEvents, state.get());
    // A driver paces its graph: one frame every 10 ms.
    pw_loop* loop = pw_thread_loop_get_loop(state->loop);
    state->timer = pw_loop_add_timer(loop, onTimer, state.get());
    timespec first{0, 10'000'000};
    timespec interval{0, 10'000'000};
    // The first expiry comes after 10 ms and then every 10 ms; false makes both times relative.
    pw_loop_update_timer(loop, state->timer, &first, &interval, false);
    pw_thread_loop_unlock(state->loop);
    // Built with new because the constructor is private.
    return std::unique_ptr<TestVideoProducer>(new TestVideoProducer(std::move(state)));
}

TestVideoProducer::TestVideoProducer(std::unique_ptr<State> state) : m_state(std::move(state)) {}
TestVideoProducer::~TestVideoProducer() = default;

uint32_t TestVideoProducer::node() const {
    return m_state->node;
}

bool TestVideoProducer::waitForNode() const {
    // 500 tries of 10 ms each, so about 5 seconds in all.
    for (int waited = 0; waited < 500; ++waited) {
        if (m_state->node != 0) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void TestVideoProducer::show(const PixelFrame& screen) {
    std::lock_guard lock(m_state->mutex);
    // The frame is copied under the same mutex that fill takes, so no frame mixes two pictures.
    m_state->screen = screen;
}

void TestVideoProducer::setCorrupted(bool corrupted) {
    // Atomic; it takes effect at the next fill.
    m_state->corrupted = corrupted;
}

int64_t TestVideoProducer::framesSent() const {
    return m_state->sent;
}

} // namespace Ferrowind::Testing
