/*
 * Plays named lines in order, with the front of list_TalkQueue as the current one. A request
 * passes through Enqueue, which starts DoTalk only if nothing is playing. The track's
 * destroy_action then leads through OnTrackEnded to Finish, which removes the line and starts the
 * next. A silent line goes to Finish within DoTalk itself. Listeners run inside these steps and
 * may change the queue, so the code searches it again after calling them.
 */
#include "game/core/Talker.h"

#include <algorithm>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "game/core/SoundEffectsController.h"
#include "game/core/StaticParams.h"

namespace game {

namespace {
// Shared by all talkers, so a listener hears lines from whichever one is speaking.
engine::Static<engine::Event<Talker::TalkParams>> g_started, g_finished;
}  // namespace

engine::Event<Talker::TalkParams>& Talker::OnTalkStarted() {
    return *g_started;
}
engine::Event<Talker::TalkParams>& Talker::OnTalkFinished() {
    return *g_finished;
}

void Talker::Awake() {
    instance = engine::Ref<Talker>(this);
}

bool Talker::WasUsed(const std::string& _name) const {
    return std::find(list_usedPhrases.begin(), list_usedPhrases.end(), _name) != list_usedPhrases.end();
}

void Talker::TalkQueue(const std::string& _name, bool _checkIsPhraseUsed) {
    // Names are recorded when queued, not when spoken, so a line still waiting already counts as
    // used.
    if (_checkIsPhraseUsed && WasUsed(_name)) return;
    Enqueue(_name);
}

void Talker::TalkQueue(const std::vector<std::string>& _name) {
    // Recording the whole batch first lets a listener to its first line see the rest as used.
    // Enqueue records each name again, which does not alter what WasUsed answers.
    list_usedPhrases.insert(list_usedPhrases.end(), _name.begin(), _name.end());
    for (const std::string& n : _name)
        Enqueue(n);
}

std::string Talker::TalkQueueRandom(const std::vector<std::string>& _name, bool _checkIsPhraseUsed) {
    if (_name.empty()) return "";
    std::string chosen = _name.front();
    if (_name.size() > 1) {
        std::vector<int> order = StaticParams::GenerateRandomMas(static_cast<int>(_name.size()));
        chosen = _name[static_cast<size_t>(order[0])];
        // With order 2, 0, 1 and the third name spoken last, the first name is taken instead. A
        // single name skips this and may repeat.
        if (chosen == lastRandomPhrase) chosen = _name[static_cast<size_t>(order[1])];
    }
    // Remembered even if the line is refused below.
    lastRandomPhrase = chosen;
    if (_checkIsPhraseUsed && WasUsed(chosen)) {
        engine::Debug::Log("Фраза была использована ранее!");
        return "";
    }
    Enqueue(chosen);
    return chosen;
}

void Talker::Enqueue(const std::string& _name) {
    list_usedPhrases.push_back(_name);
    auto tp = std::make_shared<TalkParams>();
    tp->targetName = _name;
    list_TalkQueue.push_back(tp);
    if (!isTalkingNow) {
        // Raised before DoTalk, so a line queued by a listener is appended rather than started
        // over this one.
        isTalkingNow = true;
        DoTalk(tp);
    }
}

void Talker::DoTalk(std::shared_ptr<TalkParams> _tp) {
    if (!_tp || _tp->started) return;
    _tp->started = true;
    AudioClipPtr clip = SoundEffectsController::SelectExact(_tp->targetName);
    if (StaticParams::isSound() && clip)
        if (SoundTrack* track = SoundTrack::PlaySound(clip, 1, 1, 0, 0)) {
            // Bound before listeners hear of the start, so an end they cause is noticed.
            track->destroy_action += DestroySound::Bind(this, &Talker::OnTrackEnded);
            _tp->track = track;
        }
    OnTalkStarted().Invoke(*_tp);
    // A line that plays no sound is over at once, so nobody waits on a silent line.
    if (!_tp->track) Finish(_tp);
}

void Talker::Finish(const std::shared_ptr<TalkParams>& tp) {
    // A line already removed is not finished twice.
    if (std::find(list_TalkQueue.begin(), list_TalkQueue.end(), tp) == list_TalkQueue.end()) return;
    OnTalkFinished().Invoke(*tp);
    // Listeners may have changed the queue meanwhile.
    auto it = std::find(list_TalkQueue.begin(), list_TalkQueue.end(), tp);
    if (it != list_TalkQueue.end()) list_TalkQueue.erase(it);
    if (list_TalkQueue.empty())
        isTalkingNow = false;
    else
        DoTalk(list_TalkQueue.front());
}

void Talker::OnTrackEnded(SoundTrack* track, bool atEndOfSound, float offset, AudioClipPtr clip) {
    for (auto& tp : list_TalkQueue)
        if (tp->track.Raw() == track) {
            // Finish erases the element it is given by reference, so a copy keeps the line alive.
            auto keep = tp;
            Finish(keep);
            return;
        }
}

void Talker::StopTalkingAndClearQueue() {
    // The queue is emptied first, so a listener that queues a line while hearing the finish
    // starts it at once.
    auto old = std::move(list_TalkQueue);
    list_TalkQueue.clear();
    isTalkingNow = false;
    for (auto& tp : old) {
        SoundTrack* t = tp->track.get();
        // Lines without a live track are dropped with no finish event.
        if (!t || t->destroyed) continue;
        OnTalkFinished().Invoke(*tp);
        if (!tp->track) continue;
        // Unbound so that DestroyTrack does not call back into OnTrackEnded.
        t->destroy_action -= DestroySound::Bind(this, &Talker::OnTrackEnded);
        if (t->audioSrc) t->audioSrc->Stop();
        t->DestroyTrack();
    }
}

void Talker::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Q)) StopTalkingAndClearQueue();
}

void Talker::OnDestroy() {
    StopTalkingAndClearQueue();
}

void RegisterTalker() {
    engine::RegisterComponent<Talker>("Talker");
}

}  // namespace game
