#pragma once

namespace kivo {

// curl_global_init is not thread-safe and must run once before the first handle; downloads
// and mail may start from worker threads, so every user of libcurl goes through this.
void initCurlOnce();

} // namespace kivo
