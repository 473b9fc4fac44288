/*
 * Creates, fills, locks and tears down a size-limited tmpfs in a fresh temporary folder, so that
 * tests meet out-of-space and read-only errors on a real filesystem.
 */
#include "SmallDisk.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace Ferrowind {

std::optional<SmallDisk> SmallDisk::mount(size_t bytes, std::string* whyNot) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ferrowind-small-disk-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so from here on pattern holds the created
    // folder's path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        *whyNot = std::string("cannot make a folder: ") + std::strerror(errno);
        return std::nullopt;
    }
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    // size= caps the mount at the given byte count, and mode=0700 limits its root folder to the
    // owner.
    if (::mount("tmpfs", pattern.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        *whyNot = std::string("cannot mount a tmpfs (needs root): ") + std::strerror(errno);
        ::rmdir(pattern.c_str());
        return std::nullopt;
    }
    return SmallDisk(pattern);
}

SmallDisk::~SmallDisk() {
    // A moved-from object has an empty root and must not unmount or remove anything.
    if (m_root.empty()) {
        return;
    }
    ::umount2(m_root.c_str(), MNT_DETACH);
    ::rmdir(m_root.c_str());
}

bool SmallDisk::makeReadOnly() const {
    return ::mount(nullptr, m_root.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

void SmallDisk::fill() const {
    const std::string path = (m_root / "filler").string();
    // O_APPEND makes every write extend the one filler file.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const std::vector<char> block(4096, 'x');
    // Whole blocks first, then single bytes, so that not even a small file fits afterwards.
    while (::write(descriptor, block.data(), block.size()) > 0) {
    }
    while (::write(descriptor, block.data(), 1) > 0) {
    }
    ::close(descriptor);
}

} // namespace Ferrowind
