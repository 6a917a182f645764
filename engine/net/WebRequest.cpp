/*
 * Runs HTTP GETs on one libcurl thread and hands the answers to the main thread. SendWebRequest
 * checks the address, copies the settings into a Job and submits it; the network thread drives the
 * transfer, gathers headers and body through callbacks, then sets `done`. Poll sees that flag, and
 * TakeResult moves the answer into the request and completes it. The Job is shared, so a request
 * can be dropped or aborted by raising `abort` while the network thread still holds the memory
 * libcurl points into. Requests refused early carry earlyError_ and complete through Poll as well.
 */
#include "engine/net/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Statics.h"
#include "engine/net/CurlLib.h"
#include "engine/net/Url.h"

namespace engine {

// One transfer. The main thread fills the settings before submitting and reads the answer
// only after `done`; the network thread owns everything in between.
struct WebRequest::Job {
    std::string url;
    std::vector<std::string> headers;
    long timeoutMs = 0;
    long maxRedirects = 0;
    size_t maxBody = 0;
    bool httpsOnly = false;
    std::string caFile;

    std::string body;
    std::string statusLine;
    std::map<std::string, std::string> responseHeaders;
    long code = 0;
    CURLcode curlCode = CURLE_OK;
    // Set by OnBody. libcurl itself reports only a failed write, so this flag tells TakeResult
    // that the size was the reason.
    bool oversized = false;
    // libcurl writes here for as long as the easy handle exists, so the Job must outlive that
    // handle.
    char errorText[CURL_ERROR_SIZE] = {};

    // Raised by the main thread and read by the network thread during the transfer. It carries no
    // other data with it, so relaxed loads are enough in the callbacks.
    std::atomic<bool> abort{false};
    std::atomic<bool> done{false};
    std::mutex doneMutex;
    std::condition_variable doneSignal;

    // Used by the network thread alone. Both stay null for a job that is ended before it starts,
    // and Finish copes with that.
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
};

namespace {

// Only reached once a request has loaded the library (WebRequest::SendWebRequest checks).
const curl_lib::Api& Curl() {
    return *curl_lib::Get();
}

using Job = WebRequest::Job;

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<Job*>(user);
    size_t n = size * count;
    // Returning fewer bytes than were offered makes libcurl end the transfer.
    if (job->abort.load(std::memory_order_relaxed)) return 0;
    // These are decoded bytes, so a small compressed answer that unpacks beyond the limit is
    // stopped here. A body of exactly maxBody bytes is accepted.
    if (job->body.size() + n > job->maxBody) {
        job->oversized = true;
        return 0;  // ends the transfer
    }
    job->body.append(data, n);
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<Job*>(user);
    size_t n = size * count;
    // The data is not null-terminated, so the line is built from its length.
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (line.rfind("HTTP/", 0) == 0) {
        // A new answer (after a redirect or a 100 Continue): only the last one counts.
        job->statusLine = line;
        job->responseHeaders.clear();
    } else if (size_t colon = line.find(':'); colon != std::string::npos) {
        std::string value = line.substr(colon + 1);
        // For a value of blanks only, find_first_not_of gives npos and the erase empties the
        // string.
        value.erase(0, value.find_first_not_of(" \t"));
        // Names are stored in lower case, and GetResponseHeader lowers its argument to match. A
        // header repeated within one answer keeps its last value.
        job->responseHeaders[Lower(line.substr(0, colon))] = value;
    }
    return n;
}

// A non-zero return ends the transfer. libcurl also calls this while no data arrives, so a stalled
// transfer can notice an abort that OnBody would not see.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Job*>(user)->abort.load(std::memory_order_relaxed) ? 1 : 0;
}

