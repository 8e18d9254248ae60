/*
 * Fills a buffer from the operating system's random source and throws a BuildError when it cannot.
 */
#include "builder/packing/random_bytes.h"

#include "builder/common/build_error.h"

#ifdef _WIN32
#include <windows.h>
#include <bcrypt.h>
#else
#include <sys/random.h>
#endif

Bytes randomBytes(size_t count) {
    Bytes out(count);
#ifdef _WIN32
    if (BCryptGenRandom(nullptr, out.data(), ULONG(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
        throw BuildError("the system gives no random bytes for the encryption headers");
#else
    size_t done = 0;
    while (done < count) {
        // getrandom may return fewer bytes than asked, so the loop keeps reading until count bytes
        // are in.
        ssize_t n = getrandom(out.data() + done, count - done, 0);
        if (n <= 0) throw BuildError("the system gives no random bytes for the encryption headers");
        done += size_t(n);
    }
#endif
    return out;
}
