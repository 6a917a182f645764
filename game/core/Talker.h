#pragma once
// The dialogue queue of a story scene: characters hand it voice lines by name, it plays them
// one after another and tells every listener when a line starts and ends. It remembers every
// line it was given, so a line can be asked for on condition that it was never said.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "engine/core/Statics.h"
#include "game/core/SoundTrack.h"

namespace game {

class Talker : public engine::Component {
public:
    struct TalkParams {
        std::string targetName;
        engine::Ref<SoundTrack> track;  // null while the line plays no sound
        bool started = false;           // the line has had its start
    };
    using TalkEvent = engine::Delegate<void(TalkParams)>;

    // The talker created last.
    static inline engine::Static<engine::Ref<Talker>> instance;
    static engine::Event<TalkParams>& OnTalkStarted();
    static engine::Event<TalkParams>& OnTalkFinished();

    std::vector<std::string> list_usedPhrases;
    std::string lastRandomPhrase;
    std::vector<std::shared_ptr<TalkParams>> list_TalkQueue;
    bool isTalkingNow = false;

    void TalkQueue(const std::string& _name, bool _checkIsPhraseUsed);
    void TalkQueue(const std::vector<std::string>& _name);
    // One of the names at random, never the one chosen last time; "" when refused as used.
    std::string TalkQueueRandom(const std::vector<std::string>& _name, bool _checkIsPhraseUsed);
    void StopTalkingAndClearQueue();
    void DoTalk(std::shared_ptr<TalkParams> _tp);
    bool WasUsed(const std::string& _name) const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Enqueue(const std::string& _name);
    void Finish(const std::shared_ptr<TalkParams>& tp);
    void OnTrackEnded(SoundTrack* track, bool atEndOfSound, float offset, AudioClipPtr clip);
};

}  // namespace game
