#pragma once
// Web requests: an HTTP(S) GET runs on the process's network thread (libcurl); the result is
// handed to the main thread, where the net module polls every request once a frame (in
// FramePhase::Input) and completes it. A routine waits for one by yielding SendWebRequest():
//
//   auto req = WebRequest::Get("https://example.org/texts/Textenglish.json");
//   req->SetRequestHeader("User-Agent", "...");
//   co_yield req->SendWebRequest();
//   if (req->result() == WebRequestResult::Success) Use(req->text());
//
// Only http and https are spoken (redirects too), certificates are verified, redirects and the
// body size are capped, and every request has a time limit. A request may outlive its world:
// the network thread owns the transfer, never the request object or the engine.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/Text.h"

namespace engine {

enum class WebRequestResult {
    InProgress,
    Success,
    ConnectionError,      // no answer: unreachable, refused, timed out, TLS refused, aborted
    ProtocolError,        // the server answered with an HTTP error status (400 and above)
    DataProcessingError,  // the answer could not be taken (a body beyond maxBodyBytes)
};
const char* WebRequestResultName(WebRequestResult r);

class WebRequest : public AsyncOperation, public std::enable_shared_from_this<WebRequest> {
public:
    struct Job;  // the transfer, shared with the network thread

    static std::shared_ptr<WebRequest> Get(std::string url);
    explicit WebRequest(std::string url);
    ~WebRequest() override;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Settings, read when the request is sent.
    float timeout = 30.0f;            // seconds for the whole exchange (0: no limit)
    int redirectLimit = 8;            // redirects followed before giving up
    size_t maxBodyBytes = 16u << 20;  // larger answers are refused
    bool httpsOnly = false;           // plain http refused, redirects included
    void SetRequestHeader(const std::string& name, const std::string& value);

    // Starts the transfer; the returned operation (this request) completes on the main thread.
    AsyncOperationPtr SendWebRequest();
    // Hands a finished transfer to the calling (main) thread; true once the request is done.
    bool Poll();
    // Blocks up to `seconds` for the transfer to finish, then polls (tools and tests).
    bool Wait(double seconds);
    // Ends the transfer now: the request completes at once with a ConnectionError.
    void Abort();
    // Aborts if still running and frees the answer.
    void Dispose();

    // Tests only: the requests of the current world trust this certificate authority (a PEM
    // file, such as a self-signed loopback certificate) in place of the system's; "" undoes it.
    // The game never calls it.
    static void TrustTestAuthority(const std::string& pemFile);
    // Tests only: requests to any host but this machine fail at once, so no test depends on,
    // or waits for, the outside network. Process-wide; the game never calls it.
    static void KeepRequestsOnThisMachine(bool on);

    const std::string& url() const { return url_; }
    WebRequestResult result() const { return result_; }
    long responseCode() const { return responseCode_; }
    // Empty on success; otherwise what went wrong (for an HTTP error: "HTTP/1.1 404 Not Found").
    const std::string& error() const { return error_; }
    // The answer's bytes, and the same as UTF-8 text with invalid sequences replaced by U+FFFD
    // (a leading byte-order mark is dropped).
    const std::string& data() const { return body_; }
    std::string text() const;
    // A header of the final answer (names compare ignoring case), or "".
    std::string GetResponseHeader(const std::string& name) const;
    const std::map<std::string, std::string>& responseHeaders() const { return responseHeaders_; }

private:
    void Finish(WebRequestResult r, std::string error);
    void TakeResult();

    std::string url_;
    std::vector<std::pair<std::string, std::string>> requestHeaders_;
    std::shared_ptr<Job> job_;
    bool sent_ = false;
    bool disposed_ = false;
    WebRequestResult result_ = WebRequestResult::InProgress;
    long responseCode_ = 0;
    std::string error_;
    std::string body_;
    std::map<std::string, std::string> responseHeaders_;
    std::string earlyError_;  // refused before any transfer (offline world, bad address)
};
using WebRequestPtr = std::shared_ptr<WebRequest>;

}  // namespace engine
