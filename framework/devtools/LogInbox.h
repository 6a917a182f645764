#pragma once
// The engine's log lines for a developer tool. Lines may be written on worker threads (web
// requests, picture writers) and after the tool is gone; they wait here, at most `limit` of
// them, until the tool takes them on the main thread.
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/Log.h"

namespace framework {

class LogInbox {
public:
    explicit LogInbox(size_t limit = 1000) : limit_(limit) {}
    LogInbox(const LogInbox&) = delete;
    LogInbox& operator=(const LogInbox&) = delete;
    ~LogInbox() { Stop(); }

    void Start() {
        if (listener_) return;
        if (!box_) box_ = std::make_shared<Box>();
        std::weak_ptr<Box> weak = box_;
        const size_t limit = limit_;
        listener_ = engine::Debug::AddListener([weak, limit](const engine::LogEntry& e) {
            auto box = weak.lock();
            if (!box) return;
            std::lock_guard lock(box->mutex);
            box->items.push_back(e);
            if (box->items.size() > limit) box->items.pop_front();
        });
    }
    void Stop() {
        if (listener_) engine::Debug::RemoveListener(listener_);
        listener_ = 0;
    }
    std::vector<engine::LogEntry> Take() {
        std::deque<engine::LogEntry> taken;
        if (box_) {
            std::lock_guard lock(box_->mutex);
            taken.swap(box_->items);
        }
        return {std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end())};
    }

private:
    struct Box {
        std::mutex mutex;
        std::deque<engine::LogEntry> items;
    };
    std::shared_ptr<Box> box_;
    size_t limit_;
    int listener_ = 0;
};

}  // namespace framework