// The process's network thread: one libcurl multi handle serving every transfer. It lives
// until the process ends (then it stops, ending what still runs, and is joined).
class NetworkThread {
public:
    static NetworkThread& Get() {
        static NetworkThread t;
        return t;
    }
    void Submit(std::shared_ptr<Job> job) {
        {
            std::lock_guard lock(mutex_);
            incoming_.push_back(std::move(job));
        }
        // Wakes the thread after the lock is released, so it can take the mutex at once. A wakeup
        // sent while the thread is not yet in multi_poll is remembered and makes the next poll
        // return immediately, so a job queued just after the swap in Run does not wait out the
        // poll.
        Curl().multi_wakeup(multi_);
    }
    // Hurries the thread to notice an abort; a no-op once the thread has ended (at exit).
    static void WakeIfRunning() {
        if (NetworkThread* t = running_.load()) Curl().multi_wakeup(t->multi_);
    }

private:
    // The order matters: global_init comes before other libcurl work, and multi_ must exist before
    // the thread starts, because Run uses it straight away. The curl table must already be loaded,
    // since Curl() dereferences it unchecked.
    NetworkThread() {
        Curl().global_init(CURL_GLOBAL_DEFAULT);
        multi_ = Curl().multi_init();
        thread_ = std::thread([this] { Run(); });
        running_ = this;
    }
    // Clears running_ first so that later aborts no longer reach for this object. The join must
    // come before multi_cleanup, because Run still removes its handles from multi_ while stopping.
    ~NetworkThread() {
        running_ = nullptr;
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        Curl().multi_wakeup(multi_);
        if (thread_.joinable()) thread_.join();
        Curl().multi_cleanup(multi_);
        Curl().global_cleanup();
    }

    // Sets up one transfer on the network thread. libcurl copies the option strings, but it keeps
    // the header list, the error buffer and the raw Job pointer, which must stay valid until
    // Finish has cleaned up the handle.
    void Start(const std::shared_ptr<Job>& job) {
        CURL* e = Curl().easy_init();
        // The job never entered active_ and has no handle, so Finish only marks it done and wakes
        // whoever waits.
        if (!e) {
            job->curlCode = CURLE_OUT_OF_MEMORY;
            Finish(job);
            return;
        }
        job->easy = e;
        for (auto& h : job->headers)
            job->headerList = Curl().slist_append(job->headerList, h.c_str());
        Curl().easy_setopt(e, CURLOPT_URL, job->url.c_str());
        Curl().easy_setopt(e, CURLOPT_HTTPGET, 1L);
        const char* protocols = job->httpsOnly ? "https" : "http,https";
        Curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, protocols);
        // The same list governs redirects, so with httpsOnly an https address cannot lead on to
        // plain http.
        Curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
        if (!job->caFile.empty()) Curl().easy_setopt(e, CURLOPT_CAINFO, job->caFile.c_str());
        // With a limit of 0 a redirect is not followed: the 3xx answer is the final one, and
        // TakeResult counts it as Success because its code is below 400.
        Curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, job->maxRedirects > 0 ? 1L : 0L);
        Curl().easy_setopt(e, CURLOPT_MAXREDIRS, job->maxRedirects);
        Curl().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        Curl().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        Curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, job->timeoutMs);
        // Stops libcurl from using signals for its timeouts, which would not suit a process with
        // several threads.
        Curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        Curl().easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");  // whatever libcurl can decode
        // Refuses a body whose announced length is too large before it is read. OnBody covers
        // answers that announce no length or grow when decoded.
        Curl().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job->maxBody));
        Curl().easy_setopt(e, CURLOPT_HTTPHEADER, job->headerList);
        Curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
        Curl().easy_setopt(e, CURLOPT_WRITEDATA, job.get());
        Curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
        Curl().easy_setopt(e, CURLOPT_HEADERDATA, job.get());
        Curl().easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
        Curl().easy_setopt(e, CURLOPT_XFERINFODATA, job.get());
        // Progress calls are off by default in libcurl; without this line OnProgress would not
        // run.
        Curl().easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        Curl().easy_setopt(e, CURLOPT_ERRORBUFFER, job->errorText);
        // Lets Run get from a finished easy handle back to its Job.
        Curl().easy_setopt(e, CURLOPT_PRIVATE, job.get());
        Curl().multi_add_handle(multi_, e);
        // This reference keeps the Job alive while libcurl holds raw pointers into it, even if the
        // request object is already gone.
        active_.push_back(job);
    }

    // Releases the libcurl side, then publishes the job. The response code is read while the
    // handle still exists, the handle leaves the multi before its cleanup, and the header list is
    // freed once no handle uses it. `done` comes last, since the main thread may read or move the
    // fields as soon as it is set.
    void Finish(const std::shared_ptr<Job>& job) {
        if (job->easy) {
            Curl().easy_getinfo(job->easy, CURLINFO_RESPONSE_CODE, &job->code);
            Curl().multi_remove_handle(multi_, job->easy);
            Curl().easy_cleanup(job->easy);
            job->easy = nullptr;
        }
        Curl().slist_free_all(job->headerList);
        job->headerList = nullptr;
        {
            // Wait tests `done` under this mutex. Setting it without the lock could fall between
            // that test and the sleep, and the notification would be lost.
            std::lock_guard lock(job->doneMutex);
            job->done.store(true, std::memory_order_release);
        }
        job->doneSignal.notify_all();
        // `job` must not refer to an element of active_, as the erase would change it while
        // comparing. Run passes references to its own copies.
        std::erase(active_, job);
    }

    void Run() {
        for (;;) {
            std::vector<std::shared_ptr<Job>> fresh;
            bool stopping;
            {
                std::lock_guard lock(mutex_);
                // Swapping empties the queue in a moment, so Submit is not held up while the new
                // jobs are started.
                fresh.swap(incoming_);
                stopping = stop_;
            }
            for (auto& j : fresh) {
                // Jobs that never started are finished too, so that a thread blocked in Wait is
                // released when the process stops.
                if (stopping || j->abort) {
                    j->curlCode = CURLE_ABORTED_BY_CALLBACK;
                    Finish(j);
                } else {
                    Start(j);
                }
            }
            // Walks a copy because Finish erases from active_.
            for (auto copy = active_; auto& j : copy)
                if (stopping || j->abort) {
                    j->curlCode = CURLE_ABORTED_BY_CALLBACK;
                    Finish(j);
                }
            // By now the queued and active jobs are all finished and their handles removed, so the
            // destructor may clean up multi_.
            if (stopping) return;
            int running = 0;
            Curl().multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* msg = Curl().multi_info_read(multi_, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                Job* raw = nullptr;
                Curl().easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
                auto it =
                    std::find_if(active_.begin(), active_.end(), [raw](auto& j) { return j.get() == raw; });
                if (it == active_.end()) continue;
                // Holds its own reference, because Finish drops the one in active_. The result is
                // copied out before Finish as well, since `msg` does not survive the removal of
                // its handle.
                std::shared_ptr<Job> j = *it;
                j->curlCode = msg->data.result;
                Finish(j);
            }
            // Sleeps until a socket is ready, a libcurl timer is due or a wakeup comes, and for
            // 1000 ms at most. The loop then looks at the queue and the abort flags again.
            Curl().multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
    }

    CURLM* multi_ = nullptr;
    std::thread thread_;
    // Guards incoming_ and stop_, which are shared between the network thread and its callers.
    std::mutex mutex_;
    std::vector<std::shared_ptr<Job>> incoming_;
    std::vector<std::shared_ptr<Job>> active_;  // network thread only
    bool stop_ = false;
    static inline std::atomic<NetworkThread*> running_{nullptr};
};

