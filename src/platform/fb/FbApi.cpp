/*
 * Gives the layer the client library's master interface, fetched once, and its utility interface.
 */
#include "platform/fb/FbApi.h"

namespace platform::fb::detail {

Firebird::IMaster* master() {
    static Firebird::IMaster* const instance = Firebird::fb_get_master_interface();
    return instance;
}

Firebird::IUtil* util() {
    return master()->getUtilInterface();
}

} // namespace platform::fb::detail
