/*
 * Runs curl_global_init with default flags exactly once per process, whichever thread comes first.
 */
#include "reporting/CurlGlobal.h"

#include <curl/curl.h>

#include <mutex>

namespace kivo {

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace kivo