// Requests of the current world, polled once a frame.
Static<std::vector<std::weak_ptr<WebRequest>>> g_inFlight;
// The certificate authority a test trusts (empty: the system's).
Static<std::string> g_testAuthority;

std::atomic<bool> g_thisMachineOnly{false};

// The host of a well-formed http(s) address is this machine's.
bool OnThisMachine(const std::string& url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return false;
    std::string authority = url.substr(scheme + 3, url.find_first_of("/?#", scheme + 3) - (scheme + 3));
    if (const size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    std::string host = authority.starts_with("[") ? authority.substr(0, authority.find(']') + 1)
                                                  : authority.substr(0, authority.find(':'));
    for (char& c : host)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

}  // namespace

void WebRequest::KeepRequestsOnThisMachine(bool on) {
    g_thisMachineOnly = on;
}

// The path is copied into a Job when its request is sent, so transfers already under way keep the
// authority they started with.
void WebRequest::TrustTestAuthority(const std::string& pemFile) {
    *g_testAuthority = pemFile;
}

const char* WebRequestResultName(WebRequestResult r) {
    switch (r) {
        case WebRequestResult::InProgress:
            return "InProgress";
        case WebRequestResult::Success:
            return "Success";
        case WebRequestResult::ConnectionError:
            return "ConnectionError";
        case WebRequestResult::ProtocolError:
            return "ProtocolError";
        case WebRequestResult::DataProcessingError:
            return "DataProcessingError";
    }
    return "?";
}

// The request must be owned by a shared_ptr, because SendWebRequest calls shared_from_this, which
// throws otherwise.
std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::make_shared<WebRequest>(std::move(url));
}

WebRequest::WebRequest(std::string url) : url_(std::move(url)) {}

