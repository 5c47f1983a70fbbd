/*
 * Draws edit cookies from a replaceable source, or from a clock-seeded generator while none is
 * installed.
 */
#include "TolkEditMgr/control/EditCookie.h"

#include <ctime>
#include <random>
#include <utility>

namespace {

int DefaultCookie() {
    std::minstd_rand generator(static_cast<std::minstd_rand::result_type>(std::clock()));
    return static_cast<int>(generator() & kMaxEditCookie);
}

EditCookieSource& InstalledSource() {
    static EditCookieSource source;
    return source;
}

}  // namespace

int DrawEditCookie() {
    const EditCookieSource& source = InstalledSource();
    return source ? source() : DefaultCookie();
}

EditCookieSource SetEditCookieSource(EditCookieSource source) {
    // Hands back the previous source so the caller can reinstall it; an empty one restores the
    // default.
    return std::exchange(InstalledSource(), std::move(source));
}
