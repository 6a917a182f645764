#pragma once
// A real HTTP server, or HTTPS with the fixtures' self-signed certificate, on a free loopback
// port, for the tests of web requests; and the frames a test steps while an answer comes.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/net/WebRequest.h"
#include "tests/support/TestWorld.h"

namespace testing_support {

// Set the routes on http(), then Start(). Stopped when destroyed: declare it after whatever its
// handlers touch, so it goes first.
class LoopbackServer {
public:
    explicit LoopbackServer(bool tls) : tls_(tls) {
        auto dir = FixturesDir() / "net";
        if (tls)
            server_ = std::make_unique<httplib::SSLServer>((dir / "selfsigned-cert.pem").c_str(),
                                                           (dir / "selfsigned-key.pem").c_str());
        else
            server_ = std::make_unique<httplib::Server>();
        server_->set_keep_alive_max_count(
            1);  // one request per connection: stopping never waits on idle ones
    }
    ~LoopbackServer() {
        stopping_ = true;
        if (thread_.joinable()) {
            server_->stop();
            thread_.join();
        }
    }
    httplib::Server& http() { return *server_; }
    void Start() {
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::string Url(const std::string& path) const {
        return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_.load()) + path;
    }
    // Slow handlers poll this so that stopping never waits out their delay.
    bool stopping() const { return stopping_; }

private:
    bool tls_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    // Read by the other server's handlers (a redirect to it) while this one starts.
    std::atomic<int> port_{0};
    std::atomic<bool> stopping_{false};
};

// Requests to the HTTPS server trust its certificate.
inline void TrustLoopback() {
    engine::WebRequest::TrustTestAuthority((FixturesDir() / "net" / "selfsigned-cert.pem").string());
}

// Frames with a little real time between them, until `done` or a wall-clock limit.
template <class F>
bool FramesUntil(TestWorld& w, F done, double seconds = 5.0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < end) {
        w->Step(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

}  // namespace testing_support