// Raises the flag and returns without waiting. The network thread has its own reference to the Job
// and ends the transfer later.
WebRequest::~WebRequest() {
    if (job_ && !job_->done) {
        job_->abort = true;
        NetworkThread::WakeIfRunning();
    }
}

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    if (sent_) {
        Debug::LogWarning("WebRequest " + url_ + ": headers cannot change once the request is sent");
        return;
    }
    // Line breaks would smuggle further headers into the request.
    auto bad = [](const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; };
    if (name.empty() || bad(name) || bad(value) || name.find(':') != std::string::npos) {
        Debug::LogWarning("WebRequest " + url_ + ": bad request header '" + name + "' ignored");
        return;
    }
    // Setting a name again replaces the value but keeps the first spelling and position: "Accept"
    // followed by "accept" sends one header, "Accept".
    for (auto& h : requestHeaders_)
        if (Lower(h.first) == Lower(name)) {
            h.second = value;
            return;
        }
    requestHeaders_.emplace_back(name, value);
}

// Does the checks and starts the transfer, but completes nothing itself. A refusal is left in
// earlyError_ for Poll, so the caller can first attach handlers to the returned operation or yield
// it. Sending again returns the same operation with a warning.
AsyncOperationPtr WebRequest::SendWebRequest() {
    auto self = shared_from_this();
    if (sent_ || disposed_) {
        Debug::LogWarning("WebRequest " + url_ + ": sent already");
        return self;
    }
    sent_ = true;
    // Registering comes before the checks so that refused requests are also polled each frame.
    // Without a current engine nothing is registered, and the caller has to use Poll or Wait.
    if (Engine* e = Engine::Current()) {
        std::erase_if(*g_inFlight, [](auto& w) { return w.expired(); });
        g_inFlight->push_back(self);
        if (e->app.reachability == NetworkReachability::NotReachable) {
            earlyError_ = "Cannot connect to destination host (no network)";
            return self;
        }
    }
    if (!IsWellFormedHttpUrl(url_)) {
        earlyError_ = "Malformed address (only http and https are requested): " + url_.substr(0, 200);
        return self;
    }
    if (httpsOnly && !IsHttpsUrl(url_)) {
        earlyError_ = "Only https is requested: " + url_.substr(0, 200);
        return self;
    }
    if (g_thisMachineOnly && !OnThisMachine(url_)) {
        earlyError_ = "Cannot connect to destination host (tests stay on this machine)";
        return self;
    }
    job_ = std::make_shared<Job>();
    job_->url = url_;
    for (auto& [n, v] : requestHeaders_)
        job_->headers.push_back(n + ": " + v);
    // Seconds become whole milliseconds, so 2.5 gives 2500. Zero or a negative value gives 0,
    // which libcurl takes as no limit.
    job_->timeoutMs = timeout > 0 ? static_cast<long>(timeout * 1000.0f) : 0L;
    // A negative limit becomes 0, since libcurl reads -1 as unlimited redirects.
    job_->maxRedirects = std::max(redirectLimit, 0);
    job_->maxBody = maxBodyBytes;
    job_->httpsOnly = httpsOnly;
    job_->caFile = *g_testAuthority;
    std::string why;
    // Must succeed before NetworkThread::Get, whose constructor already calls through the table.
    // On failure the job is dropped, as Wait would otherwise block for a transfer that was never
    // submitted.
    if (!curl_lib::Get(&why)) {
        job_.reset();
        earlyError_ = "Cannot connect to destination host (" + why + ")";
        return self;
    }
    NetworkThread::Get().Submit(job_);
    return self;
}

// Result and error are stored before Complete, so that code run on completion finds them in place.
void WebRequest::Finish(WebRequestResult r, std::string error) {
    result_ = r;
    error_ = std::move(error);
    Complete();
}

