#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace Ferrowind {

/// A tiny tmpfs mounted in a fresh temporary folder for the life of the object, to meet a full disk for
/// real. Mounting needs root; `mount()` says why it could not so a test can skip with the reason.
class SmallDisk {
public:
    static std::optional<SmallDisk> mount(size_t bytes, std::string* whyNot);

    SmallDisk(SmallDisk&& other) noexcept : m_root(std::exchange(other.m_root, {})) {}
    SmallDisk& operator=(SmallDisk&& other) noexcept {
        std::swap(m_root, other.m_root);
        return *this;
    }
    ~SmallDisk();

    const std::filesystem::path& root() const { return m_root; }
    /// Writes a filler file until the disk has no room left.
    void fill() const;
    /// Mounts the disk read-only, which refuses writes even to root. False when that failed.
    bool makeReadOnly() const;

private:
    explicit SmallDisk(std::filesystem::path root) : m_root(std::move(root)) {}
    std::filesystem::path m_root;
};

} // namespace Ferrowind
