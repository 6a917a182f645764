/*
 * Stands in for the store's web site on this machine so that the version check can be run against
 * real sockets. One request handler is registered on a TLS and a plain loopback server, chooses
 * its answer from the path and writes what it was asked into a record both servers share. A test
 * builds a StoreServer, hands one of its URLs to the settings, runs the game and then reads the
 * record back. The record is kept under a mutex, because requests are handled while the test's own
 * thread goes on.
 */
#pragma once
// A local store for the platform services: store pages over HTTPS (the fixture's self-signed
// loopback certificate) and plain HTTP on 127.0.0.1, with the ways a network fails.
//
//   /v/<version>/details  a store page announcing <version>
//   /slow/details          answers after 1.5 s
//   /garbage/details       a page without the version marker
//   /huge/details          3 MiB
//   /missing/details       404
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/net/WebRequest.h"
#include "tests/support/LoopbackServer.h"

namespace services_test {

// The "Updated" entry comes first and holds a digit of its own, so a parser has to search after
// the marker: the first digit on the page is the 2 of "May 2".
inline std::string StorePage(const std::string& version) {
    return "<html><body><div class=\"info\"><div class=\"label\">Updated</div><span>May 2</span></div>"
           "<div class=\"info\"><div class=\"label\">Current Version</div><span class=\"value\"><div>"
           "<span class=\"value\">" +
           version + "</span></div></span></div></body></html>";
}

class StoreServer {
public:
    // The routes are registered before Start. The handler captures its own server, so the slow
    // answer asks the right one whether it is stopping.
    StoreServer() {
        for (testing_support::LoopbackServer* s : {&tls_, &plain_}) {
            s->http().Get(R"(/(.*)/details)", [this, s](const httplib::Request& req, httplib::Response& res) {
                Remember(req);
                // For "/v/1.0.3/details" the pattern captures "v/1.0.3", and substr(2) leaves
                // "1.0.3".
                std::string what = req.matches[1];
                if (what.rfind("v/", 0) == 0)
                    res.set_content(StorePage(what.substr(2)), "text/html");
                else if (what == "garbage")
                    res.set_content("<html><body>Something went wrong. >1.0.9<</body></html>", "text/html");
                else if (what == "huge")
                    res.set_content(std::string(3u << 20, 'x') + StorePage("9.9.9"), "text/html");
                else if (what == "slow") {
                    // 300 naps of 5 ms make the 1.5 s; sleeping in slices lets a stopping server
                    // end the wait early.
                    for (int i = 0; i < 300 && !s->stopping(); ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    res.set_content(StorePage("9.9.9"), "text/html");
                } else
                    res.status = 404;
            });
            s->Start();
        }
    }
    std::string Url(const std::string& path) const { return tls_.Url(path); }
    std::string PlainUrl(const std::string& path) const { return plain_.Url(path); }
    int hits() {
        std::lock_guard l(mutex_);
        return hits_;
    }
    // What the last request asked for.
    std::string lastQuery(const std::string& key) {
        std::lock_guard l(mutex_);
        // A parameter that was not sent and one sent empty both read as "".
        auto it = query_.find(key);
        return it == query_.end() ? "" : it->second;
    }
    std::string lastUserAgent() {
        std::lock_guard l(mutex_);
        return agent_;
    }

private:
    void Remember(const httplib::Request& req) {
        std::lock_guard l(mutex_);
        ++hits_;
        // Emptied first, so that a parameter of an earlier request cannot pass for one of the
        // latest.
        query_.clear();
        for (auto& [k, v] : req.params)
            query_[k] = v;
        agent_ = req.get_header_value("User-Agent");
    }
    std::mutex mutex_;
    int hits_ = 0;
    std::map<std::string, std::string> query_;
    std::string agent_;
    // Declared last, so the servers are destroyed before the mutex and the record their handlers
    // write to.
    testing_support::LoopbackServer tls_{true}, plain_{false};
};

using testing_support::FramesUntil;
using testing_support::TrustLoopback;

}  // namespace services_test