// Runs only after `done` was seen, when the network thread no longer touches these fields. It
// moves them out of the Job, so it must run once; Poll's isDone test sees to that.
void WebRequest::TakeResult() {
    Job& j = *job_;
    responseCode_ = j.code;
    responseHeaders_ = std::move(j.responseHeaders);
    // The error buffer can be empty even after a failure, so libcurl's general text for the code
    // stands in.
    std::string detail = j.errorText[0] ? std::string(j.errorText) : Curl().easy_strerror(j.curlCode);
    // Tested before the switch, where a body refused by OnBody would end up in the default case as
    // a plain write error.
    if (j.oversized || j.curlCode == CURLE_FILESIZE_EXCEEDED) {
        Finish(WebRequestResult::DataProcessingError,
               "Response body larger than " + std::to_string(j.maxBody) + " bytes; refused");
        return;
    }
    switch (j.curlCode) {
        case CURLE_OK:
            break;
        case CURLE_OPERATION_TIMEDOUT:
            Finish(WebRequestResult::ConnectionError, "Request timeout");
            return;
        case CURLE_TOO_MANY_REDIRECTS:
            Finish(WebRequestResult::ConnectionError, "Redirect limit exceeded");
            return;
        case CURLE_ABORTED_BY_CALLBACK:
            Finish(WebRequestResult::ConnectionError, "Request aborted");
            return;
        case CURLE_COULDNT_RESOLVE_HOST:
            Finish(WebRequestResult::ConnectionError, "Cannot resolve destination host (" + detail + ")");
            return;
        case CURLE_COULDNT_CONNECT:
            Finish(WebRequestResult::ConnectionError, "Cannot connect to destination host (" + detail + ")");
            return;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
            Finish(WebRequestResult::ConnectionError, "Unable to complete SSL connection (" + detail + ")");
            return;
        default:
            Finish(WebRequestResult::ConnectionError, detail);
            return;
    }
    // Taken before the status is judged, so the body of an error page can still be read through
    // data() and text().
    body_ = std::move(j.body);
    if (j.code >= 400) {
        std::string status = j.statusLine.empty() ? "HTTP " + std::to_string(j.code) : j.statusLine;
        Finish(WebRequestResult::ProtocolError, status);
        return;
    }
    Finish(WebRequestResult::Success, "");
}

bool WebRequest::Poll() {
    if (isDone) return true;
    if (!sent_) return false;
    if (!earlyError_.empty()) {
        Finish(WebRequestResult::ConnectionError, earlyError_);
        return true;
    }
    // The acquire load pairs with the release store in NetworkThread::Finish, making everything
    // the network thread wrote to the Job visible here.
    if (job_ && job_->done.load(std::memory_order_acquire)) TakeResult();
    return isDone;
}

// If the time runs out, Poll returns false and the transfer goes on. A request refused early has
// no job, so it does not block and completes at once.
bool WebRequest::Wait(double seconds) {
    if (job_ && !job_->done) {
        std::unique_lock lock(job_->doneMutex);
        job_->doneSignal.wait_for(lock, std::chrono::duration<double>(seconds),
                                  [this] { return job_->done.load(std::memory_order_acquire); });
    }
    return Poll();
}

// Does nothing before sending or after completion. Otherwise the request completes here without
// waiting for the network thread, and whatever the Job still gathers is ignored.
void WebRequest::Abort() {
    if (isDone || !sent_) return;
    if (job_) {
        job_->abort = true;
        NetworkThread::WakeIfRunning();
    }
    Finish(WebRequestResult::ConnectionError, "Request aborted");
}

void WebRequest::Dispose() {
    Abort();
    // Also bars a later send of a request that was never sent.
    disposed_ = true;
    // Swapping with an empty string releases the memory, which clear() may keep.
    std::string().swap(body_);
    responseHeaders_.clear();
}

std::string WebRequest::text() const {
    std::string_view b = body_;
    // Only the view is shortened, so data() still holds the byte-order mark.
    if (b.substr(0, 3) == "\xEF\xBB\xBF") b.remove_prefix(3);
    return LossyUtf8(std::string(b));
}

std::string WebRequest::GetResponseHeader(const std::string& name) const {
    auto it = responseHeaders_.find(Lower(name));
    return it == responseHeaders_.end() ? std::string() : it->second;
}

// Completes the world's requests on the main thread, at the start of each frame. When the
// world ends, whatever still runs is aborted without callbacks into a world that is gone.
void RegisterWebRequest() {
    RegisterEngineModule({
        "net",
        0,
        [](Engine& e) {
            e.AddSystem(FramePhase::Input, [] {
                auto pending = *g_inFlight;  // completion handlers may send new requests
                for (auto& w : pending)
                    if (auto r = w.lock()) r->Poll();
                // Prunes the live list, not the copy, so requests sent by completion handlers
                // during the loop stay in it for the next frame.
                std::erase_if(*g_inFlight, [](auto& w) {
                    auto r = w.lock();
                    return !r || r->isDone;
                });
            });
        },
        [](Engine&) {
            for (auto& w : *g_inFlight)
                if (auto r = w.lock()) {
                    // Abort completes the request on the spot, so its handlers have to be removed
                    // first.
                    r->completed.Clear();
                    r->Abort();
                }
            g_inFlight->clear();
        },
    });
}

}  // namespace engine
