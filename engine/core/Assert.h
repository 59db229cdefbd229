#pragma once
// Checks of the engine's own invariants. A failed check goes to the assert handler: by default it logs an
// error naming the file and line and the game goes on; tests install a handler that fails the test.
#include <functional>
#include <string>

namespace crumple {

class Assert {
public:
    using Handler =
        std::function<void(const char* file, int line, const char* condition, const std::string& message)>;
    // Returns the handler in force before.
    static Handler SetHandler(Handler handler);
    static void Fail(const char* file, int line, const char* condition, const std::string& message);
};

} // namespace crumple

#define CRUMPLE_ASSERT(condition, message)                                                                   \
    do {                                                                                                     \
        if (!(condition)) ::crumple::Assert::Fail(__FILE__, __LINE__, #condition, (message));                \
    } while (false)
