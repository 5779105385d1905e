#pragma once
// A program-wide service that tests replace: the installed one, else the default the program
// set at start.

#include <stdexcept>

namespace lanxu {

template <typename T>
class Replaceable {
public:
    // Throws std::logic_error when neither is set.
    T& get() const
    {
        if (installed_)
            return *installed_;
        if (!fallback_)
            throw std::logic_error(what_);
        return *fallback_;
    }
    // Returns the one installed before; nullptr goes back to the default.
    T* install(T* replacement)
    {
        T* old = installed_;
        installed_ = replacement;
        return old;
    }
    void setDefault(T* fallback) { fallback_ = fallback; }

    explicit Replaceable(const char* missing) : what_(missing) {}

private:
    const char* what_;
    T* installed_ = nullptr;
    T* fallback_ = nullptr;
};

}  // namespace lanxu
