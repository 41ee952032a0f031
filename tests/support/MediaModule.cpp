// Loads the tests' media module (see MediaWriting.h) and hands out its encoders; TestMain.cpp hands
// out its readers.

#include "support/MediaWriting.h"

#include <dlfcn.h>

#include <cstdio>

namespace qmtest {

// A failed load is remembered as well: the static keeps the null, so later calls neither try again
// nor print again.
void* testMediaModule()
{
    static void* const module = [] {
        // RTLD_NOW binds the module's functions here, so an unresolved one shows as a failed load
        // and not halfway through a test.
        void* loaded = ::dlopen(QM_TEST_MEDIA_MODULE, RTLD_NOW | RTLD_LOCAL);
        if (!loaded)
            std::fprintf(stderr, "The tests' media module %s cannot be loaded: %s\n", QM_TEST_MEDIA_MODULE, ::dlerror());
        return loaded;
    }();
    return module;
}

const MediaWriters* mediaWriters()
{
    static const MediaWriters* const writers = []() -> const MediaWriters* {
        void* module = testMediaModule();
        using Entry = const MediaWriters* (*)();
        // The entry has C linkage, so its plain name is what dlsym finds.
        const auto entry = module ? reinterpret_cast<Entry>(::dlsym(module, "qmtest_media_writers")) : nullptr;
        if (module && !entry)
            std::fprintf(stderr, "The tests' media module %s has no encoders\n", QM_TEST_MEDIA_MODULE);
        return entry ? entry() : nullptr;
    }();
    return writers;
}

} // namespace qmtest
