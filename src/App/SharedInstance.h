#pragma once

#include <memory>

namespace qm {

// The one instance of a shell service: made on first use, dropped by tests.
template <typename T>
class SharedInstance {
public:
    static T& get()
    {
        auto& instance = slot();
        if (!instance)
            instance = std::make_unique<T>();
        return *instance;
    }
    static void reset() { slot().reset(); }

private:
    static std::unique_ptr<T>& slot()
    {
        static std::unique_ptr<T> instance;
        return instance;
    }
};

} // namespace qm
