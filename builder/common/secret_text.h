// A password in memory: kept in one string, wiped when it goes. The compiler may not drop the
// wiping of memory that is about to be freed, so it goes through a volatile pointer.
#pragma once
#include <cstddef>
#include <string>

void wipeMemory(void* data, size_t length);

class SecretText {
public:
    SecretText() = default;
    // The string to read into: reserved once, so that no growing leaves a copy behind.
    std::string& buffer() {
        text_.reserve(1024);
        return text_;
    }
    ~SecretText() { wipe(); }
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    const std::string& text() const { return text_; }
    bool empty() const { return text_.empty(); }
    void wipe() {
        wipeMemory(&text_[0], text_.size());
        text_.clear();
    }

private:
    std::string text_;
};
