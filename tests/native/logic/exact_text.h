// Text on the heap in a block of exactly its length and NUL, so that AddressSanitizer catches
// any read or write past the end; the functions under test get no slack a literal might give.
#pragma once

#include <cstring>
#include <memory>
#include <string>

class ExactText {
public:
    explicit ExactText(const std::string& text) : size_(text.size() + 1), bytes_(new char[size_]) {
        std::memcpy(bytes_.get(), text.c_str(), size_);
    }
    char* get() { return bytes_.get(); }

private:
    size_t size_;
    std::unique_ptr<char[]> bytes_;
};
