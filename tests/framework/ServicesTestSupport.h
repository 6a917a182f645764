#pragma once
// A local store for the platform services: store pages over HTTPS (the fixture's self-signed
// loopback certificate) and plain HTTP on 127.0.0.1, with the ways a network fails.
//
//   /v/<version>/details  a store page announcing <version>
//   /slow/details          answers after 1.5 s
//   /garbage/details       a page without the version marker
//   /huge/details          3 MiB
//   /missing/details       404
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/net/WebRequest.h"
#include "tests/support/TestWorld.h"

namespace services_test {

inline std::string StorePage(const std::string& version) {
    return "<html><body><div class=\"info\"><div class=\"label\">Updated</div><span>May 2</span></div>"
           "<div class=\"info\"><div class=\"label\">Current Version</div><span class=\"value\"><div>"
           "<span class=\"value\">" +
           version + "</span></div></span></div></body></html>";
}

class StoreServer {
public:
    StoreServer() {
        auto dir = testing_support::FixturesDir() / "net";
        tls_ = std::make_unique<httplib::SSLServer>((dir / "selfsigned-cert.pem").c_str(),
                                                    (dir / "selfsigned-key.pem").c_str());
        plain_ = std::make_unique<httplib::Server>();
        for (httplib::Server* s : {static_cast<httplib::Server*>(tls_.get()), plain_.get()}) {
            s->set_keep_alive_max_count(1);
            s->Get(R"(/(.*)/details)", [this](const httplib::Request& req, httplib::Response& res) {
                Remember(req);
                std::string what = req.matches[1];
                if (what.rfind("v/", 0) == 0)
                    res.set_content(StorePage(what.substr(2)), "text/html");
                else if (what == "garbage")
                    res.set_content("<html><body>Something went wrong. >1.0.9<</body></html>", "text/html");
                else if (what == "huge")
                    res.set_content(std::string(3u << 20, 'x') + StorePage("9.9.9"), "text/html");
                else if (what == "slow") {
                    for (int i = 0; i < 300 && !stopping_; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    res.set_content(StorePage("9.9.9"), "text/html");
                } else
                    res.status = 404;
            });
        }
        tlsPort_ = tls_->bind_to_any_port("127.0.0.1");
        plainPort_ = plain_->bind_to_any_port("127.0.0.1");
        tlsThread_ = std::thread([this] { tls_->listen_after_bind(); });
        plainThread_ = std::thread([this] { plain_->listen_after_bind(); });
        while (!tls_->is_running() || !plain_->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~StoreServer() {
        stopping_ = true;
        tls_->stop();
        plain_->stop();
        tlsThread_.join();
        plainThread_.join();
    }
    std::string Url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(tlsPort_) + path;
    }
    std::string PlainUrl(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(plainPort_) + path;
    }
    int hits() {
        std::lock_guard l(mutex_);
        return hits_;
    }
    // What the last request asked for.
    std::string lastQuery(const std::string& key) {
        std::lock_guard l(mutex_);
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
        query_.clear();
        for (auto& [k, v] : req.params)
            query_[k] = v;
        agent_ = req.get_header_value("User-Agent");
    }
    std::unique_ptr<httplib::SSLServer> tls_;
    std::unique_ptr<httplib::Server> plain_;
    std::thread tlsThread_, plainThread_;
    int tlsPort_ = 0, plainPort_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    int hits_ = 0;
    std::map<std::string, std::string> query_;
    std::string agent_;
};

inline void TrustLoopback() {
    engine::WebRequest::TrustTestAuthority(
        (testing_support::FixturesDir() / "net" / "selfsigned-cert.pem").string());
}

// Frames with a little real time between them, until `done` or a wall-clock limit.
template <class F>
bool FramesUntil(testing_support::TestWorld& w, F done, double seconds = 5.0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < end) {
        w->Step(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

}  // namespace services_test
