/*
 * Opens libcurl at run time and fills one table of function pointers shared by the whole process.
 * The first call to Get does the loading while concurrent callers wait, and the outcome is kept
 * either way, so a failed load is not tried again. A table with even one symbol unresolved is
 * withheld, so a non-null result means that its pointers are all set.
 */
#include "engine/net/CurlLib.h"

#include <dlfcn.h>

#include <mutex>

namespace engine::curl_lib {

namespace {

// The symbol is cast to the slot's own type, so the signatures declared in Api must match
// libcurl's. `missing` keeps the first name not found, and that is the one reported.
template <class F>
bool Bind(void* lib, F& slot, const char* name, std::string& missing) {
    slot = reinterpret_cast<F>(dlsym(lib, name));
    if (!slot && missing.empty()) missing = name;
    return slot != nullptr;
}

}  // namespace

const Api* Get(std::string* error) {
    static Api api;
    static std::string why;
    static bool ok = false;
    static std::once_flag once;
    std::call_once(once, [] {
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* e = dlerror();
            why = std::string("cannot load libcurl: ") + (e ? e : "not found");
            return;
        }
        std::string missing;
        Bind(lib, api.global_init, "curl_global_init", missing);
        Bind(lib, api.global_cleanup, "curl_global_cleanup", missing);
        Bind(lib, api.easy_init, "curl_easy_init", missing);
        Bind(lib, api.easy_cleanup, "curl_easy_cleanup", missing);
        Bind(lib, api.easy_setopt, "curl_easy_setopt", missing);
        Bind(lib, api.easy_getinfo, "curl_easy_getinfo", missing);
        Bind(lib, api.easy_strerror, "curl_easy_strerror", missing);
        Bind(lib, api.multi_init, "curl_multi_init", missing);
        Bind(lib, api.multi_cleanup, "curl_multi_cleanup", missing);
        Bind(lib, api.multi_add_handle, "curl_multi_add_handle", missing);
        Bind(lib, api.multi_remove_handle, "curl_multi_remove_handle", missing);
        Bind(lib, api.multi_info_read, "curl_multi_info_read", missing);
        Bind(lib, api.multi_perform, "curl_multi_perform", missing);
        Bind(lib, api.multi_poll, "curl_multi_poll", missing);
        Bind(lib, api.multi_wakeup, "curl_multi_wakeup", missing);
        Bind(lib, api.slist_append, "curl_slist_append", missing);
        Bind(lib, api.slist_free_all, "curl_slist_free_all", missing);
        if (!missing.empty()) {
            why = "libcurl lacks " + missing;
            return;
        }
        ok = true;  // the library stays loaded for the process
    });
    // `why` and `ok` are written only inside call_once, so reading them here needs no lock.
    if (!ok && error) *error = why;
    return ok ? &api : nullptr;
}

}  // namespace engine::curl_lib
