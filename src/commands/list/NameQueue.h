#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace listing {

// The names of the classes given to the workers, taken back in the order
// they were given, as their results are: one run of bytes for them all,
// rather than a string of each class's own kept with its job.
class NameQueue {
public:
    void push(std::string_view name)
    {
        const auto size = static_cast<std::uint32_t>(name.size());
        char length[sizeof size];
        std::memcpy(length, &size, sizeof size);
        bytes_.append(length, sizeof size);
        bytes_ += name;
    }

    // The first name left, into `name` (whose room is kept).
    void pop(std::string& name)
    {
        std::uint32_t size = 0;
        std::memcpy(&size, bytes_.data() + head_, sizeof size);
        name.assign(bytes_, head_ + sizeof size, size);
        head_ += sizeof size + size;
        // What was taken goes once it is half of what is held.
        if (head_ == bytes_.size()) {
            bytes_.clear();
            head_ = 0;
        } else if (head_ > 4096 && head_ > bytes_.size() / 2) {
            bytes_.erase(0, head_);
            head_ = 0;
        }
    }

private:
    std::string bytes_;
    std::size_t head_ = 0;
};

}  // namespace listing
