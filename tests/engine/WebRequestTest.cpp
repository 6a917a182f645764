/*
 * Exercises web requests against a server on this machine, and the rules that decide which
 * addresses are well formed or may be opened. LocalServer gives each path one behaviour, such as a
 * redirect, a slow answer or an oversized body, and the tests check the result, status code, error
 * text and body the client reports. Requests are driven in two ways: by world frames, with a
 * coroutine waiting on them, or directly through Wait and Poll. The address tests need no server
 * and run tables of examples through the URL functions.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/net/Url.h"
#include "engine/net/WebRequest.h"
#include "tests/support/LoopbackServer.h"

using namespace engine;
using testing_support::FixturesDir;
using testing_support::FramesUntil;
using testing_support::LoopbackServer;
using testing_support::TestWorld;
using testing_support::WorldOptions;

namespace {

// The answers the web-request tests ask for.
class LocalServer {
public:
    // Handlers are registered before Start at the end, so no request can arrive before its path
    // exists. With `tls` set, the same paths are served over TLS.
    explicit LocalServer(bool tls = false) : server_(tls) {
        auto& s = server_.http();
        // Echoes X-Kid, so a test can see that its header arrived. The body holds a valid two-byte
        // UTF-8 letter and a lone 0xFF, which is never valid UTF-8, so raw bytes and decoded text
        // must differ.
        s.Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("X-Reply", "yes");
            res.set_content("h\xc3\xa9llo " + req.get_header_value("X-Kid") + "\xff", "text/plain");
        });
        s.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        // Redirects to itself, so nothing but the client's redirect limit ends the chain.
        s.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nothing here", "text/plain");
        });
        // Waits up to 600 * 5 ms = 3 s, well beyond the 0.2 s timeout that one case sets. Checking
        // stopping() between the short sleeps lets the server shut down without sitting out the
        // rest.
        s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            for (int i = 0; i < 600 && !server_.stopping(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            res.set_content("late", "text/plain");
        });
        // 2 MiB, twice the cap the test sets. The size is known before the body is sent, unlike in
        // the streamed answer below.
        s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(2 << 20, 'x'), "application/octet-stream");
        });
        s.Get("/big-stream", [](const httplib::Request&, httplib::Response& res) {
            // No length given in advance: the cap must hold while the body streams in.
            res.set_chunked_content_provider("application/octet-stream",
                                             [](size_t offset, httplib::DataSink& sink) {
                                                 std::string block(64 << 10, 'y');
                                                 // Sends 64 blocks of 64 KiB, 4 MiB in all, then ends
                                                 // the stream. Returning true tells the library that
                                                 // the provider has not failed.
                                                 if (offset < (4u << 20))
                                                     sink.write(block.data(), block.size());
                                                 else
                                                     sink.done();
                                                 return true;
                                             });
        });
        server_.Start();
    }
    std::string Url(const std::string& path) const { return server_.Url(path); }

private:
    LoopbackServer server_;
};

// Used where world frames must carry the requests along. The tests that call Wait or Poll
// themselves run in a plain world.
WorldOptions WithModules() {
    WorldOptions o;
    o.modules = true;
    return o;
}

// Keeps the request in a member, so a test can reach it while the routine is suspended and after
// it ends.
struct Fetcher : Component {
    WebRequestPtr request;
    bool finished = false;
    long long finishedFrame = -1;
    // Takes the address by value because the coroutine outlives the call: its frame holds its own
    // copy, while a reference to the caller's temporary would dangle after the first suspension.
    Routine Fetch(std::string url) {
        request = WebRequest::Get(url);
        request->SetRequestHeader("X-Kid", "kid-7");
        // Suspends until the request is over, whether it succeeded or failed, so `finished` says
        // nothing about the result.
        co_yield request->SendWebRequest();
        finished = true;
        finishedFrame = Time::frameCount();
    }
};

}  // namespace

TEST(WebRequest, GetDeliversBodyHeadersAndLossyTextToAWaitingRoutine) {
    LocalServer server;
    TestWorld w(WithModules());
    auto* f = GameObject::Create("Net")->AddComponent<Fetcher>();
    f->StartCoroutine(f->Fetch(server.Url("/hello")));
    int completions = 0;
    // StartCoroutine has already run the routine up to its first yield, so the request exists
    // here. No frame has passed since, so the callback is attached before completion can be
    // delivered.
    f->request->completed += [&](AsyncOperation*) { ++completions; };
    ASSERT_TRUE(FramesUntil(w, [&] { return f->finished; }));

    const WebRequest& r = *f->request;
    EXPECT_EQ(r.result(), WebRequestResult::Success) << r.error();
    EXPECT_EQ(r.responseCode(), 200);
    EXPECT_EQ(r.error(), "");
    EXPECT_EQ(r.data(), "h\xc3\xa9llo kid-7\xff");          // the bytes as sent
    EXPECT_EQ(r.text(), "h\xc3\xa9llo kid-7\xef\xbf\xbd");  // the bad byte replaced
    // The server sent X-Reply, so the lookup must ignore case.
    EXPECT_EQ(r.GetResponseHeader("x-reply"), "yes");
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(r.isDone);
    EXPECT_EQ(r.progress, 1.0f);

    // Follows the redirect to /hello. The echoed value shows that the request header is sent again
    // on the second hop.
    auto moved = WebRequest::Get(server.Url("/moved"));
    moved->SetRequestHeader("X-Kid", "again");
    moved->SendWebRequest();
    ASSERT_TRUE(moved->Wait(5));
    EXPECT_EQ(moved->result(), WebRequestResult::Success);
    EXPECT_EQ(moved->data(), "h\xc3\xa9llo again\xff");
}

TEST(WebRequest, FailuresAreReportedByKindWithoutCrashing) {
    LocalServer server;
    LocalServer tlsServer(true);
    TestWorld w;
    // One failing request and what it must report. `code` is 0 when no HTTP answer arrived, and
    // `error` is a part of the message, not all of it.
    struct Case {
        std::string url;
        float timeout;
        size_t maxBody;
        int redirects;
        WebRequestResult result;
        long code;
        std::string error;
    };
    // The body cap 1 << 20 is 1048576 bytes, the number the /big message must contain. The looping
    // redirect reports the last 302 it received. In the address with an @, everything before that
    // sign is user information, so its real host is example.com and not the loopback address.
    const Case cases[] = {
        {server.Url("/missing"), 5, 1 << 20, 8, WebRequestResult::ProtocolError, 404,
         "HTTP/1.1 404 Not Found"},
        {server.Url("/slow"), 0.2f, 1 << 20, 8, WebRequestResult::ConnectionError, 0, "Request timeout"},
        {server.Url("/big"), 5, 1 << 20, 8, WebRequestResult::DataProcessingError, 200,
         "larger than 1048576"},
        {server.Url("/big-stream"), 5, 1 << 20, 8, WebRequestResult::DataProcessingError, 200, "larger than"},
        {server.Url("/loop"), 5, 1 << 20, 3, WebRequestResult::ConnectionError, 302,
         "Redirect limit exceeded"},
        {"http://127.0.0.1:1/", 5, 1 << 20, 8, WebRequestResult::ConnectionError, 0, "Cannot connect"},
        {tlsServer.Url("/hello"), 5, 1 << 20, 8, WebRequestResult::ConnectionError, 0, "SSL"},
        {"file:///etc/hostname", 5, 1 << 20, 8, WebRequestResult::ConnectionError, 0, "Malformed address"},
        // Tests never leave this machine, however the address dresses the host up.
        {"https://play.example.com/store", 5, 1 << 20, 8, WebRequestResult::ConnectionError, 0,
         "this machine"},
        {"http://127.0.0.1@example.com:80/", 5, 1 << 20, 8, WebRequestResult::ConnectionError, 0,
         "this machine"},
        {"http://localhost.example.com/", 5, 1 << 20, 8, WebRequestResult::ConnectionError, 0,
         "this machine"},
    };
    // All requests are sent before any is waited for, so they run side by side, and a slow one
    // does not hold up the start of the others.
    std::vector<WebRequestPtr> requests;
    for (const Case& c : cases) {
        auto r = WebRequest::Get(c.url);
        r->timeout = c.timeout;
        r->maxBodyBytes = c.maxBody;
        r->redirectLimit = c.redirects;
        r->SendWebRequest();
        requests.push_back(r);
    }
    for (size_t i = 0; i < requests.size(); ++i) {
        // requests[i] was made from cases[i], so both lists must keep the same order.
        const Case& c = cases[i];
        WebRequest& r = *requests[i];
        SCOPED_TRACE(c.url);
        ASSERT_TRUE(r.Wait(5));
        EXPECT_EQ(r.result(), c.result) << WebRequestResultName(r.result()) << ": " << r.error();
        EXPECT_EQ(r.responseCode(), c.code);
        EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
        if (c.result == WebRequestResult::ProtocolError) {
            EXPECT_EQ(r.text(), "nothing here");  // an error page's body is kept
        }
        // An oversized body is dropped entirely, not cut to the cap, even though the status was
        // 200.
        if (c.result == WebRequestResult::DataProcessingError) {
            EXPECT_TRUE(r.data().empty());
        }
    }
}

TEST(WebRequest, AbortedAndOrphanedRequestsEndQuietly) {
    LocalServer server;
    // Declared outside the block, with the flag below, so that both outlive the world and can be
    // checked after it is gone.
    WebRequestPtr orphan;
    bool orphanCallback = false;
    {
        TestWorld w(WithModules());
        auto aborted = WebRequest::Get(server.Url("/slow"));
        aborted->SendWebRequest();
        aborted->Abort();
        // Abort takes effect within the call: the request is done without any frame having run.
        EXPECT_TRUE(aborted->isDone);
        EXPECT_EQ(aborted->result(), WebRequestResult::ConnectionError);
        EXPECT_EQ(aborted->error(), "Request aborted");

        // No handle is kept, so the request has to get through its run and the world's end without
        // an owner in the test.
        WebRequest::Get(server.Url("/slow"))->SendWebRequest();  // dropped while running

        orphan = WebRequest::Get(server.Url("/slow"));
        orphan->completed += [&](AsyncOperation*) { orphanCallback = true; };
        orphan->SendWebRequest();
        w.Frames(2);
        // /slow holds its answer for up to 3 s, so two frames leave the request running when the
        // block ends.
        EXPECT_FALSE(orphan->isDone);
    }
    // The world ended under the running request: it is over, and nobody was called back.
    EXPECT_TRUE(orphan->isDone);
    EXPECT_EQ(orphan->result(), WebRequestResult::ConnectionError);
    EXPECT_FALSE(orphanCallback);
    // Waiting on a finished request succeeds, so the short limit is enough.
    EXPECT_TRUE(orphan->Wait(0.1));
    // Dispose lets go of the body; the handle itself can still be queried.
    orphan->Dispose();
    EXPECT_TRUE(orphan->data().empty());

    TestWorld w;  // a world without network fails at once
    w->app.reachability = NetworkReachability::NotReachable;
    // The server is up and would answer /hello, so the failure comes from the reachability setting
    // alone. No frame runs before the Poll.
    auto r = WebRequest::Get(server.Url("/hello"));
    r->SendWebRequest();
    EXPECT_TRUE(r->Poll());
    EXPECT_EQ(r->result(), WebRequestResult::ConnectionError);
}

TEST(Url, WellFormedHttpAddressesAndFileNames) {
    // The scheme may be in any case, and a port, an IPv6 host or user information is allowed.
    // Refused are an empty host, spaces, control characters, raw non-ASCII bytes, a percent sign
    // without two hex digits, and a port that is empty or above 65535.
    const std::pair<const char*, bool> forms[] = {
        {"https://example.org", true},
        {"HTTPS://Example.org:8443/a/b.json?x=1&y=%20#top", true},
        {"http://127.0.0.1:8080/", true},
        {"http://[::1]:80/x", true},
        {"https://user:pw@host/x", true},
        {"https://", false},
        {"https:///path", false},
        {"https://exa mple.org/", false},
        {"https://example.org/a b", false},
        {"https://example.org/%zz", false},
        {"https://example.org/%4", false},
        {"https://example.org:99999/", false},
        {"https://example.org:/", false},
        {"https://example.org/\n", false},
        {"https://exam\xc3\xa9ple.org/", false},
        {"ftp://example.org/", false},
        {"javascript:alert(1)", false},
        {"/relative/path", false},
        {"", false},
    };
    for (auto& [url, ok] : forms)
        EXPECT_EQ(IsWellFormedHttpUrl(url), ok) << url;
    EXPECT_TRUE(IsHttpsUrl("https://example.org/texts/Text"));
    EXPECT_FALSE(IsHttpsUrl("http://example.org/texts/Text"));
    // An https prefix is not enough: the whole address must be well formed too.
    EXPECT_FALSE(IsHttpsUrl("https://bad host/"));

    // The name is the last path segment without query or fragment, and it is empty when the path
    // is missing or ends in a slash. %20 is decoded, but %2F stays as written; otherwise the last
    // example would become ../../prefs.json and lead out of the folder the name is used in.
    const std::pair<const char*, const char*> names[] = {
        {"https://h/a/Text%20en.json?v=2#x", "Text en.json"},
        {"https://h/LanguageText/Textenglish", "Textenglish"},
        {"https://h/a/", ""},
        {"https://h", ""},
        {"https://h?q=/x", ""},
        {"https://h/..%2F..%2Fprefs.json", "..%2F..%2Fprefs.json"},
    };
    for (auto& [url, name] : names)
        EXPECT_EQ(UrlFileName(url), name) << url;
}

TEST(Url, OnlyWebAndStoreAddressesMayOpen) {
    // Web addresses and the two store schemes pass, in any case of letters. Other schemes are
    // refused, and so are control characters such as a newline or 0x7F inside an otherwise good
    // address.
    const std::pair<const char*, bool> cases[] = {
        {"http://example.org/", true},
        {"https://example.org/page?id=1", true},
        {"market://details?id=com.zunostudio.dragonbook", true},
        {"itms-apps://itunes.apple.com/app/id1", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"intent://scan/#Intent;scheme=zxing;end", false},
        {"data:text/html,<b>x</b>", false},
        {"https://example.org/\n--help", false},
        {"https://example.org/\x7f", false},
        {"https://", false},
        {"", false},
    };
    for (auto& [url, ok] : cases)
        EXPECT_EQ(IsOpenableUrl(url), ok) << url;
    TestWorld w;
    EXPECT_FALSE(Application::OpenURL("file:///etc/passwd"));
    EXPECT_TRUE(Application::OpenURL("https://example.org/"));  // headless: recorded, not opened
    // The list holds one entry, so the refused file address was not recorded either.
    EXPECT_EQ(w->app.openedUrls, std::vector<std::string>{"https://example.org/"});
}
